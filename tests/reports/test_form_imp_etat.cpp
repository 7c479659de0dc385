// The print chooser: the functions a site's central offers, the moves
// between the two lists, and what printing and previewing hand to the
// printer.
#include "reports/preview_checks.h"
#include "reports/report_output_recorder.h"
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"
#include "support/modal_driver.h"

#include "reports/form_imp_etat.h"
#include "reports/form_previs_trans.h"
#include "reports/print_functions.h"

#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QToolButton>

using namespace reports;

namespace {

// The eleven functions every version and model lists, in chooser order. The other expected lists
// are built from it, and excludeAll brings the list back to this count.
const QStringList Base{"Infos site", "Secteurs", "Codes",      "Familles",     "M.E.S automatique", "Entrées",
                       "Sorties",    "Claviers", "Paramétres", "Transmetteur", "Imprimante"};

// Texts of every row, top to bottom.
QStringList Items(QListWidget *list)
{
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row)->text();
    return items;
}

// Only the selected rows, in list order rather than selection order.
QStringList Selected(QListWidget *list)
{
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            items << list->item(row)->text();
    return items;
}

// Clears first, so the call replaces the selection instead of adding to it. Each text must be in
// the list.
void Select(QListWidget *list, const QStringList &texts)
{
    list->clearSelection();
    for (const QString &text : texts)
        list->findItems(text, Qt::MatchExactly).first()->setSelected(true);
}

// The chooser's controls by their designer names.
struct Chooser {
    // Fetches each control once by its object name; tests then drive the form through these
    // pointers.
    explicit Chooser(TForm_Imp_Etat &form)
        : src(Child<QListWidget>(form, "SrcList"))
        , dst(Child<QListWidget>(form, "DstList"))
        , include(Child<QToolButton>(form, "IncludeBtn"))
        , includeAll(Child<QToolButton>(form, "IncAllBtn"))
        , exclude(Child<QToolButton>(form, "ExcludeBtn"))
        , excludeAll(Child<QToolButton>(form, "ExAllBtn"))
        , preview(Child<QPushButton>(form, "Button_previsualise"))
        , print(Child<QPushButton>(form, "Button_impression"))
    {
    }

    // IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn, preview, print.
    QList<bool> enabled() const
    {
        // The order matches the comment above, and tests compare against six-bool lists in that
        // order.
        return {include->isEnabled(),    includeAll->isEnabled(), exclude->isEnabled(),
                excludeAll->isEnabled(), preview->isEnabled(),    print->isEnabled()};
    }

    QListWidget *src;
    QListWidget *dst;
    QToolButton *include;
    QToolButton *includeAll;
    QToolButton *exclude;
    QToolButton *excludeAll;
    QPushButton *preview;
    QPushButton *print;
};

} // namespace

class TestFormImpEtat : public QObject {
    Q_OBJECT
private slots:
    // The functions offered by version and model, as the chooser lists them.
    void functionsByVersionAndModel_data()
    {
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("functions");
        // Each version's list extends the previous one: belca adds Belcastrone, v205 four more,
        // and v206 the LAN/WAN networks.
        const QStringList belca = Base + QStringList{"Belcastrone"};
        const QStringList v205 = belca + QStringList{"Interface GSM", "Badges", "Lecteur Prox.", "Zones vidéo"};
        const QStringList v206 = v205 + QStringList{"Réseaux LAN/WAN"};
        // For the rows named model 4, the base list loses automatic arming and the printer and
        // gains GSM and video zones.
        QStringList model4 = Base;
        model4.removeAll("M.E.S automatique");
        model4.removeAll("Imprimante");
        model4 << "Interface GSM"
               << "Zones vidéo";
        QTest::newRow("103") << "7410"
                             << "103/xxx" << Base;
        QTest::newRow("201") << "7440"
                             << "201/xxx" << Base;
        QTest::newRow("202") << "7420"
                             << "202/xxx" << belca;
        // An unknown version number lists the same functions as 202.
        QTest::newRow("unknown version") << "7420"
                                         << "999/xxx" << belca;
        QTest::newRow("204") << "7411"
                             << "204/xxx" << belca + QStringList{"Interface GSM"};
        QTest::newRow("205") << "7440"
                             << "205/xxx" << v205;
        // At 206 the 7411 still gets the full v206 list; model-dependent lists start with the 305
        // rows.
        QTest::newRow("206 model 4") << "7411"
                                     << "206/xxx" << v206;
        QTest::newRow("305 model 4") << "7411"
                                     << "305/xxx" << model4;
        QTest::newRow("305 model 3") << "7440"
                                     << "305/xxx" << belca;
        QTest::newRow("306 model 4") << "7412"
                                     << "306/xxx" << model4 + QStringList{"Réseaux LAN/WAN"};
        QTest::newRow("306 model 6") << "7441"
                                     << "306/xxx" << v206;
        QTest::newRow("307 model 4") << "7411"
                                     << "307/xxx" << model4 + QStringList{"Réseaux LAN/WAN", "Automate", "Horloges"};
        QTest::newRow("307 model 6") << "7441"
                                     << "307/xxx" << v206 + QStringList{"Automate", "Horloges"};
    }
    void functionsByVersionAndModel()
    {
        QFETCH(QString, refCent);
        QFETCH(QString, version);
        QFETCH(QStringList, functions);
        DetectionSite site(refCent, version);
        TForm_Imp_Etat form(nullptr);
        Chooser chooser(form);
        // Order matters, not just membership.
        QCOMPARE(Items(chooser.src), functions);
        QVERIFY(Items(chooser.dst).isEmpty());
        // At start only the two include buttons are enabled: nothing is selected, so preview is
        // off, and the right list is empty, so exclude and print are off.
        QCOMPARE(chooser.enabled(), QList<bool>({true, true, false, false, false, false}));
        // The query used to build the list is closed again.
        QVERIFY(!Site_Bd->Query_site.isActive());
        for (const QString &name : functions)
            QVERIFY(FindPrintFunction(name));
        // 19 entries, the size of the largest list (307 model 6: 11 + 1 + 4 + 1 + 2).
        QCOMPARE(PrintFunctionTable().size(), 19);
    }

    // Chosen items move from the last up, so several arrive reversed; the
    // list left keeps a selection where the first chosen item was; the
    // "all" moves keep the order; nothing chosen moves nothing.
    void movesKeepThePrintOrder()
    {
        // Version 103 keeps the left list to the eleven base functions.
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("103/xxx"));
        TForm_Imp_Etat form(nullptr);
        ShowForm(form);
        Chooser c(form);

        // Entrées and Sorties are adjacent. Moving from the last up puts Sorties into the right
        // list first.
        Select(c.src, {"Entrées", "Sorties"});
        c.include->click();
        QCOMPARE(Items(c.dst), QStringList({"Sorties", "Entrées"}));
        // Entrées was at row 5. After rows 5 and 6 leave, row 5 holds Claviers, which becomes
        // selected.
        QCOMPARE(Selected(c.src), QStringList({"Claviers"})); // now at the place of "Entrées"
        QCOMPARE(c.enabled(), QList<bool>({true, true, true, true, true, true}));

        // Preview needs a selection on the left, while print needs only a non-empty right list.
        c.src->clearSelection();
        QVERIFY(!c.preview->isEnabled());
        // With nothing chosen nothing moves, and the left list's first row gets selected.
        c.include->click();
        QCOMPARE(c.dst->count(), 2);
        QCOMPARE(Selected(c.src), QStringList({"Infos site"}));

        Select(c.dst, {"Entrées"});
        // An excluded item goes back to the end of the left list, not to its earlier place.
        c.exclude->click();
        QCOMPARE(Items(c.dst), QStringList({"Sorties"}));
        QCOMPARE(Items(c.src).last(), QStringLiteral("Entrées"));
        QCOMPARE(Selected(c.dst), QStringList({"Sorties"}));

        // includeAll appends the left list in its current order after what is already on the
        // right. Entrées, now last on the left, ends last.
        c.includeAll->click();
        QCOMPARE(Items(c.dst),
                 QStringList({"Sorties", "Infos site", "Secteurs", "Codes", "Familles", "M.E.S automatique", "Claviers",
                              "Paramétres", "Transmetteur", "Imprimante", "Entrées"}));
        // With the left list empty, include and preview turn off while exclude and print stay on.
        QCOMPARE(c.enabled(), QList<bool>({false, false, true, true, false, true}));

        // All eleven go back in order, so Sorties leads. The empty right list turns print off
        // again.
        c.excludeAll->click();
        QCOMPARE(c.src->count(), 11);
        QCOMPARE(Items(c.src).first(), QStringLiteral("Sorties"));
        QCOMPARE(c.enabled(), QList<bool>({true, true, false, false, false, false}));
    }

    // Printing runs the list in order, one job per report. A report that
    // fails does not stop the others: the failures are named together in
    // one message at the end.
    void printRunsTheListAndNamesTheFailures()
    {
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("206/xxx"));
        TForm_Imp_Etat form(nullptr);
        ShowForm(form);
        Chooser c(form);
        // output keeps each printed job in printed instead of reaching a printer, and messages
        // collects the message boxes shown.
        ReportOutputRecorder output;
        MessageRecorder messages;

        // Included one at a time, so the right list reads Infos site, Secteurs, and printing
        // follows that order.
        Select(c.src, {"Infos site"});
        c.include->click();
        Select(c.src, {"Secteurs"});
        c.include->click();
        c.print->click();
        QCOMPARE(output.printedTitles(), QStringList({"Paramètres site", "Paramètres des secteurs"}));
        QCOMPARE(output.printed.first().pages.size(), 1);
        QVERIFY(messages.messages.isEmpty());

        // The printer refuses the jobs; then the site index cannot be read.
        output.printed.clear();
        // Refused jobs are still handed over (two recorded), but both failures share one message
        // and one beep.
        output.printerAccepts = false;
        c.print->click();
        QCOMPARE(output.printed.size(), 2);
        QCOMPARE(messages.texts(), QStringList({"Impression impossible :\nInfos site : l'imprimante a refusé "
                                                "l'impression.\nSecteurs : l'imprimante a refusé l'impression."}));
        QCOMPARE(messages.beeps, 1);

        messages.clear();
        output.printed.clear();
        output.printerAccepts = true;
        // Without SITE.DBF only the site report fails; the sectors report still prints.
        QVERIFY(QFile::remove(dbase::DbfFile::findFile(SitesFolder(), QStringLiteral("SITE.DBF"))));
        c.print->click();
        QCOMPARE(output.printedTitles(), QStringList({"Paramètres des secteurs"}));
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.texts().first().startsWith(QStringLiteral("Impression impossible :\nInfos site : ")),
                 qPrintable(messages.texts().first()));
        QVERIFY(!messages.texts().first().contains(QStringLiteral("Secteurs")));
        // A failure leaves the form open and the list unchanged.
        QVERIFY(form.isVisible());
        QCOMPARE(Items(c.dst), QStringList({"Infos site", "Secteurs"}));
        QVERIFY(!Site_Bd->Table_Modif_Site.isActive());
    }

    // Every function the largest list offers has its reports; the
    // transmitter prints four, in their order, and the ones that fail do
    // not keep the others from the printer.
    void everyFunctionPrints()
    {
        // The largest list (19 functions). The extra row values set the flags for keypad 0 and
        // reader 0.
        DetectionSite site(QStringLiteral("7441"), QStringLiteral("307/xxx"), {{"CL_ADR00", "O"}, {"LP_ADR00", "O"}});
        TForm_Imp_Etat form(nullptr);
        Chooser c(form);
        ReportOutputRecorder output;
        MessageRecorder messages;
        QCOMPARE(c.src->count(), 19);
        c.includeAll->click();
        c.print->click();
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join('\n')));
        // 22 titles for 19 functions, because Transmetteur yields four reports in this order.
        QCOMPARE(output.printedTitles(), QStringList({"Paramètres site",
                                                      "Paramètres des secteurs",
                                                      "Paramètres des codes",
                                                      "Paramètres des Familles",
                                                      "Paramètres mise en service automatique",
                                                      "Paramètres des entrées",
                                                      "Paramètres des sorties",
                                                      "Paramètres des claviers",
                                                      "Paramètres",
                                                      "Paramètres transmetteur destinataires",
                                                      "Paramètres transmetteur codes centrale",
                                                      "Paramètres transmetteur codes entrées",
                                                      "Paramètres transmetteur généraux",
                                                      "Paramètres imprimante",
                                                      "Paramètres belcastrone",
                                                      "Paramètres Interface GSM",
                                                      "Paramètres des badges",
                                                      "Paramètres des lecteurs de proximité.",
                                                      "Paramètres des Zones vidéos",
                                                      "Paramètres réseaux LAN/WAN GPRS",
                                                      "Paramètres automate",
                                                      "Paramètres horloges"}));
        for (const ReportPages &report : output.printed)
            QVERIFY2(!report.pages.isEmpty(), qPrintable(report.title));
        // Every dataset must be closed after the run, whatever each report opened.
        for (dbase::Dataset *dataset : Site_Bd->datasets())
            QVERIFY2(!dataset->isActive(), qPrintable(dataset->objectName()));

        output.printed.clear();
        // Without DEST.DBF, three of the four transmitter reports fail; only the general one
        // prints.
        QVERIFY(QFile::remove(dbase::DbfFile::findFile(SiteDir, QStringLiteral("DEST.DBF"))));
        c.excludeAll->click();
        Select(c.src, {"Transmetteur"});
        c.include->click();
        c.print->click();
        // The code reports need the destinations' protocols as well.
        QCOMPARE(output.printedTitles(), QStringList({"Paramètres transmetteur généraux"}));
        QCOMPARE(messages.messages.size(), 1);
        // The three failures are named in a single message, each prefixed with the function name.
        QCOMPARE(messages.texts().first().count(QStringLiteral("Transmetteur : ")), 3);
    }

    // Previewing the transmitter opens its chooser, from which each of the
    // four reports is previewed alone.
    void transmitterPreviewChooser()
    {
        DetectionSite site(QStringLiteral("7420"), QStringLiteral("206/xxx"));
        TForm_Imp_Etat form(nullptr);
        Chooser c(form);
        ReportOutputRecorder output;
        // Only selected, not included: preview works from the left list's selection.
        Select(c.src, {"Transmetteur"});
        QStringList captions;
        // The callback runs on the transmitter chooser once it opens modally, so preview->click()
        // returns only after it.
        WhenModalShown([&captions](QWidget *chooser) {
            captions << chooser->windowTitle();
            // Each button previews one report alone, recorded as a separate entry in
            // output.previews.
            for (const char *name : {"Button_destinataire", "Button_centrale", "Button_entrees", "Button_generaux"}) {
                auto *button = chooser->findChild<QPushButton *>(QLatin1String(name));
                captions << button->text();
                button->click();
            }
            QVERIFY(!chooser->findChild<QPushButton *>(QStringLiteral("Button_aide"))->isEnabled());
            // Cancel closes the chooser and lets the preview click return.
            chooser->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
        });
        c.preview->click();
        QCOMPARE(captions, QStringList({"Prévisualiser paramètres transmetteur", "&destinataires", "codes &centrale",
                                        "codes &entrées", "&généraux"}));
        QCOMPARE(output.previews.size(), 4);
        QStringList titles;
        for (const QList<ReportPages> &preview : output.previews)
            titles << preview.first().title;
        QCOMPARE(titles, QStringList({"Paramètres transmetteur destinataires", "Paramètres transmetteur codes centrale",
                                      "Paramètres transmetteur codes entrées", "Paramètres transmetteur généraux"}));
        QVERIFY(output.printed.isEmpty());
        // The chooser's global pointer is reset once it closes.
        QVERIFY(Form_Previs_Trans == nullptr);
    }

    // Without a printer one question offers the whole list in one preview.
    void withoutPrinterTheListCanBePreviewed_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void withoutPrinterTheListCanBePreviewed()
    {
        QFETCH(bool, accept);
        const int previews = accept ? 1 : 0;
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("206/xxx"));
        TForm_Imp_Etat form(nullptr);
        Chooser c(form);
        ReportOutputRecorder output;
        // With no printer, print asks a question instead of printing.
        output.printerInstalled = false;
        MessageRecorder messages;
        // The queued answer is consumed by that question.
        messages.answers << (accept ? ui::Answer::Yes : ui::Answer::No);
        Select(c.src, {"Infos site"});
        c.include->click();
        c.print->click();
        QCOMPARE(messages.texts(),
                 QStringList({"Aucune imprimante n'est installée.\nPrévisualiser les états à imprimer ?"}));
        QVERIFY(output.printed.isEmpty());
        QCOMPARE(output.previews.size(), previews);
        if (previews)
            QCOMPARE(output.previews.first().first().title, QStringLiteral("Paramètres site"));
    }

    // In the preview of the whole list, a report that fails is left out and
    // named once the preview is closed, with its data closed; the others
    // are shown.
    void previewOfTheListNamesTheFailures()
    {
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("206/xxx"));
        // Removing DEST.DBF makes three of the transmitter's reports fail in the list preview.
        QVERIFY(QFile::remove(dbase::DbfFile::findFile(SiteDir, QStringLiteral("DEST.DBF"))));
        TForm_Imp_Etat form(nullptr);
        Chooser c(form);
        ReportOutputRecorder output;
        output.printerInstalled = false;
        MessageRecorder messages;
        messages.answers << ui::Answer::Yes;
        Select(c.src, {"Transmetteur"});
        c.include->click();
        Select(c.src, {"Secteurs"});
        c.include->click();
        c.print->click();
        // One preview holds only the reports that rendered, in list order.
        QCOMPARE(output.previews.size(), 1);
        QStringList titles;
        for (const ReportPages &report : output.previews.first())
            titles << report.title;
        QCOMPARE(titles, QStringList({"Paramètres transmetteur généraux", "Paramètres des secteurs"}));
        // The question, then the failure message shown once the preview has closed.
        QCOMPARE(messages.messages.size(), 2);
        QVERIFY2(messages.texts().last().startsWith(QStringLiteral("Impression impossible :\nTransmetteur : ")),
                 qPrintable(messages.texts().last()));
        QCOMPARE(messages.texts().last().count(QStringLiteral("Transmetteur : ")), 3);
        for (dbase::Dataset *dataset : Site_Bd->datasets())
            QVERIFY2(!dataset->isActive(), qPrintable(dataset->objectName()));
    }

    // Every preview opens over the form that asks for it, over most of the
    // screen, with its first page whole and readable.
    void previewShowsAPage_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("wholeList");
        QTest::addColumn<QString>("title");
        QTest::newRow("a report") << "Secteurs" << false << "Paramètres des secteurs";
        // Including the function and printing without a printer gives the single list preview
        // titled "États à imprimer".
        QTest::newRow("the whole list, without a printer") << "Secteurs" << true << "États à imprimer";
        QTest::newRow("from the transmitter's chooser") << "Transmetteur" << false << "Paramètres transmetteur généraux";
    }
    void previewShowsAPage()
    {
        QFETCH(QString, function);
        QFETCH(bool, wholeList);
        QFETCH(QString, title);
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("206/xxx"));
        // The form is parented to a shown main window, so the preview has a real owner to open
        // over.
        QMainWindow window;
        window.show();
        TForm_Imp_Etat form(&window);
        form.show();
        Chooser c(form);
        ReportOutputRecorder output;
        output.printerInstalled = false;
        // The recorder actually shows the preview window, so its layout can be inspected.
        output.showsPreview = true;
        MessageRecorder messages;
        messages.answers << ui::Answer::Yes;
        Select(c.src, {function});
        if (wholeList)
            c.include->click();
        bool checked = false;
        // Arms a handler for the next modal window, checked against the given owner. QTRY_COMPARE
        // retries until PreviewFaults reports nothing, allowing for pending paint events.
        const auto checkPreview = [&checked, &title](QWidget *owner) {
            WhenModalShown([&checked, &title, owner](QWidget *preview) {
                QCOMPARE(preview->windowTitle(), title);
                QTRY_COMPARE(PreviewFaults(preview, owner), QStringList());
                checked = true;
                preview->close();
            });
        };
        // For the transmitter the first modal is its chooser. The preview check is armed inside it
        // with the chooser as owner before "généraux" is clicked.
        if (function == QLatin1String("Transmetteur"))
            WhenModalShown([&](QWidget *chooser) {
                checkPreview(chooser);
                chooser->findChild<QPushButton *>(QStringLiteral("Button_generaux"))->click();
                chooser->close();
            });
        else
            checkPreview(&form);
        (wholeList ? c.print : c.preview)->click();
        // Fails if no preview ever opened, since the handler alone sets checked.
        QVERIFY(checked);
        QCOMPARE(output.previews.size(), 1);
    }

    // Preview shows the topmost function chosen on the left, alone.
    void previewShowsTheTopmostChoice()
    {
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("206/xxx"));
        TForm_Imp_Etat form(nullptr);
        Chooser c(form);
        ReportOutputRecorder output;
        MessageRecorder messages;
        // Selection order is Secteurs then Infos site, but Infos site sits higher in the list, so
        // it is the one previewed.
        Select(c.src, {"Secteurs", "Infos site"});
        QVERIFY(c.preview->isEnabled());
        c.preview->click();
        QCOMPARE(output.previews.size(), 1);
        // Only one report, even with two functions chosen.
        QCOMPARE(output.previews.first().size(), 1);
        QCOMPARE(output.previews.first().first().title, QStringLiteral("Paramètres site"));
        QVERIFY(output.printed.isEmpty());
        QVERIFY(messages.messages.isEmpty());
    }
};

VARNELIS_UI_TEST_MAIN(TestFormImpEtat)
#include "test_form_imp_etat.moc"
