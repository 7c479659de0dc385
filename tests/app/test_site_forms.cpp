// The site forms driven as the installer drives them: through the main
// window's menu commands, typing and clicking in the modal forms, and
// answering the questions through the recorded message boxes.

#include "app/form_confirm_import.h"
#include "app/form_ext_sorties.h"
#include "app/form_modif_site.h"
#include "app/form_newsite.h"
#include "app/form_opensite.h"
#include "app/sdi_app_form.h"
#include "app/site_commands.h"
#include "app/site_record_pages.h"
#include "app/user_password.h"
#include "link/link_globals.h"
#include "platform/dbase/dbffile.h"
#include "platform/dbase/table.h"
#include "site/site_state.h"
#include "site/site_store.h"
#include "support/dbase4_memo.h"
#include "support/file_helpers.h"
#include "support/fixture_data_root.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"
#include "support/modal_driver.h"
#include "support/program_globals.h"
#include "support/run_days.h"
#include "tools/site_template.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {

// Chooses an item of a drop-down list with the keyboard, as the user does.
void chooseItem(QComboBox *combo, const QString &text)
{
    // findText gives -1 when the list has no such item, so a missing choice fails here before any
    // key is pressed. The item is then reached one arrow key at a time, as a user would: from
    // index 1 to a target at index 4 takes three Down presses, and each press moves the list by
    // one item.
    const int target = combo->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    combo->setFocus();
    // With no current item, the index is -1. Home first puts the list on its first item, so the
    // two loops below start from a real index.
    if (combo->currentIndex() < 0)
        QTest::keyClick(combo, Qt::Key_Home);
    // Only one of the two loops runs, depending on whether the target lies below or above the
    // current item. Neither loop runs when the item is already chosen.
    while (combo->currentIndex() < target)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > target)
        QTest::keyClick(combo, Qt::Key_Up);
}

// Clicks a check box on its tick mark, where the user clicks.
void tick(QCheckBox *box)
{
    // The click lands at half the indicator's width from the left edge, at mid-height. That is the
    // tick mark, not the label text: with a 13-pixel indicator on a 20-pixel-high box, the point
    // is (6, 10).
    QTest::mouseClick(box, Qt::LeftButton, {},
                      QPoint(box->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2, box->height() / 2));
}

// Gathers the enabled address check boxes, named by what follows the 15-character
// "DBCheckBox_Adr_" prefix; "DBCheckBox_Adr_CL00" gives "CL00". The names are sorted, so a
// comparison does not depend on the order in which findChildren returns the children.
QStringList enabledBoxes(const SiteRecordPages *pages)
{
    QStringList names;
    for (const QCheckBox *box : pages->findChildren<QCheckBox *>()) {
        if (box->isEnabled() && box->objectName().startsWith(QLatin1String("DBCheckBox_Adr_")))
            names << box->objectName().mid(15);
    }
    names.sort();
    return names;
}

// Sets only the four columns every test needs. Tests that need more put extra columns into
// fixture.values before passing the fixture to makeRoot.
SiteFixture site(const QString &code, const QString &name, const QString &refCent, const QString &version)
{
    SiteFixture fixture;
    fixture.code = code;
    fixture.name = name;
    fixture.refCent = refCent;
    fixture.version = version;
    return fixture;
}

} // namespace

// Each test function gets a fresh globals guard and main window from init(), and rebuilds its data
// root through makeRoot. Tests drive the menu commands and answer the modal forms through handlers
// registered with WhenModalShown. The settings folder and the backup folder live for the whole
// run.
class TestSiteForms : public QObject {
    Q_OBJECT

private:
    // QSettings' native user-scope files are pointed here in initTestCase, so the run never reads
    // or writes the settings of the account it runs under.
    QTemporaryDir m_settings;
    // The data root that makeRoot clears and refills; AppDir points at it.
    QTemporaryDir m_root;
    // Backups are written here so that an export never lands inside the sites folder it reads
    // from.
    QTemporaryDir m_media; // where backups go, outside any data root
    // Held in an optional so that init() can emplace the guard and cleanup() can reset it after
    // the window. Its lifetime then brackets exactly one test function.
    std::optional<ProgramGlobalsGuard> m_globals;
    // Held by pointer so that a test can destroy the window and build a new one partway through,
    // as the restart in the replace-import test does.
    std::unique_ptr<TSDIAppForm> m_window;

    // The sites folder holds the SITE.DBF index, INI.DBF, the "modele" folder and one folder per
    // eight-digit site code.
    QString sites() const { return QDir(m_root.path()).filePath(QStringLiteral("sites")); }
    // A new SiteStore is built on each call, so no store object outlives a makeRoot that replaces
    // the files under it.
    SiteStore store() const { return SiteStore(sites()); }

    // Builds a data root holding only the given sites. The counter is what the tests expect the
    // next new code to follow: 41 gives 00000042 for a new site, and 0 gives 00000001 for an
    // import.
    void makeRoot(const QList<SiteFixture> &fixtures, int counter)
    {
        // The whole root is removed first, so nothing written by an earlier test, or by an earlier
        // makeRoot in the same test, survives. The export-then-import test calls makeRoot twice.
        QDir(m_root.path()).removeRecursively();
        QDir().mkpath(m_root.path());
        CopyFixtureDataRoot(m_root.path(), fixtures);
        WriteSettings(sites(), counter);
        // AppDir is set last, with its trailing slash, once the files it points at exist.
        AppDir = m_root.path() + QLatin1Char('/');
    }

    // The handler must be in place before the menu command, which returns only once the form it
    // shows is closed. It selects the one grid row whose text matches name exactly, and fails if
    // none or several match.
    void openSite(const QString &name)
    {
        WhenModalShown([name](QWidget *modal) {
            auto *form = qobject_cast<TForm_OpenSite *>(modal);
            QVERIFY(form);
            const QList<QTableWidgetItem *> found = form->DBGrid_nom_site->findItems(name, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            form->DBGrid_nom_site->setCurrentItem(found[0]);
            QTest::mouseClick(form->OKBtn, Qt::LeftButton);
        });
        m_window->Menu_Site_OuvrirClick();
    }

    // Accepts whatever row the open form selects by itself. Every caller builds a root with one
    // site, or with the wanted site listed first. OK must be enabled, which it is not for an empty
    // index.
    void openFirstSite()
    {
        WhenModalShown([](QWidget *modal) {
            auto *form = qobject_cast<TForm_OpenSite *>(modal);
            QVERIFY(form);
            QVERIFY(form->OKBtn->isEnabled());
            QTest::mouseClick(form->OKBtn, Qt::LeftButton);
        });
        m_window->Menu_Site_OuvrirClick();
    }

private slots:
    void initTestCase()
    {
        // This must come before anything reads QSettings; otherwise the first reads would use the
        // real user-scope location.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        // Runs after the redirection, so the stored password lands in the temporary settings.
        StoreUserPassword(QString());
    }

    void init()
    {
        // The guard is emplaced before the window is built. cleanup() undoes the two steps in the
        // reverse order.
        m_globals.emplace();
        m_window = std::make_unique<TSDIAppForm>();
    }

    void cleanup()
    {
        // The window goes first, while the guard still exists.
        m_window.reset();
        m_globals.reset();
    }

    // The first new site on a root whose counter is 41. It checks the form's defaults, the typing
    // rules of the name and telephone fields, and what Valider stores and opens.
    void newSiteDefaultsThenValider()
    {
        makeRoot({}, 41);
        // The shown and stored dates are checked through RunDays rather than against a fixed date.
        const RunDays days;
        // The recorder counts the beeps the form gives while it lives; two are expected below.
        MessageRecorder messages;
        bool checked = false;
        // The handler captures by reference, so it can set checked and read the recorder from
        // inside the form's modal loop.
        WhenModalShown([&](QWidget *modal) {
            auto *form = qobject_cast<TForm_Newsite *>(modal);
            QVERIFY(form);
            SiteRecordPages *pages = form->pages;
            // A new site starts on model 7420 with version 206/xxx. NFA2P is ticked and locked,
            // ES00 is ticked, and the remote code is prefilled.
            QCOMPARE(pages->DBComboBox_Ref_Cent->currentText(), QStringLiteral("7420"));
            QCOMPARE(pages->DBComboBox_Version->currentText(), QStringLiteral("206/xxx"));
            QVERIFY(pages->DBCheckBox_NFA2P->isChecked());
            QVERIFY(!pages->DBCheckBox_NFA2P->isEnabled());
            // For a 7420, only these ten address boxes are enabled; enabledBoxes returns them
            // sorted.
            QCOMPARE(enabledBoxes(pages),
                     (QStringList{"CL00", "CL01", "CL02", "CL03", "ES01", "ES02", "LP00", "LP01", "LP02", "LP03"}));
            QVERIFY(pages->DBCheckBox_Adr_ES[0]->isChecked());
            QCOMPARE(pages->DBEdit_code_distant->text(), QStringLiteral("352617"));
            const QDate shownDay = pages->DBEdit_Date->date();
            QCOMPARE(shownDay, days.expected(shownDay));
            // RL_ADR15 is read from the form's record rather than from a control, and it starts at
            // "4".
            QCOMPARE(form->row().value(QStringLiteral("RL_ADR15")), QStringLiteral("4"));
            // Valider stays hidden until the name holds at least one character.
            QVERIFY(form->OKBtn->isHidden());

            // A blank name is a name; emptying it hides Valider again.
            QTest::keyClicks(pages->DBEdit_Nom, QStringLiteral(" "));
            // A single space is enough to show Valider, so the name is not trimmed before this
            // check.
            QVERIFY(!form->OKBtn->isHidden());
            // Deleting that space leaves the name empty, and Valider hides again.
            QTest::keyClick(pages->DBEdit_Nom, Qt::Key_Backspace);
            QVERIFY(form->OKBtn->isHidden());
            QTest::keyClicks(pages->DBEdit_Nom, QStringLiteral("Banque du port"));

            // Only digits get through: in "04 9a1", the space and the "a" are each refused with a
            // beep. The field keeps "0491" and the beep count reaches 2.
            QTest::keyClicks(pages->DBEdit_Telephone, QStringLiteral("04 9a1"));
            QCOMPARE(pages->DBEdit_Telephone->text(), QStringLiteral("0491"));
            QCOMPARE(messages.beeps, 2);

            // ES02 and GSM are ticked here; ES01 is left alone. The stored row below shows ES02 as
            // "O" and ES01 as "N".
            tick(pages->DBCheckBox_Adr_ES[2]);
            tick(pages->DBCheckBox_Gsm);
            // Set only once every check above has passed. A failed QVERIFY returns from the
            // handler early, and the check after the menu command then fails the test.
            checked = true;
            QTest::mouseClick(form->OKBtn, Qt::LeftButton);
        });
        // The handler runs inside this call, while the form is modal.
        m_window->Menu_Site_NouveauClick();
        QVERIFY(checked);

        // The counter of 41 plus one, padded to eight digits, is the new site's code and folder
        // name.
        QCOMPARE(SiteCode, QStringLiteral("00000042"));
        QCOMPARE(SiteDir, QDir(sites()).filePath(QStringLiteral("00000042")));
        // The new site's folder holds 32 files once Valider returns.
        QCOMPARE(QDir(SiteDir).entryList(QDir::Files).size(), 32);
        // Model 7420 gives ModelCode 2 here; the 7421 opened in another test gives 5.
        QCOMPARE(ModelCode, 2);
        // The title is " Site: " with a leading space, followed by the stored name.
        QCOMPARE(m_window->windowTitle(), QStringLiteral(" Site: Banque du port"));
        QVERIFY(m_window->Menu_Site_Fermer->isEnabled());
        // While a site is open, Nouveau stays disabled and Fermer is enabled.
        QVERIFY(!m_window->Menu_Site_Nouveau->isEnabled());
        QVERIFY(m_window->Menu_Parametrage_Reseaux->isEnabled()); // gated for "206/xxx"

        // The stored row keeps check boxes as "O" or "N". The date goes in as dd/MM/yyyy text.
        const SiteRecord row = store().siteRecord(QStringLiteral("00000042"));
        QCOMPARE(row.value(QStringLiteral("NOM")), QStringLiteral("Banque du port"));
        QCOMPARE(row.value(QStringLiteral("TELEPHONE")), QStringLiteral("0491"));
        QCOMPARE(row.value(QStringLiteral("REF_CENT")), QStringLiteral("7420"));
        QCOMPARE(row.value(QStringLiteral("VERSION")), QStringLiteral("206/xxx"));
        QCOMPARE(row.value(QStringLiteral("NFA2P")), QStringLiteral("O"));
        QCOMPARE(row.value(QStringLiteral("ES_ADR00")), QStringLiteral("O"));
        QCOMPARE(row.value(QStringLiteral("ES_ADR01")), QStringLiteral("N"));
        QCOMPARE(row.value(QStringLiteral("ES_ADR02")), QStringLiteral("O"));
        QCOMPARE(row.value(QStringLiteral("GSM")), QStringLiteral("O"));
        QCOMPARE(row.value(QStringLiteral("CODE_DIST")), QStringLiteral("352617"));
        const QString savedDay = row.value(QStringLiteral("DATE"));
        QCOMPARE(savedDay, days.expected(savedDay, u"dd/MM/yyyy"));
    }

    // Fermer, after changing the model and the equipment, changes nothing.
    void newSiteFermerChangesNothing()
    {
        // Both files are read before the form opens, so Cancel can be shown to leave them the same
        // byte for byte.
        makeRoot({}, 5);
        const QByteArray index = readFile(QDir(sites()).filePath(QStringLiteral("SITE.DBF")));
        const QByteArray settings = readFile(QDir(sites()).filePath(QStringLiteral("INI.DBF")));
        WhenModalShown([](QWidget *modal) {
            auto *form = qobject_cast<TForm_Newsite *>(modal);
            QVERIFY(form);
            // Switching the model to 7440 enables address ES15 and offers seven versions. The test
            // ticks ES15 and types a name before cancelling.
            chooseItem(form->pages->DBComboBox_Ref_Cent, QStringLiteral("7440"));
            QVERIFY(form->pages->DBCheckBox_Adr_ES[15]->isEnabled());
            QCOMPARE(form->pages->DBComboBox_Version->count(), 7);
            QTest::keyClicks(form->pages->DBEdit_Nom, QStringLiteral("Abandon"));
            tick(form->pages->DBCheckBox_Adr_ES[15]);
            QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        });
        m_window->Menu_Site_NouveauClick();
        QCOMPARE(readFile(QDir(sites()).filePath(QStringLiteral("SITE.DBF"))), index);
        QCOMPARE(readFile(QDir(sites()).filePath(QStringLiteral("INI.DBF"))), settings);
        // Only the "modele" folder remains, so Cancel created no site folder.
        QCOMPARE(QDir(sites()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("modele")});
        // No site was opened, and Nouveau is still offered.
        QVERIFY(SiteDir.isEmpty());
        QVERIFY(m_window->Menu_Site_Nouveau->isEnabled());
    }

    // "7410": no module beyond the central's board, yet the relay dialog
    // still opens, with every group disabled.
    void newSiteSmallestModel()
    {
        // An empty root with counter 0. The form is cancelled, so the counter is never used.
        makeRoot({}, 0);
        bool dialogSeen = false;
        WhenModalShown([&](QWidget *modal) {
            auto *form = qobject_cast<TForm_Newsite *>(modal);
            QVERIFY(form);
            // On a 7410, ES01 is disabled, yet the relay button stays enabled.
            chooseItem(form->pages->DBComboBox_Ref_Cent, QStringLiteral("7410"));
            QVERIFY(!form->pages->DBCheckBox_Adr_ES[1]->isEnabled());
            QVERIFY(form->pages->ButtonExtensionSorties->isEnabled());
            // The relay dialog is a second modal shown from within the new-site form. Its handler
            // must be registered before the button is clicked, from inside the first handler.
            WhenModalShown([&](QWidget *dialog) {
                auto *relays = qobject_cast<TForm_ext_sorties *>(dialog);
                QVERIFY(relays);
                // DBRadioGroup_RL is indexed by address, from 1 through 15, and each of those
                // groups is disabled on a 7410.
                for (int address = 1; address <= 15; ++address)
                    QVERIFY(!relays->DBRadioGroup_RL[address]->isEnabled());
                dialogSeen = true;
                QTest::mouseClick(relays->OKBtn, Qt::LeftButton);
            });
            QTest::mouseClick(form->pages->ButtonExtensionSorties, Qt::LeftButton);
            // The new-site form is cancelled once the relay dialog has closed, so the test leaves
            // no site behind.
            QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        });
        m_window->Menu_Site_NouveauClick();
        QVERIFY(dialogSeen);
    }

    // The site is a 7421 on version 307/xxx, stored with equipment such a model cannot have.
    // Opening it, editing it twice and closing it shows which values Valider drops or brings back
    // into range.
    void openModifyClose()
    {
        SiteFixture equipped = site(QStringLiteral("00000003"), QStringLiteral("Entrepôt"), QStringLiteral("7421"),
                                    QStringLiteral("307/xxx"));
        // ES_ADR10 and CL_ADR05 are ticked, and RL_ADR09 holds "8". RL_ADR02 also holds "8" and
        // serves as the comparison.
        equipped.values.insert(QStringLiteral("ES_ADR10"), QStringLiteral("O"));
        equipped.values.insert(QStringLiteral("CL_ADR05"), QStringLiteral("O"));
        equipped.values.insert(QStringLiteral("RL_ADR09"), QStringLiteral("8"));
        equipped.values.insert(QStringLiteral("RL_ADR02"), QStringLiteral("8"));
        makeRoot({equipped}, 3);

        // openFirstSite is enough here, since the root holds one site.
        openFirstSite();
        QCOMPARE(SiteCode, QStringLiteral("00000003"));
        QCOMPARE(SiteDir, QDir(sites()).filePath(QStringLiteral("00000003")));
        QCOMPARE(ModelCode, 5);
        QCOMPARE(m_window->windowTitle(), QStringLiteral(" Site: Entrepôt"));
        // Automate is enabled for 307/xxx. After the version changes to 306/xxx below, it is
        // disabled.
        QVERIFY(m_window->Menu_Parametrage_Automate->isEnabled());

        // Fermer drops every change of the editor.
        const QByteArray index = readFile(QDir(sites()).filePath(QStringLiteral("SITE.DBF")));
        // First pass: the town is typed and the name emptied, so Valider hides and only Cancel is
        // left. The index must stay the same byte for byte, and the title must not change.
        WhenModalShown([](QWidget *modal) {
            auto *form = qobject_cast<TForm_modif_site *>(modal);
            QVERIFY(form);
            QTest::keyClicks(form->pages->DBEdit_Ville, QStringLiteral("Lyon"));
            form->pages->DBEdit_Nom->selectAll();
            QTest::keyClick(form->pages->DBEdit_Nom, Qt::Key_Delete);
            QVERIFY(form->OKBtn->isHidden());
            QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        });
        m_window->Menu_Site_ModifierClick();
        QCOMPARE(readFile(QDir(sites()).filePath(QStringLiteral("SITE.DBF"))), index);
        QCOMPARE(m_window->windowTitle(), QStringLiteral(" Site: Entrepôt"));

        // Second pass, on the existing site. The model, password and date are locked. ES10 and
        // CL05 show unticked, and RL_ADR09 reads "4" while RL_ADR02 keeps "8". Valider then stores
        // those values: ES_ADR10 "N", CL_ADR05 "N" and RL_ADR09 "4".
        WhenModalShown([](QWidget *modal) {
            auto *form = qobject_cast<TForm_modif_site *>(modal);
            QVERIFY(form);
            SiteRecordPages *pages = form->pages;
            QVERIFY(!pages->DBComboBox_Ref_Cent->isEnabled());
            QVERIFY(!pages->DBEdit_Mot_Passe->isEnabled());
            QVERIFY(!pages->DBEdit_Date->isEnabled());
            QCOMPARE(pages->DBComboBox_Version->currentText(), QStringLiteral("307/xxx"));
            QVERIFY(!pages->DBCheckBox_Adr_ES[10]->isChecked()); // beyond a 7421's modules
            QVERIFY(!pages->DBCheckBox_Adr_CL[5]->isChecked());
            QCOMPARE(form->row().value(QStringLiteral("RL_ADR09")), QStringLiteral("4"));
            QCOMPARE(form->row().value(QStringLiteral("RL_ADR02")), QStringLiteral("8"));
            // Version 306/xxx is chosen; once stored, it disables Automate.
            chooseItem(pages->DBComboBox_Version, QStringLiteral("306/xxx"));
            QTest::keyClicks(pages->DBEdit_Ville, QStringLiteral("Lyon"));
            QTest::mouseClick(form->OKBtn, Qt::LeftButton);
        });
        m_window->Menu_Site_ModifierClick();
        const SiteRecord row = store().siteRecord(QStringLiteral("00000003"));
        QCOMPARE(row.value(QStringLiteral("VILLE")), QStringLiteral("Lyon"));
        QCOMPARE(row.value(QStringLiteral("VERSION")), QStringLiteral("306/xxx"));
        QCOMPARE(row.value(QStringLiteral("ES_ADR10")), QStringLiteral("N"));
        QCOMPARE(row.value(QStringLiteral("CL_ADR05")), QStringLiteral("N"));
        QCOMPARE(row.value(QStringLiteral("RL_ADR09")), QStringLiteral("4"));
        QVERIFY(!m_window->Menu_Parametrage_Automate->isEnabled()); // gated for "306/xxx"

        // Fermer empties SiteDir but leaves SiteCode at "00000003". It enables Ouvrir again and
        // disables Fermer.
        m_window->Menu_Site_FermerClick();
        QVERIFY(SiteDir.isEmpty());
        QCOMPARE(SiteCode, QStringLiteral("00000003"));
        QVERIFY(m_window->Menu_Site_Ouvrir->isEnabled());
        QVERIFY(!m_window->Menu_Site_Fermer->isEnabled());
    }

    // A site row without a creation date: the editor shows it blank, and
    // Valider keeps it blank.
    void editorShowsABlankDateBlank()
    {
        SiteFixture undated = site(QStringLiteral("00000002"), QStringLiteral("Gare"), QStringLiteral("7440"),
                                   QStringLiteral("206/xxx"));
        // The DATE column is written empty for this site.
        undated.values.insert(QStringLiteral("DATE"), QString());
        makeRoot({undated}, 2);
        openFirstSite();
        bool shown = false;
        WhenModalShown([&](QWidget *modal) {
            auto *form = qobject_cast<TForm_modif_site *>(modal);
            QVERIFY(form);
            // The text is trimmed, so the check holds whatever padding the date control shows
            // around an empty date.
            QCOMPARE(form->pages->DBEdit_Date->text().trimmed(), QString());
            QTest::keyClicks(form->pages->DBEdit_Ville, QStringLiteral("Lyon"));
            shown = true;
            QTest::mouseClick(form->OKBtn, Qt::LeftButton);
        });
        m_window->Menu_Site_ModifierClick();
        QVERIFY(shown);
        const SiteRecord row = store().siteRecord(QStringLiteral("00000002"));
        QCOMPARE(row.value(QStringLiteral("VILLE")), QStringLiteral("Lyon"));
        // Valider wrote the town but left DATE as it was stored.
        QCOMPARE(row.value(QStringLiteral("DATE")), QString());
    }

    // A memo keeps the line ends it is stored with, as a site from another
    // installation holds them: only what the installer types is new, and a
    // new line takes the memo's own line end (CR LF in a memo that has none
    // yet). The peer reads the text as the editor showed it.
    void memoKeepsItsLineEnds_data()
    {
        // Each row gives the stored memo, the keys typed and the memo that Valider must store.
        QTest::addColumn<QString>("stored");
        // Each "\n" in the typed text becomes a Return key press.
        QTest::addColumn<QString>("typed"); // at the end of the first line; "\n" is Enter
        QTest::addColumn<QString>("expected");
        // Three CR LF line ends, one of them between two breaks in a row, so a replaced or doubled
        // line end would show in the result.
        const QString crlf = QStringLiteral("Accès par la cour.\r\nClé chez le gardien.\r\n\r\nAlarme testée.");
        // One character is typed at the end of the first line; every CR LF stays in place.
        QTest::newRow("CR LF, one character") << crlf << "!"
                                              << QStringLiteral("Accès par la cour.!\r\nClé chez le gardien.\r\n"
                                                                "\r\nAlarme testée.");
        // Enter inside a CR LF memo inserts CR LF before "Portail".
        QTest::newRow("CR LF, a new line")
            << crlf << "\nPortail"
            << QStringLiteral("Accès par la cour.\r\nPortail\r\nClé chez le gardien.\r\n\r\nAlarme testée.");
        // Enter inside an LF-only memo inserts a bare LF.
        QTest::newRow("LF, a new line") << QStringLiteral("Accès par la cour.\nClé chez le gardien.") << "\nPortail"
                                        << QStringLiteral("Accès par la cour.\nPortail\nClé chez le gardien.");
        // Each stored line end is kept as it was: CR LF after "Un!", LF after "Deux", and CR LF
        // after "Trois".
        QTest::newRow("mixed, one character")
            << QStringLiteral("Un\r\nDeux\nTrois\r\n") << "!" << QStringLiteral("Un!\r\nDeux\nTrois\r\n");
        // An empty memo has no line end of its own, so Enter gives CR LF: "Un\nDeux" is stored as
        // "Un\r\nDeux".
        QTest::newRow("empty, a new line") << QString() << "Un\nDeux" << QStringLiteral("Un\r\nDeux");
    }
    void memoKeepsItsLineEnds()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        SiteFixture noted =
            site(QStringLiteral("00000004"), QStringLiteral("Gare"), QStringLiteral("7440"), QStringLiteral("206/xxx"));
        noted.values.insert(QStringLiteral("MEMO"), stored);
        makeRoot({noted}, 4);
        openFirstSite();
        QString shown;
        WhenModalShown([&](QWidget *modal) {
            auto *form = qobject_cast<TForm_modif_site *>(modal);
            QVERIFY(form);
            // The memo's page is made current first, so that the focus and the key presses reach a
            // visible control.
            form->pages->setCurrentWidget(form->pages->DBMemo_Memo->parentWidget());
            QPlainTextEdit *memo = form->pages->DBMemo_Memo;
            memo->setFocus();
            // The cursor starts at the top, so End moves it to the end of the first line, not of
            // the whole memo.
            QTest::keyClick(memo, Qt::Key_End);
            // "\nPortail" splits into "" and "Portail": nothing is typed, then Return, then
            // "Portail".
            const QStringList lines = typed.split(u'\n');
            for (qsizetype line = 0; line < lines.size(); ++line) {
                if (line > 0)
                    QTest::keyClick(memo, Qt::Key_Return);
                QTest::keyClicks(memo, lines[line]);
            }
            // The text is read as the editor shows it, before Valider, for the comparison with the
            // outside reader below.
            shown = memo->toPlainText();
            QTest::mouseClick(form->OKBtn, Qt::LeftButton);
        });
        m_window->Menu_Site_ModifierClick();
        QCOMPARE(store().siteRecord(QStringLiteral("00000004")).value(QStringLiteral("MEMO")), expected);

        // python3 with the dbfread module reads the first row of SITE.DBF as cp1252 and writes its
        // memo as UTF-8. A missing memo becomes an empty string.
        QProcess reader;
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, dbfread; r = next(iter(dbfread.DBF(sys.argv[1], encoding='cp1252')));"
                                     "sys.stdout.buffer.write((r['MEMO'] or '').encode('utf-8'))"),
                      QDir(sites()).filePath(QStringLiteral("SITE.DBF"))});
        // The reader has a full minute, since the Python interpreter has to start first.
        QVERIFY(reader.waitForFinished(60000));
        const QString peer = QString::fromUtf8(reader.readAllStandardOutput());
        QCOMPARE(peer, expected);
        // Turning CR LF into LF in the reader's text must give what the editor showed. In the
        // mixed row, "Un!\r\nDeux\nTrois\r\n" becomes "Un!\nDeux\nTrois\n".
        QCOMPARE(QString(peer).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), shown);
    }

    // Site > Modifier over a site whose dBase IV SITE.DBT memo holds 0x1A:
    // Valider stores what the installer changed, and the memo keeps its
    // bytes, or takes what was typed around them, as another reader sees it.
    void modifyASiteWhoseDbase4MemoHolds0x1A_data()
    {
        QTest::addColumn<QString>("name");  // typed over the name
        QTest::addColumn<QString>("typed"); // at the memo's end
        // The name changes alone, the memo changes alone (with the name retyped as it was), or
        // both change.
        QTest::newRow("the name changed") << "Mairie annexe" << QString();
        QTest::newRow("the memo changed") << "Mairie" << " Portail.";
        QTest::newRow("both") << "Mairie annexe" << " Clé chez le gardien.";
    }
    void modifyASiteWhoseDbase4MemoHolds0x1A()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        // Two sites with counter 5. Mairie gets the dBase IV memo; Gare's row is checked to come
        // through untouched.
        makeRoot({site(QStringLiteral("00000004"), QStringLiteral("Mairie"), QStringLiteral("7441"),
                       QStringLiteral("307/xxx")),
                  site(QStringLiteral("00000005"), QStringLiteral("Gare"), QStringLiteral("7440"),
                       QStringLiteral("206/xxx"))},
                 5);
        const QByteArray memo("ligne 1\x1aligne 2");
        // The memo of site 00000004 is given these bytes, with 0x1A between the two lines.
        giveDbase4Memo(sites(), QStringLiteral("00000004"), memo);
        // The site is opened by name, since the root holds two.
        openSite(QStringLiteral("Mairie"));
        MessageRecorder messages;
        WhenModalShown([&](QWidget *modal) {
            auto *form = qobject_cast<TForm_modif_site *>(modal);
            QVERIFY(form);
            // fromLatin1 maps each byte to the code point of the same value, so the editor must
            // show the 0x1A as it is.
            QCOMPARE(form->pages->DBMemo_Memo->toPlainText(), QString::fromLatin1(memo));
            // Selecting all first makes the typed name replace the old one.
            form->pages->DBEdit_Nom->selectAll();
            QTest::keyClicks(form->pages->DBEdit_Nom, name);
            if (!typed.isEmpty()) {
                form->pages->setCurrentWidget(form->pages->DBMemo_Memo->parentWidget());
                QPlainTextEdit *memoEdit = form->pages->DBMemo_Memo;
                memoEdit->setFocus();
                QTest::keyClick(memoEdit, Qt::Key_End);
                // Each character goes as a key press that carries only its text, so characters
                // such as "é" reach the memo without a key code of their own.
                for (const QChar c : typed) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                    QApplication::sendEvent(memoEdit, &press);
                }
            }
            QTest::mouseClick(form->OKBtn, Qt::LeftButton);
        });
        m_window->Menu_Site_ModifierClick();
        // Valider raised no message in any row.
        QCOMPARE(messages.texts(), QStringList());

        const QString indexPath = QDir(sites()).filePath(QStringLiteral("SITE.DBF"));
        QCOMPARE(readFile(indexPath).at(0), char(0x8B));
        // The reader prints every row as SITE|NOM|MEMO. For "the memo changed", the output is
        // "00000004|Mairie|ligne 1\x1aligne 2 Portail.\n00000005|Gare|\n".
        QProcess reader;
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, dbfread\n"
                                     "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                                     "    sys.stdout.buffer.write(('|'.join([r['SITE'], r['NOM'], "
                                     "r['MEMO'] or '']) + '\\n').encode('utf-8'))"),
                      indexPath});
        QVERIFY(reader.waitForFinished(60000));
        QCOMPARE(reader.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()),
                 QStringLiteral("00000004|%1|ligne 1\x1aligne 2%2\n00000005|Gare|\n").arg(name, typed));
        // The program's own store must read the same memo that the outside reader saw.
        QCOMPARE(store().siteRecord(QStringLiteral("00000004")).value(QStringLiteral("MEMO")),
                 QStringLiteral("ligne 1\x1aligne 2") + typed);
    }

    // A character that SITE.DBF cannot store, typed or pasted: Valider says
    // which, naming the field as the form shows it, on its page and with the
    // focus in it; nothing is stored and the form stays open.
    void refusedCharacterIsNamedWithItsField_data()
    {
        // Each row says whether the memo file is dBase IV, which control gets the paste, what is
        // pasted, and the one message Valider must show.
        QTest::addColumn<bool>("dbase4");
        QTest::addColumn<QString>("field"); // the control's designer name
        QTest::addColumn<QString>("text");  // pasted at its end
        QTest::addColumn<QString>("refusal");
        // A 0x1A in a dBase III memo is refused, and the message spells it as <0x1A>.
        QTest::newRow("dBase III memo, 0x1A") << false << "DBMemo_Memo" << "fin\x1a"
                                              << "Caractère non permis dans le champ Mémo : « <0x1A> »";
        QTest::newRow("dBase IV memo, outside the code page")
            << true << "DBMemo_Memo" << "Code Ω" << "Caractère non permis dans le champ Mémo : « Ω »";
        QTest::newRow("name, outside the code page")
            << false << "DBEdit_Nom" << "Ő" << "Caractère non permis dans le champ Nom du site : « Ő »";
        // A character beyond U+FFFF is named as one character, although it takes two UTF-16 units.
        QTest::newRow("town, past U+FFFF") << true << "DBEdit_Ville" << "Lyon \U0001F3E0"
                                           << "Caractère non permis dans le champ Ville : « \U0001F3E0 »";
    }
    void refusedCharacterIsNamedWithItsField()
    {
        QFETCH(bool, dbase4);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        makeRoot({site(QStringLiteral("00000004"), QStringLiteral("Mairie"), QStringLiteral("7441"),
                       QStringLiteral("307/xxx"))},
                 4);
        // Only the dBase IV rows give the site such a memo file.
        if (dbase4)
            giveDbase4Memo(sites(), QStringLiteral("00000004"), "ligne 1\x1aligne 2");
        const QString indexPath = QDir(sites()).filePath(QStringLiteral("SITE.DBF"));
        // The index and the memo file are read before the form opens. After Cancel, both must be
        // the same byte for byte.
        const QByteArray index = readFile(indexPath);
        const QByteArray memoFile = readFile(dbase::DbfFile::memoPathFor(indexPath));
        openFirstSite();
        MessageRecorder messages;
        bool refused = false;
        WhenModalShown([&](QWidget *modal) {
            auto *form = qobject_cast<TForm_modif_site *>(modal);
            QVERIFY(form);
            // The control is found by its designer object name, as given in the data row.
            auto *control = form->findChild<QWidget *>(field);
            QVERIFY(control);
            // The form must be the active window. Only then can the focus come back to the control
            // once the error box closes.
            QVERIFY(QTest::qWaitForWindowActive(form)); // where the focus can go back
            // The control's page is made current, so the paste reaches a visible control.
            form->pages->setCurrentWidget(control->parentWidget());
            control->setFocus();
            QTest::keyClick(control, Qt::Key_End);
            // The text goes through the clipboard and Ctrl+V, so it is pasted at the end of the
            // field rather than typed key by key.
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
            // The test then moves away to another page: page 0 when the field is the memo, page 3
            // otherwise. Valider has to turn back to the field's page by itself.
            form->pages->setCurrentIndex(field == u"DBMemo_Memo" ? 0 : 3);
            QTest::mouseClick(form->OKBtn, Qt::LeftButton);
            // Exactly one message is shown, of kind Error, with the refusal text. The form stays
            // open on the field's page, with the focus in the field.
            QCOMPARE(messages.texts(), QStringList{refusal});
            QCOMPARE(messages.messages.first().kind, ui::MessageKind::Error);
            QVERIFY(form->isVisible());
            QVERIFY(form->pages->currentWidget()->isAncestorOf(control));
            QCOMPARE(QApplication::focusWidget(), control);
            refused = true;
            // Cancel then closes the form without storing anything.
            QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        });
        m_window->Menu_Site_ModifierClick();
        QVERIFY(refused);
        // Neither file changed, so the refused Valider wrote nothing.
        QCOMPARE(readFile(indexPath), index);
        QCOMPARE(readFile(dbase::DbfFile::memoPathFor(indexPath)), memoFile);
    }

    // A site of an older release is brought up to date by opening it.
    void openingUpgradesAnOlderSite()
    {
        // The root is built here instead of through makeRoot, because it needs the older table
        // layout. The site index has no GSM column, ENTREE has 18 columns and COD_CENT has 13
        // rows. This root gets no WriteSettings call.
        QDir(m_root.path()).removeRecursively();
        CopyFixtureDataRoot(m_root.path(),
                            {site(QStringLiteral("00000001"), QStringLiteral("Ancien"), QStringLiteral("7420"),
                                  QStringLiteral("204/xxx"))},
                            TableLayout{.siteIndexWithGsm = false, .entreeColumns = 18, .codCentRows = 13});
        // AppDir is set by hand, since makeRoot, which normally sets it, is not used.
        AppDir = m_root.path() + QLatin1Char('/');
        const QString folder = QDir(sites()).filePath(QStringLiteral("00000001"));
        // HORLOGE.DBF is deleted, so opening the site must create it.
        QFile::remove(QDir(folder).filePath(QStringLiteral("HORLOGE.DBF")));

        // Opening the site brings the tables up to date: SITE.DBF reaches 68 fields, ENTREE goes
        // from 18 to 20 columns, and COD_CENT from 13 to 17 rows.
        openFirstSite();
        QCOMPARE(SiteDir, folder);
        dbase::Table index;
        index.setDatabaseName(sites());
        index.setTableName(QStringLiteral("SITE.DBF"));
        index.open();
        QCOMPARE(index.fieldCount(), 68);
        dbase::Table inputs;
        inputs.setDatabaseName(folder);
        inputs.setTableName(QStringLiteral("ENTREE.DBF"));
        inputs.open();
        QCOMPARE(inputs.fieldCount(), 20);
        dbase::Table events;
        events.setDatabaseName(folder);
        events.setTableName(QStringLiteral("COD_CENT.DBF"));
        events.open();
        QCOMPARE(events.recordCount(), 17);
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("HORLOGE.DBF"))));
    }

    // Export, then import into a program that has never seen the site: it
    // comes back whole, and the import opens no site.
    void exportThenImportIntoAnEmptyProgram()
    {
        // Export happens from a root whose only site has code 00000004; the import happens into a
        // new root with counter 0.
        makeRoot({site(QStringLiteral("00000004"), QStringLiteral("Mairie"), QStringLiteral("7441"),
                       QStringLiteral("307/xxx"))},
                 4);
        openFirstSite();
        const QString backup = QDir(m_media.path()).filePath(QStringLiteral("Sauvegarde.dbf"));
        // The export writes Sauvegarde.dbf and a Sauvegarde folder beside it. folderBytes maps
        // each file name to its bytes, so the folder is shown to match the site's folder file for
        // file.
        ExportOpenSite(backup);
        const QMap<QString, QByteArray> exported = folderBytes(QDir(sites()).filePath(QStringLiteral("00000004")));
        QCOMPARE(folderBytes(QDir(m_media.path()).filePath(QStringLiteral("Sauvegarde"))), exported);
        m_window->Menu_Site_FermerClick();

        // The new root is empty with counter 0, so the imported site takes code 00000001 instead
        // of the 00000004 it was exported with.
        makeRoot({}, 0);
        ImportSite(backup);
        const QList<SiteListEntry> list = store().sites();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].code, QStringLiteral("00000001"));
        QCOMPARE(list[0].name, QStringLiteral("Mairie"));
        QCOMPARE(folderBytes(QDir(sites()).filePath(QStringLiteral("00000001"))), exported);
        QVERIFY(SiteDir.isEmpty()); // the import opens no site
    }

    // An index row whose code is not eight digits names no folder: opening
    // it is refused with a message before any file is touched.
    void openRefusesWhatIsNoSiteCode()
    {
        makeRoot({}, 0);
        // The index row's code is "../..", which is not eight digits, so opening it must be
        // refused.
        WriteSiteIndex(sites(), {site(QStringLiteral("../.."), QStringLiteral("Ailleurs"), QStringLiteral("7440"),
                                      QStringLiteral("206/xxx"))});
        MessageRecorder messages;
        // After OK, Cancel is clicked as well, so the form is closed either way.
        WhenModalShown([](QWidget *modal) {
            auto *form = qobject_cast<TForm_OpenSite *>(modal);
            QVERIFY(form);
            QTest::mouseClick(form->OKBtn, Qt::LeftButton);
            QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        });
        m_window->Menu_Site_OuvrirClick();
        // Exactly one Error message is shown, and neither SiteDir nor SiteCode is set.
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages[0].kind, ui::MessageKind::Error);
        QVERIFY(SiteDir.isEmpty());
        QVERIFY(SiteCode.isEmpty());
        QVERIFY(m_window->Menu_Site_Ouvrir->isEnabled());
    }

    // The remote call follows the version the editor leaves stored, except
    // during a modem session; Fermer drops the version chosen, but keeps the
    // tables it brought from the template.
    void editorVersionChange_data()
    {
        // session is put into RemoteSessionFlag, valider picks the button, and remoteCall is the
        // expected state of the remote call.
        QTest::addColumn<quint8>("session");
        QTest::addColumn<bool>("valider");
        QTest::addColumn<bool>("remoteCall");
        // Fermer keeps 206/xxx, so the call stays available.
        QTest::newRow("Fermer") << quint8(0) << false << true;
        // Valider stores 201/xxx, which takes the remote call away.
        QTest::newRow("Valider") << quint8(0) << true << false;
        // With a modem session up, the call stays even though 201/xxx is stored.
        QTest::newRow("Valider, modem session up") << quint8(1) << true << true;
    }
    void editorVersionChange()
    {
        QFETCH(quint8, session);
        QFETCH(bool, valider);
        QFETCH(bool, remoteCall);
        makeRoot(
            {site(QStringLiteral("00000001"), QStringLiteral("A"), QStringLiteral("7440"), QStringLiteral("206/xxx"))},
            1);
        openFirstSite();
        QVERIFY(m_window->Menu_Site_Appeler->isEnabled());
        // GENER1.DBF is deleted before the editor opens. Whichever button closes it, the file must
        // come back equal to the template's copy.
        const QString gener1 = QDir(SiteDir).filePath(QStringLiteral("GENER1.DBF"));
        QFile::remove(gener1);
        // The flag is set before the editor opens, for the session row.
        RemoteSessionFlag = session;
        WhenModalShown([valider](QWidget *modal) {
            auto *form = qobject_cast<TForm_modif_site *>(modal);
            QVERIFY(form);
            chooseItem(form->pages->DBComboBox_Version, QStringLiteral("201/xxx"));
            // Version 201/xxx also disables the GSM box.
            QVERIFY(!form->pages->DBCheckBox_Gsm->isEnabled());
            QTest::mouseClick(valider ? form->OKBtn : form->CancelBtn, Qt::LeftButton);
        });
        m_window->Menu_Site_ModifierClick();
        QCOMPARE(m_window->Menu_Site_Appeler->isEnabled(), remoteCall);
        // The speed button follows the menu item. isVisibleTo is measured against the window, so
        // the check holds whether or not the window is on screen.
        QCOMPARE(m_window->SpeedButton_appellesite->isVisibleTo(m_window.get()), remoteCall);
        QCOMPARE(store().siteRecord(QStringLiteral("00000001")).value(QStringLiteral("VERSION")),
                 valider ? QStringLiteral("201/xxx") : QStringLiteral("206/xxx"));
        QCOMPARE(readFile(gener1), readFile(QDir(store().templateDir()).filePath(QStringLiteral("GENER1.DBF"))));
    }

    // A site form that cannot be built says why, instead of a bare beep.
    void siteFormThatCannotBeBuiltSaysWhy_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("siteIndexLost"); // else the open site's row is
        QTest::addColumn<QString>("shown");
        // With the open site's row deleted, the editor names the missing code. In the other rows,
        // SITE.DBF is gone and each form names the missing table.
        QTest::newRow("editor, no site row") << "Modifier" << false
                                             << "Le site 00000001 n'est pas dans la liste des sites.";
        QTest::newRow("editor, no SITE.DBF") << "Modifier" << true << "Table introuvable : SITE.DBF";
        QTest::newRow("new site, no SITE.DBF") << "Nouveau" << true << "Table introuvable : SITE.DBF";
        QTest::newRow("open, no SITE.DBF") << "Ouvrir" << true << "Table introuvable : SITE.DBF";
    }
    void siteFormThatCannotBeBuiltSaysWhy()
    {
        QFETCH(QString, form);
        QFETCH(bool, siteIndexLost);
        makeRoot(
            {site(QStringLiteral("00000001"), QStringLiteral("A"), QStringLiteral("7440"), QStringLiteral("206/xxx"))},
            1);
        // Only the editor needs an open site. The file or the row is taken away after it opens.
        if (form == QLatin1String("Modifier"))
            openFirstSite();
        if (siteIndexLost)
            QVERIFY(QFile::remove(QDir(sites()).filePath(QStringLiteral("SITE.DBF"))));
        else
            store().deleteSite(QStringLiteral("00000001"));

        MessageRecorder messages;
        if (form == QLatin1String("Modifier"))
            m_window->Menu_Site_ModifierClick();
        else if (form == QLatin1String("Nouveau"))
            m_window->Menu_Site_NouveauClick();
        else
            m_window->Menu_Site_OuvrirClick();
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages[0].kind, ui::MessageKind::Error);
        // QTEST compares the recorded message with the "shown" column of the current row.
        QTEST(messages.messages[0].text, "shown");
        // No form was left open behind the message.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void closeDuringModemSession()
    {
        makeRoot(
            {site(QStringLiteral("00000001"), QStringLiteral("A"), QStringLiteral("7440"), QStringLiteral("206/xxx"))},
            1);
        openFirstSite();
        // A modem session is up, with its full connect time left.
        RemoteSessionFlag = 1;
        ConnectTimeLeft = ConnectTimeFull;
        MessageRecorder messages;
        // Answers are used in order: Abort to the first question, then Yes to the second.
        messages.answers << ui::Answer::Abort;
        m_window->Menu_Site_FermerClick();
        // Fermer asks before dropping the modem. Abort keeps the site open and leaves the connect
        // time as it was.
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Déconnexion du modem")});
        QVERIFY(!SiteDir.isEmpty());
        QCOMPARE(ConnectTimeLeft, ConnectTimeFull);

        messages.answers << ui::Answer::Yes;
        // Yes closes the site and brings ConnectTimeLeft down to 1.
        m_window->Menu_Site_FermerClick();
        QVERIFY(SiteDir.isEmpty());
        QCOMPARE(ConnectTimeLeft, 1);
    }

    void deleteAfterConfirmation()
    {
        makeRoot(
            {site(QStringLiteral("00000001"), QStringLiteral("A"), QStringLiteral("7440"), QStringLiteral("206/xxx"))},
            1);
        openFirstSite();
        MessageRecorder messages;
        // No to the deletion question keeps the row, the folder and the open site.
        messages.answers << ui::Answer::No;
        m_window->Menu_Site_SupprimerClick();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Supression du site en cours.")});
        QCOMPARE(store().sites().size(), 1);
        QVERIFY(!SiteDir.isEmpty());

        // Yes removes the index row and the site folder, and closes the site.
        messages.answers << ui::Answer::Yes;
        m_window->Menu_Site_SupprimerClick();
        QVERIFY(store().sites().isEmpty());
        QVERIFY(!QFileInfo::exists(QDir(sites()).filePath(QStringLiteral("00000001"))));
        QVERIFY(SiteDir.isEmpty());
        QVERIFY(m_window->Menu_Site_Ouvrir->isEnabled());

        // The empty index leaves Valider disabled.
        WhenModalShown([](QWidget *modal) {
            // With the index now empty, the open form offers no OK.
            auto *form = qobject_cast<TForm_OpenSite *>(modal);
            QVERIFY(form);
            QVERIFY(!form->OKBtn->isEnabled());
            QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        });
        m_window->Menu_Site_OuvrirClick();
        QVERIFY(SiteDir.isEmpty());
    }

    // A site whose memo holds 0x1A, kept from a dBase IV SITE.DBT, cannot go
    // into a backup's dBase III memo file: Site > Exporter says which site
    // and which field, and writes nothing. Another site's backup imported
    // beside it leaves its memo as it was.
    void exportOfAMemoThatABackupCannotHold()
    {
        // Two sites with counter 5. Mairie's memo holds 0x1A in a dBase IV memo file; Gare exports
        // normally.
        makeRoot({site(QStringLiteral("00000004"), QStringLiteral("Mairie"), QStringLiteral("7441"),
                       QStringLiteral("307/xxx")),
                  site(QStringLiteral("00000005"), QStringLiteral("Gare"), QStringLiteral("7440"),
                       QStringLiteral("206/xxx"))},
                 5);
        const QByteArray memo("ligne 1\x1aligne 2");
        giveDbase4Memo(sites(), QStringLiteral("00000004"), memo);
        // The memo file is read before anything else happens. Bytes 4 to 1023 of it are checked
        // again after the import.
        const QByteArray memoFile = readFile(QDir(sites()).filePath(QStringLiteral("SITE.DBT")));
        const QString backup = QDir(m_media.path()).filePath(QStringLiteral("Mairie.dbf"));
        openSite(QStringLiteral("Mairie"));
        QCOMPARE(SiteCode, QStringLiteral("00000004"));
        {
            MessageRecorder messages;
            // The refusal shows as one message, naming the site, its code and the 0x1A.
            ui::RunCommand([&] { ExportOpenSite(backup); });
            QCOMPARE(messages.texts(),
                     QStringList{QStringLiteral("Le site « Mairie » (00000004) n'est pas exporté, rien n'a été modifié : "
                                                "le mémo contient le caractère 0x1A, qu'une sauvegarde ne peut pas "
                                                "enregistrer.")});
        }
        // No backup file was created.
        QVERIFY(!QFileInfo::exists(backup));
        m_window->Menu_Site_FermerClick();

        // Another site's backup, imported beside it.
        openSite(QStringLiteral("Gare"));
        QCOMPARE(SiteCode, QStringLiteral("00000005"));
        // Gare's backup exports without a message; it is imported below.
        const QString other = QDir(m_media.path()).filePath(QStringLiteral("Gare.dbf"));
        {
            MessageRecorder messages;
            ui::RunCommand([&] { ExportOpenSite(other); });
            QCOMPARE(messages.texts(), QStringList());
        }
        QVERIFY(QFileInfo::exists(other));
        m_window->Menu_Site_FermerClick();
        // The import confirm form is answered with Ajouter then OUI, which adds a third row. With
        // counter 5, the new row gets code 00000006.
        MessageRecorder messages;
        WhenModalShown([](QWidget *modal) {
            auto *form = qobject_cast<TForm_Confirm_Import *>(modal);
            QVERIFY(form);
            QTest::mouseClick(form->addItem, Qt::LeftButton);
            QTest::mouseClick(form->BitBtn_OUI, Qt::LeftButton);
        });
        ui::RunCommand([&] { ImportSite(other); });
        QCOMPARE(messages.texts(), QStringList());
        const QString indexPath = QDir(sites()).filePath(QStringLiteral("SITE.DBF"));
        const dbase::DbfFile index = dbase::DbfFile::load(indexPath);
        QStringList names;
        for (int row = 0; row < index.recordCount(); ++row)
            names << index.text(row, index.fieldIndex(QStringLiteral("SITE"))) + u' ' +
                         index.text(row, index.fieldIndex(QStringLiteral("NOM")));
        // The rows stay in code order, and the added one is named Gare like its source.
        QCOMPARE(names, (QStringList{"00000004 Mairie", "00000005 Gare", "00000006 Gare"}));
        // Mairie's memo keeps its 0x1A bytes after the import added a row beside it.
        QCOMPARE(index.text(0, index.fieldIndex(QStringLiteral("MEMO"))), QString::fromLatin1(memo));
        // Within the first 1024 bytes of the memo file, everything from byte 4 on is as it was
        // before the export attempt.
        QCOMPARE(readFile(dbase::DbfFile::memoPathFor(indexPath)).left(1024).mid(4), memoFile.mid(4));
    }

    // Site > Importer, "Remplacer le site existant.", over a site whose memo
    // a dBase IV SITE.DBT holds with a 0x1A, or over another site beside it:
    // the import goes through, and every row it does not replace keeps its
    // values and its memo as stored, as another reader and a restart see them.
    void importOverASiteIndexWhoseMemoHolds0x1A_data()
    {
        // The backup to import is either Mairie, whose memo later holds 0x1A, or Gare beside it.
        QTest::addColumn<QString>("imported");
        QTest::newRow("over the site of that memo") << QStringLiteral("Mairie");
        QTest::newRow("over another site") << QStringLiteral("Gare");
    }
    void importOverASiteIndexWhoseMemoHolds0x1A()
    {
        QFETCH(QString, imported);
        // Mairie is exported with the town "Lyon" and a CR LF memo; this memo is what a replace
        // brings back.
        SiteFixture mairie =
            site(QStringLiteral("00000004"), QStringLiteral("Mairie"), QStringLiteral("7441"), QStringLiteral("307/xxx"));
        mairie.values.insert(QStringLiteral("VILLE"), QStringLiteral("Lyon"));
        const QString exportedMemo = QStringLiteral("Clé chez le gardien.\r\nAlarme testée.");
        mairie.values.insert(QStringLiteral("MEMO"), exportedMemo);
        makeRoot({mairie, site(QStringLiteral("00000005"), QStringLiteral("Gare"), QStringLiteral("7440"),
                               QStringLiteral("206/xxx"))},
                 5);
        // The backup folder lives only for this test function.
        const QTemporaryDir media;
        const QString backup = media.filePath(imported + QStringLiteral(".dbf"));
        // The site named in the data row is opened and exported while it still holds its first
        // values.
        openSite(imported);
        {
            MessageRecorder messages;
            ui::RunCommand([&] { ExportOpenSite(backup); });
            QCOMPARE(messages.texts(), QStringList());
        }
        m_window->Menu_Site_FermerClick();
        // Once exported, the site changes; then a dBase IV writer leaves
        // Mairie's memo holding 0x1A.
        const QString code = store().findSiteByName(imported).value();
        // The exported site's town becomes "Ailleurs", so the replace import has to restore it:
        // "Lyon" for Mairie, and empty for Gare.
        SiteRecord changed = store().siteRecord(code);
        changed.setValue(QStringLiteral("VILLE"), QStringLiteral("Ailleurs"));
        store().updateSite(code, changed);
        // Mairie's memo is then given these 17 bytes, holding 0x1A and ending in CR LF.
        const QByteArray memo("ligne 1\x1aligne 2\r\n");
        giveDbase4Memo(sites(), QStringLiteral("00000004"), memo);
        const QString indexPath = QDir(sites()).filePath(QStringLiteral("SITE.DBF"));
        // memo.size() + 9 bytes are taken from offset 512 of the memo file, which is 26 bytes for
        // this memo. When Gare is replaced, this block must be left untouched.
        const QByteArray memoBlock = readFile(dbase::DbfFile::memoPathFor(indexPath)).mid(512, 8 + memo.size() + 1);

        MessageRecorder messages;
        WhenModalShown([](QWidget *modal) {
            auto *form = qobject_cast<TForm_Confirm_Import *>(modal);
            QVERIFY(form);
            // Replace is the default choice, so OUI alone replaces the site of that name.
            QVERIFY(form->replaceItem->isChecked());
            QTest::mouseClick(form->BitBtn_OUI, Qt::LeftButton);
        });
        ui::RunCommand([&] { ImportSite(backup); });
        QCOMPARE(messages.texts(), QStringList());

        // Either way the expected rows are the same apart from Mairie's memo. Replacing Mairie
        // restores the exported memo; replacing Gare leaves the 0x1A bytes. Both towns end up as
        // they were at export: "Lyon" and empty.
        const auto checkRows = [&] {
            const QString mairieMemo = imported == u"Mairie" ? exportedMemo : QString::fromLatin1(memo);
            QProcess reader;
            reader.start(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral("-c"),
                          QStringLiteral("import sys, dbfread\n"
                                         "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                                         "    sys.stdout.buffer.write(('|'.join([r['SITE'], r['NOM'], r['VILLE'], "
                                         "r['MEMO'] or '']) + '\\n').encode('utf-8'))"),
                          indexPath});
            QVERIFY(reader.waitForFinished(60000));
            QCOMPARE(reader.exitCode(), 0);
            QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()),
                     QStringLiteral("00000004|Mairie|Lyon|%1\n00000005|Gare||\n").arg(mairieMemo));
            // The index's first byte stays 0x8B after the import rewrites it.
            QCOMPARE(readFile(indexPath).at(0), char(0x8B));
            // The memo not replaced keeps its block, byte for byte.
            if (imported == u"Gare")
                QCOMPARE(readFile(dbase::DbfFile::memoPathFor(indexPath)).mid(512, memoBlock.size()), memoBlock);
        };
        // First check, right after the import, with the window still open.
        checkRows();

        // A restart finds nothing to finish or tell, and the site opens.
        m_window.reset();
        // With the window gone, the store's start-up steps run. The rows are checked again, and
        // then a new window must open the imported site under the same code.
        store().finishInterruptedImports();
        QCOMPARE(store().unreadableMemos(), QString());
        checkRows();
        // A new window opens the imported site under the code it had before the import.
        m_window = std::make_unique<TSDIAppForm>();
        openSite(imported);
        QCOMPARE(SiteCode, code);
    }

    // A backup named as an existing site asks first: Fermer changes nothing,
    // "Ajouter" gives a second site of that name.
    void importOfAKnownName()
    {
        // One site named Mairie with counter 1. The backup is written by the store directly,
        // without opening the site.
        makeRoot({site(QStringLiteral("00000001"), QStringLiteral("Mairie"), QStringLiteral("7440"),
                       QStringLiteral("206/xxx"))},
                 1);
        const QString backup = QDir(m_root.path()).filePath(QStringLiteral("Copie.dbf"));
        // The backup goes into the data root, next to the sites folder.
        store().exportSite(QStringLiteral("00000001"), backup);

        WhenModalShown([](QWidget *modal) {
            auto *form = qobject_cast<TForm_Confirm_Import *>(modal);
            QVERIFY(form);
            // Replace is preselected. While the question is asked, the override cursor is the
            // arrow.
            QVERIFY(form->replaceItem->isChecked());
            // The question is asked under the normal cursor, not the hourglass.
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
            // Abandon leaves a single site and no override cursor behind.
            QTest::mouseClick(form->BitBtn_Abandon, Qt::LeftButton);
        });
        ImportSite(backup);
        QCOMPARE(store().sites().size(), 1);
        QVERIFY(!QApplication::overrideCursor());

        // Ajouter followed by OUI adds a second Mairie. With counter 1, it gets code 00000002.
        WhenModalShown([](QWidget *modal) {
            auto *form = qobject_cast<TForm_Confirm_Import *>(modal);
            QVERIFY(form);
            QTest::mouseClick(form->addItem, Qt::LeftButton);
            QTest::mouseClick(form->BitBtn_OUI, Qt::LeftButton);
        });
        ImportSite(backup);
        const QList<SiteListEntry> list = store().sites();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].name, QStringLiteral("Mairie"));
        QCOMPARE(list[1].code, QStringLiteral("00000002"));
    }
};

VARNELIS_UI_TEST_MAIN(TestSiteForms)
#include "test_site_forms.moc"
