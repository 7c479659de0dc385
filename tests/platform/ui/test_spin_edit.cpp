#include "support/form_driver.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "platform/ui/spin_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Replaces the text as the user does: select it all, erase it, type.
void Type(ui::SpinEdit &spin, const QString &text)
{
    QTest::keyClick(&spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&spin, Qt::Key_Backspace);
    QTest::keyClicks(&spin, text);
}

void LeaveFocus(ui::SpinEdit &spin)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&spin, &out);
}

// The ways the installer steps a spin box: its arrows clicked, the keys, a
// notch of the wheel.
enum class Step { UpArrow, DownArrow, UpKey, DownKey, PageUpKey, PageDownKey, WheelUp, WheelDown };

// Where the style draws one of the box's arrows.
QPoint ArrowCentre(ui::SpinEdit &spin, QStyle::SubControl arrow)
{
    QStyleOptionSpinBox option;
    option.initFrom(&spin);
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                         QStyle::SC_SpinBoxDown;
    option.buttonSymbols = spin.buttonSymbols();
    option.frame = spin.hasFrame();
    return spin.style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, &spin).center();
}

void Wheel(ui::SpinEdit &spin, int notches)
{
    const QPointF inside(spin.width() / 2.0, spin.height() / 2.0);
    QWheelEvent wheel(inside, spin.mapToGlobal(inside), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&spin, &wheel);
}

void Take(ui::SpinEdit &spin, Step step)
{
    switch (step) {
    case Step::UpArrow:
        QTest::mouseClick(&spin, Qt::LeftButton, {}, ArrowCentre(spin, QStyle::SC_SpinBoxUp));
        break;
    case Step::DownArrow:
        QTest::mouseClick(&spin, Qt::LeftButton, {}, ArrowCentre(spin, QStyle::SC_SpinBoxDown));
        break;
    case Step::UpKey:
        QTest::keyClick(&spin, Qt::Key_Up);
        break;
    case Step::DownKey:
        QTest::keyClick(&spin, Qt::Key_Down);
        break;
    case Step::PageUpKey:
        QTest::keyClick(&spin, Qt::Key_PageUp);
        break;
    case Step::PageDownKey:
        QTest::keyClick(&spin, Qt::Key_PageDown);
        break;
    case Step::WheelUp:
        Wheel(spin, 1);
        break;
    case Step::WheelDown:
        Wheel(spin, -1);
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Step)

class TestSpinEdit : public QObject {
    Q_OBJECT
private slots:
    // What the user types is brought into the range when the focus leaves.
    void clampedWhenFocusLeaves_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("inside") << "600"
                                << "600";
        QTest::newRow("max") << "3600"
                             << "3600";
        QTest::newRow("above max") << "3601"
                                   << "3600";
        QTest::newRow("min") << "1"
                             << "1";
        QTest::newRow("below min") << "0"
                                   << "1";
        QTest::newRow("negative") << "-5"
                                  << "1";
        QTest::newRow("not a number") << "12a"
                                      << "1";
        QTest::newRow("empty") << ""
                               << "1";
    }

    void clampedWhenFocusLeaves()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        ui::SpinEdit spin;
        spin.setMinimum(1);
        spin.setMaximum(3600);
        spin.setText(QStringLiteral("600"));
        Type(spin, typed);
        QCOMPARE(spin.text(), typed); // free text until the focus leaves
        LeaveFocus(spin);
        QCOMPARE(spin.text(), kept);
        QCOMPARE(spin.committedText(), kept);
    }

    // A value the program put there (one read from a central) stays as it
    // is when the focus passes through: only what the user enters is
    // brought into the range.
    void storedValueKeptWhenFocusLeaves_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("below min") << "-7";
        QTest::newRow("above max") << "61";
        QTest::newRow("not a number") << "x";
        QTest::newRow("empty") << "";
    }

    void storedValueKeptWhenFocusLeaves()
    {
        QFETCH(QString, stored);
        ui::SpinEdit spin;
        spin.setMinimum(0);
        spin.setMaximum(60);
        spin.setText(stored);
        LeaveFocus(spin);
        QCOMPARE(spin.text(), stored);
        QVERIFY(!spin.entered());
        QCOMPARE(spin.committedText(), stored);
    }

    // Every way the installer steps, from values below, at, inside and
    // above the range 1..8 and from a text that is no number: a step never
    // moves the value against its direction, and a step that goes nowhere
    // leaves a kept value as stored. A step is the installer's value: it is
    // stored as stepped.
    void stepsNeverGoAgainstTheirDirection_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stepped");
        struct From {
            const char *text;
            const char *up;     // by an arrow, an arrow key, the wheel
            const char *down;
            const char *pageUp; // by a page key
            const char *pageDown;
        };
        const From froms[] = {
            {"-3", "1", "-3", "1", "-3"}, {"0", "1", "0", "1", "0"},  {"1", "2", "1", "8", "1"},
            {"4", "5", "3", "8", "1"},    {"8", "8", "7", "8", "1"},  {"9", "9", "8", "9", "8"},
            {"12", "12", "8", "12", "8"}, {"x", "2", "x", "8", "x"},
        };
        const std::pair<Step, const char *> steps[] = {
            {Step::UpArrow, "up arrow"},       {Step::DownArrow, "down arrow"},
            {Step::UpKey, "Up key"},           {Step::DownKey, "Down key"},
            {Step::PageUpKey, "PageUp key"},   {Step::PageDownKey, "PageDown key"},
            {Step::WheelUp, "wheel up"},       {Step::WheelDown, "wheel down"},
        };
        for (const From &from : froms) {
            for (const auto &[step, name] : steps) {
                const char *stepped = nullptr;
                switch (step) {
                case Step::UpArrow:
                case Step::UpKey:
                case Step::WheelUp:
                    stepped = from.up;
                    break;
                case Step::DownArrow:
                case Step::DownKey:
                case Step::WheelDown:
                    stepped = from.down;
                    break;
                case Step::PageUpKey:
                    stepped = from.pageUp;
                    break;
                case Step::PageDownKey:
                    stepped = from.pageDown;
                    break;
                }
                QTest::addRow("%s, %s", from.text, name) << step << from.text << stepped;
            }
        }
    }

    void stepsNeverGoAgainstTheirDirection()
    {
        QFETCH(Step, step);
        QFETCH(QString, text);
        QFETCH(QString, stepped);
        QDialog window;
        auto *layout = new QVBoxLayout(&window);
        auto *spin = new ui::SpinEdit(&window);
        layout->addWidget(spin);
        spin->setMinimum(1);
        spin->setMaximum(8);
        spin->setText(text);
        ShowForm(window);
        spin->setFocus();
        Take(*spin, step);
        QCOMPARE(spin->text(), stepped);
        QCOMPARE(spin->entered(), stepped != text);
        QCOMPARE(spin->committedText(), stepped);
    }

    // What a form stores: a stored value as it was, shown whole, until the
    // user types over it; a typed one as the edit settles on it, never as
    // raw text.
    void storedAndCommittedValues_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed"); // nothing: not typed; a blank: erased
        QTest::addColumn<QString>("committed");
        QTest::newRow("in range") << "3"
                                  << "3"
                                  << ""
                                  << "3";
        QTest::newRow("leading zero") << "04"
                                      << "04"
                                      << ""
                                      << "04";
        QTest::newRow("above max") << "7"
                                   << "7"
                                   << ""
                                   << "7";
        QTest::newRow("below min") << "-7"
                                   << "-7"
                                   << ""
                                   << "-7";
        QTest::newRow("not a number") << "x"
                                      << "x"
                                      << ""
                                      << "x";
        QTest::newRow("typed above max") << "2"
                                         << "2"
                                         << "9999"
                                         << "4";
        QTest::newRow("typed below min") << "2"
                                         << "2"
                                         << "0"
                                         << "1";
        QTest::newRow("typed no number") << "2"
                                         << "2"
                                         << "-"
                                         << "1";
        QTest::newRow("typed over a value out of range") << "-7"
                                                         << "-7"
                                                         << "3"
                                                         << "3";
        QTest::newRow("erased by the user") << "3"
                                            << "3"
                                            << " "
                                            << "1";
    }

    void storedAndCommittedValues()
    {
        QFETCH(QString, loaded);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, committed);
        ui::SpinEdit spin;
        spin.setMinimum(1);
        spin.setMaximum(4);
        spin.setText(loaded);
        QCOMPARE(spin.text(), shown);
        if (!typed.isEmpty())
            Type(spin, typed.trimmed());
        QCOMPARE(spin.committedText(), committed);
        // A value the program puts there again is its own.
        spin.setText(loaded);
        QVERIFY(!spin.entered());
        QCOMPARE(spin.committedText(), loaded);
    }

    void enterRefused()
    {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *spin = new ui::SpinEdit(&dialog);
        auto *button = new QPushButton(QStringLiteral("&Fermer"), &dialog);
        button->setDefault(true);
        layout->addWidget(spin);
        layout->addWidget(button);
        spin->setMaximum(60);
        spin->setEnterRefused(true);
        QSignalSpy pressed(button, &QPushButton::clicked);
        MessageRecorder recorder;
        QTest::keyClick(spin, Qt::Key_Return);
        QTest::keyClick(spin, Qt::Key_Enter);
        QCOMPARE(recorder.beeps, 2);
        QCOMPARE(pressed.count(), 0);
    }

    // The spin box takes the keys in its edit's place: the key set holds
    // for what is typed there, pasted into it or set as its text is watched.
    void filteredKeys()
    {
        ui::SpinEdit spin;
        spin.setMaximum(999);
        spin.filterKeys(ui::KeySet::Digits, ui::KeyFilter::Refusal::Beep);
        QSignalSpy changed(&spin, &ui::SpinEdit::textChanged);
        MessageRecorder recorder;
        spin.setText(QString());
        QTest::keyClicks(&spin, QStringLiteral("4x-2"));
        QCOMPARE(spin.text(), QStringLiteral("42"));
        QCOMPARE(recorder.beeps, 2);
        QApplication::clipboard()->setText(QStringLiteral("1.5"));
        QTest::keyClick(&spin, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(spin.text(), QStringLiteral("4215"));
        QTest::keyClick(&spin, Qt::Key_Backspace);
        QTest::keyClick(&spin, Qt::Key_Up);
        QCOMPARE(spin.text(), QStringLiteral("422"));
        QCOMPARE(changed.last().first().toString(), QStringLiteral("422"));
    }
};

VARNELIS_UI_TEST_MAIN(TestSpinEdit)
#include "test_spin_edit.moc"
