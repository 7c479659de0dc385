// An editor over several tables writes them as one save when it closes:
// killed at any step of that save (every file made, written, synced, renamed
// or removed), then recovered as the next opening of the site recovers it,
// the site holds its tables all as they were or all as the form left them.

#include "config/transmission/form_reseau.h"
#include "config/transmission/form_trans.h"
#include "platform/dbase/staged_file.h"
#include "platform/ui/db_controls.h"
#include "site/site_state.h"
#include "site/site_store.h"
#include "support/detection_site.h"
#include "support/form_driver.h"
#include "support/gui_test_main.h"
#include "support/killed_at_step.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QTabWidget>

#include <functional>
#include <limits>
#include <memory>

namespace {

using Folder = QMap<QString, QByteArray>;

// The files of the site folder; a table without the day of its save
// (header bytes 1 to 3), which a run past midnight changes.
Folder siteFiles()
{
    Folder files;
    const QDir folder(SiteDir);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = file.readAll();
        if (name.endsWith(QStringLiteral(".DBF"), Qt::CaseInsensitive) && bytes.size() > 4)
            bytes.replace(1, 3, QByteArray(3, '\0'));
        files.insert(name, bytes);
    }
    return files;
}

// Puts the files back as they were on disk, every other file gone.
void putBack(const QMap<QString, QByteArray> &dated)
{
    const QDir folder(SiteDir);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
    for (auto file = dated.cbegin(); file != dated.cend(); ++file) {
        QFile out(folder.filePath(file.key()));
        if (!out.open(QIODevice::WriteOnly) || out.write(file.value()) != file.value().size())
            qFatal("cannot put back %s", qPrintable(file.key()));
    }
}

// The files as they are on disk, save days included.
QMap<QString, QByteArray> datedFiles()
{
    QMap<QString, QByteArray> files;
    const QDir folder(SiteDir);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

// What the installer changes in the form before closing it.
using Editing = std::function<QDialog *(QWidget *owner)>;

QDialog *EditTransmitter(QWidget *owner)
{
    auto *form = new TForm_Trans(owner);
    ShowForm(*form);
    Child<QCheckBox>(*form, "DBCheckBox_AcqTel11")->click(); // DEST.DBF
    Child<QTabWidget>(*form, "TabbedNotebook_Trans")->setCurrentIndex(1);
    Child<QCheckBox>(*form, "DBCheckBox1")->click(); // GENER.DBF
    const QList<QAbstractButton *> prefix =
        Child<ui::DbRadioGroup>(*form, "DBRadioGroup_Prefixe_dist")->buttons()->buttons();
    prefix.at(prefix.at(0)->isChecked() ? 1 : 0)->click(); // GENER1.DBF
    return form;
}

QDialog *EditNetwork(QWidget *owner)
{
    auto *form = new TForm_reseau(owner);
    ShowForm(*form);
    form->ComboBox_Mode_Wifi->setCurrentIndex(form->ComboBox_Mode_Wifi->currentIndex() == 1 ? 2 : 1); // RESEAU.DBF
    Retype(form->Edit_Test_LanPort, QStringLiteral("8080"));            // DEST_IP.DBF
    form->TabbedNotebook_Reseaux_Ip->setCurrentIndex(3);
    auto *pick = form->DBGrid_Message_Ev->findChild<QComboBox *>("DEST_1_3"); // CANAL_IP.DBF
    if (!pick)
        qFatal("no channel pick");
    pick->setCurrentIndex(0);
    emit pick->activated(0);
    return form;
}

} // namespace

Q_DECLARE_METATYPE(Editing)

class TestEditorCloseKilled : public QObject {
    Q_OBJECT
private slots:
    void killedCloseLeavesAllTablesOldOrNew_data();
    void killedCloseLeavesAllTablesOldOrNew();
};

void TestEditorCloseKilled::killedCloseLeavesAllTablesOldOrNew_data()
{
    QTest::addColumn<Editing>("editing");
    QTest::addColumn<QStringList>("changed");
    QTest::newRow("Transmetteur") << Editing(EditTransmitter)
                                  << QStringList{"DEST.DBF", "GENER.DBF", "GENER1.DBF"};
    QTest::newRow("Réseaux") << Editing(EditNetwork) << QStringList{"CANAL_IP.DBF", "DEST_IP.DBF", "RESEAU.DBF"};
}

void TestEditorCloseKilled::killedCloseLeavesAllTablesOldOrNew()
{
    QFETCH(Editing, editing);
    QFETCH(QStringList, changed);
    DetectionSite site;
    const QMap<QString, QByteArray> stored = datedFiles();
    const Folder before = siteFiles();

    // The installer's session in a child of its own, its process killed at
    // step `killedAt` of the close's save; "Finished" once it has no such step.
    const auto closeKilledAt = [&](int killedAt) {
        return runInChild([&] {
            QMainWindow owner;
            owner.show();
            std::unique_ptr<QDialog> form(editing(&owner));
            const auto step = killAtStep(killedAt);
            dbase::SetFileStepObserver([step](const QString &, dbase::FileStep) { step(); });
            Child<QPushButton>(*form, "CancelBtn")->click();
            if (form->isVisible())
                throw std::runtime_error("the form stayed open");
        });
    };

    QCOMPARE(closeKilledAt(std::numeric_limits<int>::max()), ChildEnd::Finished);
    const Folder after = siteFiles();
    QStringList written;
    for (auto file = after.cbegin(); file != after.cend(); ++file) {
        if (before.value(file.key()) != file.value())
            written << file.key();
    }
    QCOMPARE(written, changed);

    int killedAt = 0;
    for (;; ++killedAt) {
        putBack(stored);
        const ChildEnd end = closeKilledAt(killedAt);
        QVERIFY(end != ChildEnd::Failed);
        SiteStore(SitesFolder()).finishInterruptedSaves(SiteCode);
        const Folder recovered = siteFiles();
        QVERIFY2(recovered == before || recovered == after,
                 qPrintable(QStringLiteral("killed at step %1: %2 of %3 tables left new")
                                .arg(killedAt)
                                .arg(std::count_if(changed.cbegin(), changed.cend(),
                                                   [&](const QString &name) {
                                                       return recovered.value(name) == after.value(name);
                                                   }))
                                .arg(changed.size())));
        if (end == ChildEnd::Finished)
            break;
    }
    // A copy and the journal kept, each made, written, synced and renamed,
    // before three tables are staged and renamed over theirs.
    QVERIFY2(killedAt >= 20, qPrintable(QString::number(killedAt)));
    qInfo("%d kill points", killedAt);
}

VARNELIS_UI_TEST_MAIN(TestEditorCloseKilled)
#include "test_editor_close_killed.moc"
