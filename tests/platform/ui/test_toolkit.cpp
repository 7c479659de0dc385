/*
 * Exercises the toolkit's message boxes, Qt translations, file dialog, exception reporting and
 * modal form running, mostly through support helpers. WhenModalShown registers a callback that
 * runs inside the next modal loop, so a test can inspect and close a real box or form before the
 * blocking call returns. MessageRecorder captures beeps and messages and can supply answers, so
 * most checks read its record instead of showing boxes. ProbeForm is run through RunModalForm with
 * the namespace pointer Form_Probe, which is set while the form is open and null afterwards;
 * SetFormOwner names the forms' parent and is reset to null before that owner goes out of scope.
 */
#include "platform/dbase/dberror.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal_form.h"
#include "support/c_locale.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"
#include "support/modal_driver.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

// Registered so these types can be QTest data columns and QFETCH targets.
Q_DECLARE_METATYPE(ui::MessageKind)
Q_DECLARE_METATYPE(ui::Buttons)
Q_DECLARE_METATYPE(ui::Answer)
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// A form with a button whose handler throws, and a close handling that
// throws as long as `refuseClose` is set.
class ProbeForm : public ui::ModalForm {
public:
    // Selects how the constructor ends: normally, with a UserError carrying a reason, or with a
    // standard exception.
    enum class Creation { Succeeds, FailsWithReason, FailsUnexpectedly };

    explicit ProbeForm(QWidget *owner, Creation creation = Creation::Succeeds)
        : ui::ModalForm(owner)
    {
        // Both throws come before the button is made; runModalFormReportsCreationFailure checks
        // that the owner keeps no ProbeForm afterwards.
        if (creation == Creation::FailsWithReason)
            throw UserError(QStringLiteral("Table introuvable : SITE.DBF"));
        if (creation == Creation::FailsUnexpectedly)
            throw std::runtime_error("creation failed");
        failing = new QPushButton(QStringLiteral("fail"), this);
        // The handler throws from inside a slot; handlerExceptionLeavesFormOpen expects the text
        // to be reported and the form to stay shown.
        connect(failing, &QPushButton::clicked, this, [] { throw UserError(QStringLiteral("Commande refusée")); });
    }
    QPushButton *failing = nullptr;
    bool refuseClose = false;
    int closeRuns = 0;

protected:
    void formClose() override
    {
        // Counted before the throw, so a refused close still counts: failedCloseKeepsFormOpen
        // expects 2 after one refused and one accepted close.
        ++closeRuns;
        if (refuseClose)
            throw UserError(QStringLiteral("Enregistrement refusé"));
    }
};

// Passed by name to RunModalForm, which points it at the form while it runs and leaves it null
// when it returns or when creation fails, as the tests check.
ProbeForm *Form_Probe = nullptr;

} // namespace

class TestToolkit : public QObject {
    Q_OBJECT
private slots:
    void messageBoxLooksFrench_data();
    void messageBoxLooksFrench();
    void qtDialogsSpeakFrench();
    void fileDialogSpeaksFrench();
    void fileDialogColumnsShowTheirTexts();
    void errorAndConfirmationBoxes();
    void exceptionReport_data();
    void exceptionReport();
    void runModalFormReportsCreationFailure_data();
    void runModalFormReportsCreationFailure();
    void handlerExceptionLeavesFormOpen();
    void failedCloseKeepsFormOpen();
    void captionShowsWhole_data();
    void captionShowsWhole();
};

void TestToolkit::messageBoxLooksFrench_data()
{
    QTest::addColumn<ui::MessageKind>("kind");
    QTest::addColumn<ui::Buttons>("buttons");
    // True closes the box with Escape, false clicks &Oui.
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<ui::Answer>("answer");

    const QStringList yesNo{"&Oui", "&Non"};
    QTest::newRow("error") << ui::MessageKind::Error << ui::Buttons::Yes << false << "Erreur" << QStringList{"&Oui"}
                           << QMessageBox::Critical << ui::Answer::Yes;
    // Escape gives the box's way out: Yes when Oui is the only button, No for Yes/No and Abort for
    // Yes/Abort.
    QTest::newRow("information closed") << ui::MessageKind::Information << ui::Buttons::Yes << true << "Information"
                                        << QStringList{"&Oui"} << QMessageBox::Information << ui::Answer::Yes;
    QTest::newRow("confirmation yes") << ui::MessageKind::Confirmation << ui::Buttons::YesNo << false << "Confirmation"
                                      << yesNo << QMessageBox::Question << ui::Answer::Yes;
    QTest::newRow("confirmation closed") << ui::MessageKind::Confirmation << ui::Buttons::YesNo << true
                                         << "Confirmation" << yesNo << QMessageBox::Question << ui::Answer::No;
    QTest::newRow("warning closed") << ui::MessageKind::Warning << ui::Buttons::YesAbort << true << "Avertissement"
                                    << QStringList{"&Oui", "&Abandonner"} << QMessageBox::Warning << ui::Answer::Abort;
}

// The real message box, driven from inside its modal loop.
void TestToolkit::messageBoxLooksFrench()
{
    QFETCH(ui::MessageKind, kind);
    QFETCH(ui::Buttons, buttons);
    QFETCH(bool, escape);

    // Defaults that fail the comparisons if the callback never runs.
    QString shownTitle;
    QStringList shownCaptions;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    Qt::TextFormat shownFormat = Qt::AutoText;
    // Runs inside the box's modal loop; ShowMessage returns only after the callback has closed the
    // box.
    WhenModalShown([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        shownTitle = box->windowTitle();
        shownFormat = box->textFormat();
        shownIcon = box->icon();
        QPushButton *yes = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            shownCaptions << b->text();
            if (b->text() == QLatin1String("&Oui"))
                yes = qobject_cast<QPushButton *>(b);
        }
        // Both caption lists are sorted so the order of the buttons does not matter.
        shownCaptions.sort();
        if (escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            yes->click();
    });
    // A message may carry what the central or a table holds: never markup.
    const ui::Answer answer = ui::ShowMessage(kind, QStringLiteral("<b>Texte</b>"), buttons);

    QFETCH(QString, title);
    QFETCH(QStringList, captions);
    QFETCH(QMessageBox::Icon, icon);
    captions.sort();
    QCOMPARE(shownTitle, title);
    QCOMPARE(shownCaptions, captions);
    QCOMPARE(shownIcon, icon);
    // In plain text format "<b>Texte</b>" shows with its tags instead of in bold.
    QCOMPARE(shownFormat, Qt::PlainText);
    QTEST(answer, "answer");
}

// Qt's own dialogs (print, preview, files) and standard buttons are in
// French from the start, as the program's own boxes are.
void TestToolkit::qtDialogsSpeakFrench()
{
    // Standard button captions come from the translations in force, checked without showing
    // anything.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
    QCOMPARE(buttons.button(QDialogButtonBox::Close)->text(), QStringLiteral("Fermer"));
    QCOMPARE(QCoreApplication::translate("QPrintPreviewDialog", "Print"), QStringLiteral("Imprimer"));
}

namespace {

// A folder of a backup and its files folder, both written on 1 December 2026
// at 10:30.
void WriteBackupFolder(const QTemporaryDir &dir)
{
    QVERIFY(QDir(dir.path()).mkdir(u"Sauvegardes"_s));
    QFile backup(dir.filePath(u"Copie.dbf"_s));
    QVERIFY(backup.open(QIODevice::WriteOnly));
    // 2048 bytes show as 2,00 Kio (2048 / 1024) in the size column.
    backup.write(QByteArray(2048, ' '));
    backup.close();
    // The date is taken as local time, turned into seconds since the epoch and then into the file
    // clock, so the dialog shows 10:30 whatever the machine's zone.
    const std::chrono::sys_seconds written(
        std::chrono::seconds(QDateTime(QDate(2026, 12, 1), QTime(10, 30)).toSecsSinceEpoch()));
    for (const QString &name : {u"Sauvegardes"_s, u"Copie.dbf"_s})
        std::filesystem::last_write_time(dir.filePath(name).toStdString(), std::chrono::file_clock::from_sys(written));
}

} // namespace

// The list of the program's file dialog, on a machine in the C locale:
// sizes, dates and a folder's type in French.
void TestToolkit::fileDialogSpeaksFrench()
{
    // The French texts must come from the program, not from the machine's locale.
    QVERIFY(MachineInTheCLocale);
    QTemporaryDir dir;
    WriteBackupFolder(dir);

    ui::FileDialog dialog(nullptr, u"Importer un site."_s, dir.path(), u"Sauvegarde (*.dbf)"_s);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    const auto *list = dialog.findChild<QTreeView *>();
    QVERIFY(list);
    // Reads every cell of every row under the list's root; rows are sorted so the order in which
    // the model fills in does not matter.
    const auto rows = [list] {
        QList<QStringList> texts;
        const QAbstractItemModel *model = list->model();
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
            QStringList columns;
            for (int column = 0; column < model->columnCount(list->rootIndex()); ++column)
                columns << model->index(row, column, list->rootIndex()).data().toString();
            texts << columns;
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    // QTRY_COMPARE retries while the list fills; the folder has no size text.
    QTRY_COMPARE(rows(), (QList<QStringList>{{u"Copie.dbf"_s, u"2,00 Kio"_s, u"document Xbase"_s, u"01/12/2026 10:30"_s},
                                             {u"Sauvegardes"_s, QString(), u"Dossier"_s, u"01/12/2026 10:30"_s}}));
}

// The size, the type and the date show whole under their headers, the name
// taking the rest of the list's width, however wide the dialog is made.
void TestToolkit::fileDialogColumnsShowTheirTexts()
{
    QTemporaryDir dir;
    WriteBackupFolder(dir);
    QWidget window;
    window.show();
    ui::FileDialog dialog(&window, u"Importer un site."_s, dir.path(), u"Sauvegarde (*.dbf)"_s);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    const auto *list = dialog.findChild<QTreeView *>();
    QVERIFY(list);
    QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 2);
    const QHeaderView *header = list->header();
    // A cell loses the focus frame margin plus one pixel on each side, a header section the header
    // margin on each side.
    const int cellMargins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const int headerMargins = 2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const struct {
        int column;
        QString title;
        QString widest;
    } columns[] = {{1, u"Taille"_s, u"2,00 Kio"_s},
                   {2, u"Type"_s, u"document Xbase"_s},
                   {3, u"Dernière modification"_s, u"01/12/2026 10:30"_s}};
    for (const auto &[column, title, widest] : columns) {
        QCOMPARE(list->model()->headerData(column, Qt::Horizontal).toString(), title);
        // Each column must be wide enough for its widest cell and for its title, plus those
        // margins.
        QVERIFY2(header->sectionSize(column) >= list->fontMetrics().horizontalAdvance(widest) + cellMargins,
                 qPrintable(widest));
        QVERIFY2(header->sectionSize(column) >= header->fontMetrics().horizontalAdvance(title) + headerMargins,
                 qPrintable(title));
    }
    // The columns together fit within the viewport's width.
    QVERIFY(header->length() <= list->viewport()->width());

    // Made wider within the screen, which no window passes.
    const int nameWidth = header->sectionSize(0);
    dialog.resize(dialog.width() + 100, dialog.height());
    // All 100 extra pixels go to the name column; the other columns keep their width.
    QTRY_COMPARE(header->sectionSize(0), nameWidth + 100);
    QVERIFY(header->length() <= list->viewport()->width());
}

void TestToolkit::errorAndConfirmationBoxes()
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus is put elsewhere so the check below shows ErrorBox moving it to the field.
    other->setFocus();

    MessageRecorder recorder;
    ui::ErrorBox(QStringLiteral("Heure non valide."), field);
    // ErrorBox beeps, records one Error message with Oui alone, and puts the focus back on the
    // field it names.
    QCOMPARE(recorder.beeps, 1);
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages[0].kind, ui::MessageKind::Error);
    QCOMPARE(recorder.messages[0].buttons, ui::Buttons::Yes);
    QCOMPARE(recorder.messages[0].text, QStringLiteral("Heure non valide."));
    QTRY_VERIFY(field->hasFocus());

    recorder.clear();
    // The queued answers serve the first two boxes; the third finds none and counts as closed, so
    // ConfirmBox returns false. Each box beeps.
    recorder.answers = {ui::Answer::Yes, ui::Answer::No};
    QVERIFY(ui::ConfirmBox(QStringLiteral("Supprimer ?")));
    QVERIFY(!ui::ConfirmBox(QStringLiteral("Supprimer ?")));
    QVERIFY(!ui::ConfirmBox(QStringLiteral("Supprimer ?"))); // closed box
    QCOMPARE(recorder.beeps, 3);
    QCOMPARE(recorder.messages.size(), 3);
    QCOMPARE(recorder.messages[2].kind, ui::MessageKind::Confirmation);
    QCOMPARE(recorder.messages[2].buttons, ui::Buttons::YesNo);
}

void TestToolkit::exceptionReport_data()
{
    QTest::addColumn<std::function<void()>>("failure");
    QTest::addColumn<QString>("shown");
    QTest::newRow("user error") << std::function<void()>([] {
        throw UserError(QStringLiteral("'1x' n'est pas une valeur entière correcte"));
    }) << "'1x' n'est pas une valeur entière correcte";
    QTest::newRow("table error") << std::function<void()>([] {
        throw dbase::DbError(dbase::DbError::Kind::FileMissing, QStringLiteral("Table introuvable : INI.DBF"));
    }) << "Table introuvable : INI.DBF";
    QTest::newRow("standard library text")
        << std::function<void()>([] { throw std::out_of_range("no such column"); }) << ui::UnexpectedFailureText();
    QTest::newRow("unknown kind") << std::function<void()>([] { throw 42; }) << ui::UnexpectedFailureText();
}

// Whatever a command throws ends in an error box with a French text, and
// goes no further.
void TestToolkit::exceptionReport()
{
    QFETCH(std::function<void()>, failure);
    MessageRecorder recorder;
    // RunCommand catches whatever the callable throws; reaching the checks shows nothing escaped.
    ui::RunCommand(failure);
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages[0].kind, ui::MessageKind::Error);
    QTEST(recorder.messages[0].text, "shown");
    QCOMPARE(recorder.beeps, 1);
}

void TestToolkit::runModalFormReportsCreationFailure_data()
{
    QTest::addColumn<ProbeForm::Creation>("creation");
    QTest::addColumn<QString>("shown");
    QTest::newRow("user error") << ProbeForm::Creation::FailsWithReason << "Table introuvable : SITE.DBF";
    QTest::newRow("other failure") << ProbeForm::Creation::FailsUnexpectedly << ui::UnexpectedFailureText();
}

// A form that cannot be built says why, and leaves nothing behind.
void TestToolkit::runModalFormReportsCreationFailure()
{
    QFETCH(ProbeForm::Creation, creation);
    MessageRecorder recorder;
    QWidget owner;
    // The owner is cleared again before it is destroyed at the end of the test.
    ui::SetFormOwner(&owner);
    // A failed creation returns 0, reports one error, and leaves Form_Probe null and no ProbeForm
    // under the owner.
    QCOMPARE(ui::RunModalForm(Form_Probe, creation), 0);
    ui::SetFormOwner(nullptr);
    QCOMPARE(recorder.beeps, 1);
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages[0].kind, ui::MessageKind::Error);
    QTEST(recorder.messages[0].text, "shown");
    QVERIFY(!Form_Probe);
    QVERIFY(owner.findChildren<ProbeForm *>().isEmpty());
}

void TestToolkit::handlerExceptionLeavesFormOpen()
{
    MessageRecorder recorder;
    QWidget owner;
    ui::SetFormOwner(&owner);
    bool openAfterFailure = false;
    bool ownedByMainWindow = false;
    WhenModalShown([&](QWidget *modal) {
        // The shown modal is the form Form_Probe points to, parented to the owner given to
        // SetFormOwner.
        ownedByMainWindow = modal == Form_Probe && modal->parentWidget() == &owner;
        QTest::mouseClick(Form_Probe->failing, Qt::LeftButton);
        openAfterFailure = Form_Probe->isVisible();
        // Accepting ends the loop, so RunModalForm returns QDialog::Accepted and then clears
        // Form_Probe.
        Form_Probe->accept();
    });
    const int result = ui::RunModalForm(Form_Probe);
    ui::SetFormOwner(nullptr);

    QVERIFY(ownedByMainWindow);
    QVERIFY(openAfterFailure);
    QCOMPARE(recorder.texts(), QStringList{"Commande refusée"});
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!Form_Probe);
    QVERIFY(owner.findChildren<ProbeForm *>().isEmpty());
}

void TestToolkit::failedCloseKeepsFormOpen()
{
    MessageRecorder recorder;
    bool openAfterRefusedClose = false;
    int closeRuns = 0;
    WhenModalShown([&](QWidget *) {
        Form_Probe->refuseClose = true;
        // formClose throws here, so the close is refused: one error and one beep, and the form
        // stays visible.
        Form_Probe->close(); // the close box
        openAfterRefusedClose = Form_Probe->isVisible();
        Form_Probe->refuseClose = false;
        QTest::keyClick(Form_Probe, Qt::Key_Escape);
        // -1 marks a pointer already cleared; otherwise formClose has run twice by now.
        closeRuns = Form_Probe ? Form_Probe->closeRuns : -1;
    });
    const int result = ui::RunModalForm(Form_Probe);

    QVERIFY(openAfterRefusedClose);
    QCOMPARE(recorder.texts(), QStringList{"Enregistrement refusé"});
    QCOMPARE(recorder.beeps, 1);
    QCOMPARE(closeRuns, 2);
    // Escape ends the loop as a rejection.
    QCOMPARE(result, int(QDialog::Rejected));
}

// A caption with its shortcut letter, in a label given its own size, draws
// nothing past that size: drawn in a wider label, no ink lies beyond it.
void TestToolkit::captionShowsWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("shortcut before a kerned pair") << u"&Téléphone"_s;
    QTest::newRow("shortcut inside") << u"Téléco&pieur"_s;
    QTest::newRow("shortcut on a capital") << u"&Date création Site."_s;
    QTest::newRow("without a shortcut") << u"Téléphone"_s;
}

void TestToolkit::captionShowsWhole()
{
    QFETCH(QString, text);
    QWidget holder;
    QLabel *caption = ui::Caption(text, &holder);
    // Given a buddy, as a form's caption has, so its ampersand is handled as a shortcut marker.
    caption->setBuddy(new QLineEdit(&holder));
    const QSize own = caption->sizeHint();
    // 40 pixels wider than its own size, so any ink drawn past sizeHint's width lands in the extra
    // strip.
    caption->resize(own.width() + 40, own.height());
    const QImage drawn = caption->grab().toImage();
    // The top-right pixel lies in that strip and gives the background colour; every pixel from the
    // own width on must match it.
    const QRgb background = drawn.pixel(drawn.width() - 1, 0);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = own.width(); x < drawn.width(); ++x)
            QVERIFY2(drawn.pixel(x, y) == background,
                     qPrintable(u"ink at %1 past the caption's width %2"_s.arg(x).arg(own.width())));
}

VARNELIS_UI_TEST_MAIN(TestToolkit)
#include "test_toolkit.moc"
