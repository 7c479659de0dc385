/*
 * Tests the user password kept in QSettings and the two dialogs that check and change it.
 * initTestCase redirects user-scope native settings into a temporary folder, and init deletes the
 * settings file so that each test starts with no password stored. An absent or empty value means
 * no protection. A new password is stored as a salted "$pbkdf2-sha256$" digest in owner-only
 * files. The older complemented form is accepted once and then rewritten as a digest. TPasswordDlg
 * and TPassword_Confirme are driven by key clicks: the fields upper-case and mask what is typed,
 * hold eight characters, and step from the current password to the new one, then its confirmation,
 * then OK.
 */
#include "app/password_confirme.h"
#include "app/password_dlg.h"
#include "app/user_password.h"
#include "support/file_helpers.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The slash places the entry in a "Paramétrage" group of the settings.
const QString passwordKey = QStringLiteral("Paramétrage/Identifiant");

// Builds a new object on the settings store that initTestCase redirected.
QSettings Settings()
{
    return QSettings(QStringLiteral("QUILOR"), QStringLiteral("VARNELIS"));
}

QString StoredValue()
{
    return Settings().value(passwordKey).toString();
}

// Writes the value as given, without going through StoreUserPassword, to set up an older form or
// an empty value.
void StoreRaw(const QString &value)
{
    QSettings settings(QStringLiteral("QUILOR"), QStringLiteral("VARNELIS"));
    settings.setValue(passwordKey, value);
}

// The older form: each character complemented.
QString OlderForm(const QString &password)
{
    QString value;
    for (QChar c : password)
        value += QChar(255 - c.unicode());
    return value;
}

// Waits until the window is active, so that the key clicks that follow reach its fields.
void ShowActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

} // namespace

class TestUserPassword : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void absentMeansUnlocked();
    void digestHoldsNoText();
    void olderFormAcceptedOnceAndRewritten_data();
    void olderFormAcceptedOnceAndRewritten();

    void unlockDialog_data();
    void unlockDialog();

    void changeStartsAtNewPasswordWhenNoneIsStored();
    void changeRefusesWrongCurrentPassword();
    void confirmationRule();
    void changeToEmptyRemovesProtection();
    void fieldsHoldEightCharacters();

private:
    QTemporaryDir settingsDir;
};

void TestUserPassword::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    // Points user-scope native settings at the temporary folder, so the tests never touch the real
    // user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
}

void TestUserPassword::init()
{
    // The result is ignored: after a test that stored nothing, the file is absent.
    QFile::remove(Settings().fileName());
}

void TestUserPassword::absentMeansUnlocked()
{
    QVERIFY(!UserPasswordIsSet());
    QVERIFY(!CheckUserPassword(QString()));
    QVERIFY(!CheckUserPassword(QStringLiteral("A")));
    QVERIFY2(!QFile::exists(Settings().fileName()), "reading must not create the settings");

    // An empty stored value also counts as no password.
    StoreRaw(QString());
    QVERIFY(!UserPasswordIsSet());
}

void TestUserPassword::digestHoldsNoText()
{
    // Stored where nothing exists yet: the folder and the file are made
    // owner-only, the folder before the file.
    QDir(QFileInfo(Settings().fileName()).absolutePath()).removeRecursively();
    // Storing a password where nothing exists creates the folder and the file.
    StoreUserPassword(QStringLiteral("SECRET1"));
    QCOMPARE(modeOf(QFileInfo(Settings().fileName()).absolutePath()), 0700);
    QCOMPARE(modeOf(Settings().fileName()), 0600);
    const QString first = StoredValue();
    StoreUserPassword(QStringLiteral("SECRET1"));
    const QString second = StoredValue();

    QVERIFY(UserPasswordIsSet());
    QVERIFY(first.startsWith(QStringLiteral("$pbkdf2-sha256$")));
    // The same password hashed twice gives two different values.
    QVERIFY2(first != second, "each digest takes a new salt");
    for (const QString &value : {first, second}) {
        QVERIFY(!value.contains(QStringLiteral("SECRET1"), Qt::CaseInsensitive));
        // Neither the plain text nor its complemented form appears in the value.
        QVERIFY(!value.contains(OlderForm(QStringLiteral("SECRET1"))));
    }
    QFile file(Settings().fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("SECRET1"));
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFileInfo(file).permissions() & others, QFileDevice::Permissions());

    QVERIFY(CheckUserPassword(QStringLiteral("SECRET1")));
    // A prefix, a longer text, other letter case and the empty text are all refused, so the check
    // itself tells letter case apart.
    QVERIFY(!CheckUserPassword(QStringLiteral("SECRET")));
    QVERIFY(!CheckUserPassword(QStringLiteral("SECRET12")));
    QVERIFY(!CheckUserPassword(QStringLiteral("secret1")));
    QVERIFY(!CheckUserPassword(QString()));
}

void TestUserPassword::olderFormAcceptedOnceAndRewritten_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Each row starts again from the older form of "MOT2PASS"; only the exact text is accepted.
    QTest::newRow("same text") << "MOT2PASS" << true;
    QTest::newRow("one character differs") << "MOT2PAST" << false;
    QTest::newRow("shorter") << "MOT2PAS" << false;
    QTest::newRow("longer") << "MOT2PASSE" << false;
    QTest::newRow("case counts") << "mot2pass" << false;
    QTest::newRow("empty") << "" << false;
}

void TestUserPassword::olderFormAcceptedOnceAndRewritten()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    const QString older = OlderForm(QStringLiteral("MOT2PASS"));
    StoreRaw(older);
    QVERIFY(UserPasswordIsSet());

    QCOMPARE(CheckUserPassword(typed), accepted);
    if (accepted) {
        // Once accepted, the value is rewritten as a digest, and the same text still passes the
        // check.
        QVERIFY(StoredValue().startsWith(QStringLiteral("$pbkdf2-sha256$")));
        QVERIFY(CheckUserPassword(typed));
    } else {
        // A refused attempt leaves the older form in place.
        QCOMPARE(StoredValue(), older);
    }
}

void TestUserPassword::unlockDialog_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");

    // Rows beginning with "digest:" are stored through StoreUserPassword; the other rows are
    // stored raw.
    const QString digest = QStringLiteral("digest:ABC");
    // The typed text is upper-cased by the field, so "abc" matches "ABC"; Enter with the right
    // password gives result 1, any other outcome gives 3.
    QTest::newRow("right, Enter") << digest << "abc" << int(Qt::Key_Return) << 1;
    QTest::newRow("wrong, Enter") << digest << "abd" << int(Qt::Key_Return) << 3;
    QTest::newRow("right, Escape") << digest << "ABC" << int(Qt::Key_Escape) << 3;
    QTest::newRow("older form, small letters") << OlderForm("ABC") << "abc" << int(Qt::Key_Return) << 1;
    QTest::newRow("older form, one more") << OlderForm("ABC") << "abcd" << int(Qt::Key_Return) << 3;
}

void TestUserPassword::unlockDialog()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(int, key);
    if (stored.startsWith(QStringLiteral("digest:")))
        StoreUserPassword(stored.mid(7));
    else
        StoreRaw(stored);

    MessageRecorder recorder;
    TPasswordDlg dialog(nullptr);
    ShowActive(dialog);
    QTest::keyClicks(dialog.Password, typed);
    // The field keeps the upper-cased text and shows one asterisk for each character typed.
    QCOMPARE(dialog.Password->text(), typed.toUpper());
    QCOMPARE(dialog.Password->displayText(), QString(typed.size(), QLatin1Char('*')));
    QTest::keyClick(dialog.Password, Qt::Key(key));

    QVERIFY(!dialog.isVisible());
    QTEST(dialog.result(), "result");
    // Neither a refusal nor Escape shows a message.
    QVERIFY2(recorder.messages.isEmpty(), "a wrong password closes without a message");
}

void TestUserPassword::changeStartsAtNewPasswordWhenNoneIsStored()
{
    TPassword_Confirme dialog(nullptr);
    ShowActive(dialog);
    // With nothing stored, the current-password step is disabled and focus starts on the new
    // password.
    QVERIFY(!dialog.Password_Actuel->isEnabled());
    QVERIFY(dialog.Password_New->isEnabled());
    QTRY_VERIFY(dialog.Password_New->hasFocus());
    QVERIFY(!dialog.Password_Confirme->isEnabled());
    QVERIFY(!dialog.OKBtn->isEnabled());
}

void TestUserPassword::changeRefusesWrongCurrentPassword()
{
    StoreUserPassword(QStringLiteral("OLD"));
    MessageRecorder recorder;
    TPassword_Confirme dialog(nullptr);
    ShowActive(dialog);
    QVERIFY(dialog.Password_Actuel->isEnabled());
    QVERIFY(!dialog.Password_New->isEnabled());

    QTest::keyClicks(dialog.Password_Actuel, QStringLiteral("olx"));
    QTest::keyClick(dialog.Password_Actuel, Qt::Key_Return);
    // A wrong current password gives one message and one beep, and the dialog stays on the
    // current-password step.
    QCOMPARE(recorder.texts(), QStringList{"Mot de passe incorrect"});
    QCOMPARE(recorder.beeps, 1);
    QVERIFY(!dialog.Password_New->isEnabled());

    dialog.Password_Actuel->clear();
    // "old" is upper-cased to "OLD", which matches the stored password.
    QTest::keyClicks(dialog.Password_Actuel, QStringLiteral("old"));
    QTest::keyClick(dialog.Password_Actuel, Qt::Key_Return);
    QVERIFY(dialog.Password_New->isEnabled());
    QTRY_VERIFY(dialog.Password_New->hasFocus());
    QVERIFY(dialog.isVisible());
}

void TestUserPassword::confirmationRule()
{
    MessageRecorder recorder;
    TPassword_Confirme dialog(nullptr);
    ShowActive(dialog);

    QTest::keyClicks(dialog.Password_New, QStringLiteral("new1"));
    QTest::keyClick(dialog.Password_New, Qt::Key_Return);
    QVERIFY(dialog.Password_Confirme->isEnabled());
    QTest::keyClicks(dialog.Password_Confirme, QStringLiteral("new2"));
    QTest::keyClick(dialog.Password_Confirme, Qt::Key_Return);
    QCOMPARE(recorder.texts(), QStringList{"Confirmation incorrecte"});
    QVERIFY(!dialog.OKBtn->isEnabled());

    dialog.Password_Confirme->clear();
    QTest::keyClicks(dialog.Password_Confirme, QStringLiteral("new1"));
    QTest::keyClick(dialog.Password_Confirme, Qt::Key_Return);
    QVERIFY(dialog.OKBtn->isEnabled());

    // Changing the new password after its confirmation disables OK, even
    // before Enter is pressed in it again.
    QTest::keyClick(dialog.Password_New, Qt::Key_X);
    // The new password is now "NEW1X", which no longer matches "NEW1", so OK is disabled at once.
    QVERIFY(!dialog.OKBtn->isEnabled());
    QTest::keyClick(dialog.Password_New, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QTest::keyClick(dialog.Password_Confirme, Qt::Key_Return);
    // Return in the confirmation field while it still holds "NEW1" leaves OK disabled.
    QVERIFY(!dialog.OKBtn->isEnabled());
    QTest::keyClick(dialog.Password_Confirme, Qt::Key_X);
    QTest::keyClick(dialog.Password_Confirme, Qt::Key_Return);
    // The confirmation becomes "NEW1X" and matches, so OK is enabled again.
    QVERIFY(dialog.OKBtn->isEnabled());

    // Enter in a field never presses OK.
    QTest::keyClick(dialog.Password_New, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    // Nothing is stored until OK is pressed.
    QVERIFY(!UserPasswordIsSet());

    QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), 1);
    // The stored password is the final, upper-cased "NEW1X".
    QVERIFY(CheckUserPassword(QStringLiteral("NEW1X")));
}

void TestUserPassword::changeToEmptyRemovesProtection()
{
    // Starts from the older form of "OLD", so the current-password check also accepts that form
    // here.
    StoreRaw(OlderForm(QStringLiteral("OLD")));
    TPassword_Confirme dialog(nullptr);
    ShowActive(dialog);
    QTest::keyClicks(dialog.Password_Actuel, QStringLiteral("OLD"));
    QTest::keyClick(dialog.Password_Actuel, Qt::Key_Return);
    QTest::keyClick(dialog.Password_New, Qt::Key_Return);
    QTest::keyClick(dialog.Password_Confirme, Qt::Key_Return);
    // An empty new password and an empty confirmation match, which enables OK.
    QVERIFY(dialog.OKBtn->isEnabled());
    QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!UserPasswordIsSet());
}

void TestUserPassword::fieldsHoldEightCharacters()
{
    TPassword_Confirme dialog(nullptr);
    ShowActive(dialog);
    QTest::keyClicks(dialog.Password_New, QStringLiteral("abcdefghi"));
    // The ninth character is dropped and the remaining eight are upper-cased.
    QCOMPARE(dialog.Password_New->text(), QStringLiteral("ABCDEFGH"));
}

VARNELIS_UI_TEST_MAIN(TestUserPassword)
#include "test_user_password.moc"
