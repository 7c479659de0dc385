// The keypad emulation's rules without a link: which PC key is which keypad
// key, the ring of waiting keys, and the pause between polls from the
// central's module answer.
#include "supervision/keypad_poll.h"

#include <QTest>

class TestKeypadPoll : public QObject {
    Q_OBJECT
private slots:
    void keyMapping_data();
    void keyMapping();
    void keyRing_data();
    void keyRing();
    void ringWrapsRound();
    void pollDelay_data();
    void pollDelay();
};

void TestKeypadPoll::keyMapping_data()
{
    // The key column is a plain int, so a Qt::Key value or a sum such as Qt::Key_0 + digit fits it
    // directly.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected"); // empty: no keypad key

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    // Each digit is checked twice, bare and with Qt::KeypadModifier, and both must give the same
    // keypad digit; Qt::Key_0 to Qt::Key_9 are consecutive, so Key_0 + digit names each one.
    for (int digit = 0; digit <= 9; ++digit) {
        const QString name = QString::number(digit);
        QTest::addRow("main keyboard %d", digit) << int(Qt::Key_0) + digit << none << name;
        QTest::addRow("numeric pad %d", digit) << int(Qt::Key_0) + digit << pad << name;
    }
    // Shift leaves the digit as it is, so a layout that needs Shift to type digits still sends 7.
    QTest::newRow("digit with Shift (French keyboard)") << int(Qt::Key_7) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                                        << "7";
    QTest::newRow("'*'") << int(Qt::Key_Asterisk) << none << "*";
    QTest::newRow("numeric pad '*'") << int(Qt::Key_Asterisk) << pad << "*";
    // Qt::Key_mu with Shift gives '*', alongside the plain and numeric-pad asterisks above.
    QTest::newRow("French '*' key with Shift") << int(Qt::Key_mu) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                               << "*";
    QTest::newRow("'#'") << int(Qt::Key_NumberSign) << none << "#";
    // '#' comes from its own key, from 3 with Alt or AltGr (GroupSwitchModifier), and from the
    // numeric pad's point or comma; Alt with 4 keeps 4.
    QTest::newRow("Alt+3") << int(Qt::Key_3) << Qt::KeyboardModifiers(Qt::AltModifier) << "#";
    QTest::newRow("AltGr+3") << int(Qt::Key_3) << Qt::KeyboardModifiers(Qt::GroupSwitchModifier) << "#";
    QTest::newRow("Alt+4 stays 4") << int(Qt::Key_4) << Qt::KeyboardModifiers(Qt::AltModifier) << "4";
    QTest::newRow("numeric pad point") << int(Qt::Key_Period) << pad << "#";
    QTest::newRow("numeric pad comma") << int(Qt::Key_Comma) << pad << "#";
    // The point gives '#' only with the keypad modifier; on the main keyboard it gives no key,
    // like '+', Delete, letters and Enter.
    QTest::newRow("main keyboard point") << int(Qt::Key_Period) << none << "";
    QTest::newRow("numeric pad '+'") << int(Qt::Key_Plus) << pad << "";
    QTest::newRow("numeric pad Delete (NumLock off)") << int(Qt::Key_Delete) << pad << "";
    QTest::newRow("letter") << int(Qt::Key_A) << none << "";
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << "";
}

void TestKeypadPoll::keyMapping()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);
    // KeypadKeyFor returns an empty optional for a key with no keypad counterpart; that becomes an
    // empty string so it compares with the empty expected value.
    const std::optional<char> mapped = KeypadKeyFor(key, modifiers);
    QCOMPARE(mapped ? QString(QLatin1Char(*mapped)) : QString(), expected);
}

// Keys pushed into an empty ring: the ones it takes come out in order; a
// key pushed while fifteen wait is refused and the fifteen stay.
void TestKeypadPoll::keyRing_data()
{
    QTest::addColumn<QByteArray>("pushed");
    QTest::addColumn<QByteArray>("taken");
    QTest::newRow("none") << QByteArray() << QByteArray();
    QTest::newRow("one") << QByteArray("5") << QByteArray("5");
    // Fifteen is the ring's capacity: "012" after the first twelve keys makes fifteen, and every
    // later push is refused without displacing a waiting key.
    QTest::newRow("fifteen, all kept") << QByteArray("0123456789*#012") << QByteArray("0123456789*#012");
    QTest::newRow("sixteen, the last refused") << QByteArray("0123456789*#0123") << QByteArray("0123456789*#012");
    QTest::newRow("twenty, five refused") << QByteArray("0123456789*#01234567") << QByteArray("0123456789*#012");
}

void TestKeypadPoll::keyRing()
{
    QFETCH(QByteArray, pushed);
    QFETCH(QByteArray, taken);
    KeyRing ring;
    int refused = 0;
    for (char key : pushed)
        refused += ring.push(key) ? 0 : 1;
    // push returns false for each refused key, so the refused count must equal pushed minus taken:
    // 20 − 15 = 5 in the last row.
    QCOMPARE(refused, int(pushed.size() - taken.size()));
    QCOMPARE(ring.count(), int(taken.size()));
    QByteArray out;
    // take yields an empty optional once the ring is drained, which ends the loop; the ring must
    // then report itself empty.
    while (const std::optional<char> key = ring.take())
        out += *key;
    QCOMPARE(out, taken);
    QVERIFY(ring.isEmpty());
}

// The ring's places are reused: after many keys have gone through, it
// still holds fifteen, in order.
void TestKeypadPoll::ringWrapsRound()
{
    KeyRing ring;
    // Seven rounds of ten pushes and ten takes pass seventy keys through fifteen places, going
    // round them more than four times before the final fill.
    for (int round = 0; round < 7; ++round) {
        for (int n = 0; n < 10; ++n)
            QVERIFY(ring.push(char('0' + n)));
        for (int n = 0; n < 10; ++n)
            QCOMPARE(ring.take(), std::optional<char>(char('0' + n)));
    }
    // These fifteen keys are in a different order from the digits pushed before, so a place still
    // holding an earlier key would show in the comparison.
    const QByteArray keys = "987654321*#0123";
    for (char key : keys)
        QVERIFY(ring.push(key));
    // Even after the wraps, a sixteenth push is refused and the fifteen waiting keys come out
    // unchanged.
    QVERIFY(!ring.push('4'));
    QByteArray out;
    while (const std::optional<char> key = ring.take())
        out += *key;
    QCOMPARE(out, keys);
}

void TestKeypadPoll::pollDelay_data()
{
    QTest::addColumn<QByteArray>("modules");
    QTest::addColumn<int>("delay");
    // One byte per bus position: 0x10 marks no module and 0x11 one module, so an answer with every
    // module absent gives the base delay of 240.
    QTest::newRow("no module") << QByteArray(35, '\x10') << 240;
    // The rows fit 240 plus 180 for each whole six modules: 5 stays at 240, 6 gives 420, 12 gives
    // 600, and 35 gives 240 + 5 × 180 = 1140.
    QTest::newRow("35 modules: 35 / 6 = 5") << QByteArray(35, '\x11') << 1140;
    QTest::newRow("5 modules") << QByteArray(5, '\x11') + QByteArray(30, '\x10') << 240;
    QTest::newRow("6 modules") << QByteArray(6, '\x11') + QByteArray(29, '\x10') << 420;
    QTest::newRow("12 modules") << QByteArray(12, '\x11') + QByteArray(23, '\x10') << 600;
    // Only the first 35 bytes are read; a shorter or empty answer is read as far as it goes.
    QTest::newRow("bytes past the 35th do not count") << QByteArray(60, '\x11') << 1140;
    QTest::newRow("short answer: the bytes given") << QByteArray(6, '\x11') << 420;
    QTest::newRow("empty answer") << QByteArray() << 240;
    // In these rows the result stays between 240 and 1140 whatever the bytes, and a single 0xFF
    // among absent modules already reaches 1140, so the delay is not a plain count of 0x11 bytes.
    QTest::newRow("0xFF bytes: bounded") << QByteArray(35, '\xFF') << 1140;
    QTest::newRow("bytes under 0x10: bounded") << QByteArray(35, '\x01') << 240;
    QTest::newRow("a large byte among absent modules") << QByteArray(1, '\xFF') + QByteArray(34, '\x10') << 1140;
}

void TestKeypadPoll::pollDelay()
{
    QFETCH(QByteArray, modules);
    QFETCH(int, delay);
    QCOMPARE(KeypadPollDelay(modules), delay);
}

QTEST_GUILESS_MAIN(TestKeypadPoll)
#include "test_keypad_poll.moc"
