// The site password asked before a framed session opens.

#include "link/forms/password_dlg_distant.h"
#include "link/link_frame.h"
#include "support/gui_test_main.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Ways the driver closes the dialog: Return in the password entry, the Cancel button, or Escape on
// the dialog.
enum class Close { Ok, Cancel, Escape };

// Answers the password dialog from inside its modal loop: types `typed` and
// closes it the way asked. Counts the dialogs it met.
class PasswordDriver {
public:
    // AskSitePassword blocks in the dialog's modal loop, so a 10 ms timer polls for the active
    // modal widget and answers from inside that loop.
    PasswordDriver(const QString &typed, Close close)
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this, typed, close] {
            auto *dialog = qobject_cast<TPasswordDlg_distant *>(QApplication::activeModalWidget());
            // Remembering the dialog already answered keeps it from being counted or typed into
            // twice if it is still active at the next tick.
            if (!dialog || dialog == answered_ || !dialog->isVisible())
                return;
            answered_ = dialog;
            ++shown;
            // True only if the dialog met carried the expected French captions, a default OK
            // button and a masked entry, and was the one the global PasswordDlg_distant pointed to
            // while it was open.
            captionsSeen =
                dialog->windowTitle() == QStringLiteral("Mot de passe") &&
                dialog->OKBtn->text() == QStringLiteral("&OUI") && dialog->OKBtn->isDefault() &&
                dialog->CancelBtn->text() == QStringLiteral("&Annuler") &&
                dialog->Password->echoMode() == QLineEdit::Password &&
                dialog->findChild<QLabel *>()->text() == QStringLiteral("Veuillez saisir le mot de passe :") &&
                PasswordDlg_distant == dialog;
            dialog->Password->setText(typed);
            switch (close) {
            case Close::Ok:
                QTest::keyClick(dialog->Password, Qt::Key_Return);
                break;
            case Close::Cancel:
                dialog->CancelBtn->click();
                break;
            case Close::Escape:
                QTest::keyClick(dialog, Qt::Key_Escape);
                break;
            }
        });
        timer_.start();
    }

    int shown = 0;
    bool captionsSeen = false;

private:
    QTimer timer_;
    // Used only for comparison by address, never dereferenced.
    QObject *answered_ = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(Close)

class TestPasswordDlgDistant : public QObject {
    Q_OBJECT

private slots:
    void askSitePassword_data();
    void askSitePassword();
    void remoteCallAsksOnModemAddress();
};

// No dialog appears when the site has no password or when the address is 0x9E, the modem session.
// The comparison is case-sensitive and handles accents. Cancel and Escape refuse even the right
// password.
void TestPasswordDlgDistant::askSitePassword_data()
{
    QTest::addColumn<QString>("sitePassword");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Close>("close");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("no site password") << QString() << 0x10 << QString() << Close::Ok << true << 0;
    QTest::newRow("modem session") << QStringLiteral("Secret1") << 0x9E << QString() << Close::Ok << true << 0;
    QTest::newRow("right password") << QStringLiteral("Secret1") << 0x10 << QStringLiteral("Secret1") << Close::Ok
                                    << true << 1;
    QTest::newRow("letter case differs") << QStringLiteral("Secret1") << 0x10 << QStringLiteral("SECRET1") << Close::Ok
                                         << false << 1;
    QTest::newRow("wrong password") << QStringLiteral("Secret1") << 0x10 << QStringLiteral("Secret") << Close::Ok
                                    << false << 1;
    QTest::newRow("right password, cancelled")
        << QStringLiteral("Secret1") << 0x10 << QStringLiteral("Secret1") << Close::Cancel << false << 1;
    QTest::newRow("right password, escape")
        << QStringLiteral("Secret1") << 0x10 << QStringLiteral("Secret1") << Close::Escape << false << 1;
    QTest::newRow("accented password") << QStringLiteral("Clé") << 0x10 << QStringLiteral("Clé") << Close::Ok << true
                                       << 1;
}

void TestPasswordDlgDistant::askSitePassword()
{
    QFETCH(QString, sitePassword);
    QFETCH(int, address);
    QFETCH(QString, typed);
    QFETCH(Close, close);
    QFETCH(bool, goesOn);
    QFETCH(int, dialogs);
    PasswordDriver driver(typed, close);
    // The int column is narrowed to quint8; 0x10 and 0x9E both fit.
    QCOMPARE(AskSitePassword(sitePassword, quint8(address)), goesOn);
    QCOMPARE(driver.shown, dialogs);
    if (dialogs)
        QVERIFY(driver.captionsSeen);
    // The global dialog pointer is back to null after each call, whether or not a dialog was
    // shown.
    QCOMPARE(PasswordDlg_distant, nullptr);
}

// The remote call form asks whenever the site has a password, although its
// frames go to the modem address.
void TestPasswordDlgDistant::remoteCallAsksOnModemAddress()
{
    PasswordDriver driver(QStringLiteral("wrong"), Close::Ok);
    // A wrong password refuses after one dialog. An empty site password is accepted without
    // asking, so the count stays at 1.
    QVERIFY(!ConfirmSitePassword(QStringLiteral("Secret1")));
    QCOMPARE(driver.shown, 1);
    QVERIFY(ConfirmSitePassword(QString()));
    QCOMPARE(driver.shown, 1);
}

VARNELIS_UI_TEST_MAIN(TestPasswordDlgDistant)
#include "test_password_dlg_distant.moc"
