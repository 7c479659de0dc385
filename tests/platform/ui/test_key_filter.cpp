/*
 * Checks that a KeyFilter on a QLineEdit lets through only its key set's characters, whether
 * typed, pasted or dropped, and beeps once for each refused input. Every byte value is typed for
 * each set and the widget's result is compared with KeyAllowed, so the installed filter and the
 * plain check agree. Editing keys, dialog keys and text put in by the program pass without a beep.
 * A MessageRecorder created in each test counts the beeps.
 */
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "platform/ui/key_filter.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

using ui::KeySet;

namespace {

// The characters each set lets through, written out as the forms' rules give them.
const QString LabelCharacters =
    QStringLiteral(" !\"#%&'()*,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz{}");
// Digits has no sign; Integer adds + and -.
const QString DigitCharacters = QStringLiteral("0123456789");
const QString IntegerCharacters = QStringLiteral("+-0123456789");

// Sends one key press straight to the edit, with no release; the key defaults to Qt::Key_unknown
// so the filter must judge by the event's text alone.
void Type(QLineEdit &edit, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
          int key = Qt::Key_unknown)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&edit, &press);
}

} // namespace

class TestKeyFilter : public QObject {
    Q_OBJECT
private slots:
    void everyByteValue_data()
    {
        QTest::addColumn<KeySet>("set");
        QTest::addColumn<QString>("allowed");
        QTest::newRow("label") << KeySet::Label << LabelCharacters;
        QTest::newRow("digits") << KeySet::Digits << DigitCharacters;
        QTest::newRow("integer") << KeySet::Integer << IntegerCharacters;
    }

    // Each of the 256 byte values typed as a key, read as Windows-1252 text
    // does (all above 126 are letters and signs outside ASCII).
    void everyByteValue()
    {
        QFETCH(KeySet, set);
        QFETCH(QString, allowed);
        QLineEdit edit;
        // The filter is not kept in a variable; it acts on the edit passed to it.
        new ui::KeyFilter(set, &edit);
        for (int byte = 0; byte < 256; ++byte) {
            // Backspace, Tab and Escape are the editing and dialog keys,
            // tested below.
            if (byte == 8 || byte == 9 || byte == 27)
                continue;
            const QChar key = QChar::fromLatin1(char(byte));
            // The plain check and the installed filter must give the same answer for every byte.
            QCOMPARE(ui::KeyAllowed(set, key.unicode()), allowed.contains(key));
            // A fresh recorder and an empty edit per byte, so text and beeps reflect this one key:
            // one beep and no text when refused, no beep and exactly the key when allowed.
            MessageRecorder recorder;
            edit.clear();
            Type(edit, QString(key));
            const bool passes = allowed.contains(key);
            // The byte number in the failure text names the value that failed.
            QVERIFY2(edit.text() == (passes ? QString(key) : QString()), qPrintable(QString::number(byte)));
            QVERIFY2(recorder.beeps == (passes ? 0 : 1), qPrintable(QString::number(byte)));
        }
    }

    void editingKeysPass_data()
    {
        QTest::addColumn<KeySet>("set");
        QTest::newRow("label") << KeySet::Label;
        QTest::newRow("digits") << KeySet::Digits;
    }

    void editingKeysPass()
    {
        QFETCH(KeySet, set);
        // Backspace's code 8 counts as allowed in both sets, though everyByteValue skips it.
        QVERIFY(ui::KeyAllowed(set, 8));
        QLineEdit edit(QStringLiteral("12"));
        new ui::KeyFilter(set, &edit);
        MessageRecorder recorder;
        Type(edit, QStringLiteral("\b"), Qt::NoModifier, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("1"));
        // Ctrl+A carries control text 0x01; it must reach the edit as a shortcut, not be refused
        // as a character.
        Type(edit, QStringLiteral("\x01"), Qt::ControlModifier, Qt::Key_A); // select all
        QVERIFY(edit.hasSelectedText());
        Type(edit, QStringLiteral("\x1b"), Qt::NoModifier, Qt::Key_Escape);
        edit.setText(QStringLiteral("12"));
        edit.setCursorPosition(0);
        // Delete carrying 0x7f text still erases the character after the cursor: 12 becomes 2.
        Type(edit, QStringLiteral("\x7f"), Qt::NoModifier, Qt::Key_Delete); // as X11 sends it
        QCOMPARE(edit.text(), QStringLiteral("2"));
        QCOMPARE(recorder.beeps, 0);
    }

    void pastedAndDroppedText_data()
    {
        QTest::addColumn<KeySet>("set");
        QTest::addColumn<QString>("kept");
        // From the offered text, Label drops $, [, é, the tab, ~ and ^, keeping "ab 1{}_@"; Digits
        // keeps only 1.
        QTest::newRow("label") << KeySet::Label << QStringLiteral("ab 1{}_@");
        QTest::newRow("digits") << KeySet::Digits << QStringLiteral("1");
    }

    // Pasting lets through only what typing would, with one beep.
    void pastedAndDroppedText()
    {
        QFETCH(KeySet, set);
        QFETCH(QString, kept);
        const QString offered = QStringLiteral("a$b [é1\t~{}_@^");
        QApplication::clipboard()->setText(offered);

        QWidget window; // drops reach only widgets inside a window
        QLineEdit edit(&window);
        new ui::KeyFilter(set, &edit);
        MessageRecorder recorder;
        Type(edit, QStringLiteral("\x16"), Qt::ControlModifier, Qt::Key_V);
        QCOMPARE(edit.text(), kept);
        // Several refused characters in one paste give a single beep.
        QCOMPARE(recorder.beeps, 1);

        edit.clear();
        QMimeData mime;
        mime.setText(offered);
        // The drag is entered before the drop is delivered; the drop keeps the same characters and
        // adds the second beep, the recorder counting across both.
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &enter);
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &drop);
        QCOMPARE(edit.text(), kept);
        QCOMPARE(recorder.beeps, 2);
    }

    // A stored value is shown as it is and stays editable with allowed keys.
    void storedTextIsNotFiltered()
    {
        QLineEdit edit;
        new ui::KeyFilter(KeySet::Label, &edit);
        MessageRecorder recorder;
        // setText goes around the filter: é and $ stay even though Label refuses them when typed.
        edit.setText(QStringLiteral("Entrée $"));
        Type(edit, QStringLiteral("x"));
        QCOMPARE(edit.text(), QStringLiteral("Entrée $x"));
        QCOMPARE(recorder.beeps, 0);
    }
};

VARNELIS_UI_TEST_MAIN(TestKeyFilter)
#include "test_key_filter.moc"
