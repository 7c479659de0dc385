// The keypad's display: the central's display records applied to it (text,
// each control byte, blinking, clear), the limits that keep a record within
// the display, and the character set the text is read in.
#include "sim/simulated_central.h"
#include "supervision/keypad_display.h"

#include <QProcess>
#include <QTest>

namespace {

// A keypad reply from keypad 0 as the central frames it: the command, the
// keypad, then the records.
QByteArray Reply(const QByteArray &records)
{
    // SimulatedCentral::frame wraps the fixed three-byte prefix and the records; the hand-built
    // frames in readsOnlyTheFrame_data start with the same bytes. Each record in the test data
    // therefore has to begin with its own '\n' marker.
    return SimulatedCentral::frame(0x06, 0x10, QByteArray("\n\xD7\x10", 3) + records);
}

// Lines come back from the display already filled out with spaces, so expected text is padded the
// same way before comparing. Example: Padded("", 38) + "AB" is a full 40-byte line whose last two
// cells hold AB.
QByteArray Padded(const QByteArray &text, int length = KeypadDisplay::LineLength)
{
    return text + QByteArray(length - text.size(), ' ');
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows that QFETCH
// reads in the slot of the same name.
class TestKeypadDisplay : public QObject {
    Q_OBJECT
private slots:
    void records_data();
    void records();
    void overlongRecordIsRefused();
    void readsOnlyTheFrame_data();
    void readsOnlyTheFrame();
    void blinking_data();
    void blinking();
    void onlySixteenCharactersShow();
    void codePage850();
    void controlBytesShowAsGlyphs();
};

void TestKeypadDisplay::records_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QByteArray>("line1");
    QTest::addColumn<QByteArray>("line2");
    QTest::addColumn<int>("cursor");

    QTest::newRow("text at home") << QByteArray("\nAHELLO") << QByteArray("HELLO") << QByteArray() << 5;
    QTest::newRow("records in order") << QByteArray("\nAAB\nACD") << QByteArray("ABCD") << QByteArray() << 4;
    QTest::newRow("'I' clears") << QByteArray("\nAXX\nI\nAYY") << QByteArray("YY") << QByteArray() << 2;
    QTest::newRow("text runs on to line 2") << QByteArray("\nC\xB6\nAABCD") << Padded("", 38) + "AB"
                                            << QByteArray("CD") << 42;
    QTest::newRow("text past position 79 dropped")
        << QByteArray("\nC\xDF\nAXYZ") << QByteArray() << Padded("", 39) + "X" << 80;
    QTest::newRow("'B', 'E' and other letters skipped")
        << QByteArray("\nBskip\nEskip\nZzz\n\nAok") << QByteArray("ok") << QByteArray() << 2;

    // Control bytes, each the display instruction + 0x10.
    QTest::newRow("0x11 clears") << QByteArray("\nAOLD\nC\x11\nANEW") << QByteArray("NEW") << QByteArray() << 3;
    // Tracing it: abc leaves the cursor at 3 and 0x24 moves it to 4. Then 0x11 blanks both lines
    // and homes the cursor, the two further 0x24 move it to 2, and X is written there, ending at
    // 3.
    QTest::newRow("0x11 mid-record, later bytes apply")
        << QByteArray("\nAabc\nC\x24\x11\x24\x24\nAX") << QByteArray("  X") << QByteArray() << 3;
    QTest::newRow("0x12 home") << QByteArray("\nAabc\nC\x12\nAX") << QByteArray("Xbc") << QByteArray() << 1;
    QTest::newRow("0x20 left") << QByteArray("\nAabc\nC\x20\nAX") << QByteArray("abX") << QByteArray() << 3;
    QTest::newRow("0x20 left stops at 0") << QByteArray("\nC\x20\x20\nAX") << QByteArray("X") << QByteArray() << 1;
    QTest::newRow("0x24 right") << QByteArray("\nAab\nC\x24\nAX") << QByteArray("ab X") << QByteArray() << 4;
    QTest::newRow("0x24 right stops at 80") << QByteArray("\nC\xDF\x24\x24\x24\nAX") << QByteArray() << QByteArray()
                                            << 80;
    // Here 0xDF sets the cursor to 79, the first 0x24 moves it to 80, and the second stays at 80.
    // 0x20 then steps back to 79, so X still reaches the last cell.
    QTest::newRow("0x24 then left from 80") << QByteArray("\nC\xDF\x24\x24\x20\nAX") << QByteArray()
                                            << Padded("", 39) + "X" << 80;
    QTest::newRow("0xD0 start of line 2") << QByteArray("\nC\xD0\nAX") << QByteArray() << QByteArray("X") << 41;
    QTest::newRow("0xD1 position 65") << QByteArray("\nC\xD1\nAX") << QByteArray() << Padded("", 25) + "X" << 66;
    QTest::newRow("0x90 position 0") << QByteArray("\nAab\nC\x90\nAX") << QByteArray("Xb") << QByteArray() << 1;
    QTest::newRow("0x95 position 5") << QByteArray("\nC\x95\nAX") << QByteArray("     X") << QByteArray() << 6;
    // These three rows show the cursor can be set well past the 80 display cells. Text written
    // there appears on neither line.
    QTest::newRow("0xFF beyond the display writes nothing")
        << QByteArray("\nC\xFF\nAX") << QByteArray() << QByteArray() << 111;
    QTest::newRow("0x0F beyond the display writes nothing")
        << QByteArray("\nC\x0F\nAX") << QByteArray() << QByteArray() << 127;
    QTest::newRow("0x01 beyond the display writes nothing")
        << QByteArray("\nC\x01\nAX") << QByteArray() << QByteArray() << 113;
    QTest::newRow("0x16 0x18 0x1C 0x1E ignored")
        << QByteArray("\nAab\nC\x16\x18\x1C\x1E\nAX") << QByteArray("abX") << QByteArray() << 3;
    QTest::newRow("other instructions ignored")
        << QByteArray("\nAab\nC\x10\x13\x30\x4F\x8F\nAX") << QByteArray("abX") << QByteArray() << 3;
}

// Every row must apply without a refused record, and both full lines and the cursor must match the
// row.
void TestKeypadDisplay::records()
{
    QFETCH(QByteArray, records);
    QFETCH(QByteArray, line1);
    QFETCH(QByteArray, line2);
    QFETCH(int, cursor);
    KeypadDisplay display;
    const KeypadRecords result = ApplyKeypadRecords(Reply(records), display);
    QCOMPARE(result.refused, 0);
    QCOMPARE(display.line(0), Padded(line1));
    QCOMPARE(display.line(1), Padded(line2));
    QCOMPARE(display.cursor(), cursor);
}

// A record is at most 19 characters; a longer one is not written at all,
// neither its first 19 characters nor past the display.
void TestKeypadDisplay::overlongRecordIsRefused()
{
    // A 19-character record is the longest accepted. The next case adds one character to it, and
    // the trailing "ok" record must still apply, showing one refusal does not stop the records
    // after it.
    KeypadDisplay display;
    const QByteArray nineteen = "0123456789ABCDEFGHI";
    KeypadRecords result = ApplyKeypadRecords(Reply("\nA" + nineteen), display);
    QCOMPARE(result.applied, 1);
    QCOMPARE(display.line(0), Padded(nineteen));

    display.clear();
    result = ApplyKeypadRecords(Reply("\nA" + nineteen + "J\nAok"), display);
    QCOMPARE(result.refused, 1);
    QCOMPARE(result.applied, 1);
    QCOMPARE(display.line(0), Padded("ok"));

    // Twenty control bytes: none applied.
    display.clear();
    // Twenty 0xD0 bytes in one control record exceed the limit. The cursor staying at 0 shows not
    // even the first byte took effect.
    result = ApplyKeypadRecords(Reply("\nC" + QByteArray(20, '\xD0')), display);
    QCOMPARE(result.refused, 1);
    QCOMPARE(display.cursor(), 0);
}

// The records end at the frame's ETX or a NUL and at the last byte
// received; what follows is not display text.
void TestKeypadDisplay::readsOnlyTheFrame_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("line1");
    QTest::addColumn<int>("applied");
    QTest::newRow("after the ETX") << Reply("\nAab") + QByteArray("\nAzz", 4) << QByteArray("ab") << 1;
    // The explicit length of 16 keeps the embedded NUL and everything after it in the array. A
    // plain literal would stop at the NUL.
    QTest::newRow("after a NUL") << QByteArray("\x01\x06\x10\x02\n\xD7\x10\nAab\0\nAcd\x03", 16) << QByteArray("ab") << 1;
    QTest::newRow("cut short: the text ends with the bytes") << QByteArray("\x01\x06\x10\x02\n\xD7\x10\nAabc")
                                                             << QByteArray("abc") << 1;
    // This frame has no prefix and ends on a bare '\n'; a marker with nothing after it counts as
    // no record, so only ab is applied.
    QTest::newRow("a marker as the last byte") << QByteArray("\x01\x06\x10\x02\nAab\n") << QByteArray("ab") << 1;
    QTest::newRow("nothing") << QByteArray() << QByteArray() << 0;
}

void TestKeypadDisplay::readsOnlyTheFrame()
{
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, line1);
    QFETCH(int, applied);
    KeypadDisplay display;
    // Only the bytes received are in view: a copy of exactly that size.
    const QByteArray exact(received.constData(), received.size());
    QCOMPARE(ApplyKeypadRecords(exact, display).applied, applied);
    QCOMPARE(display.line(0), Padded(line1));
}

// Blinking: which text each line shows after the records and a number of
// blink ticks. A blinking line shows its normal text until the second tick,
// then the two in turn; a write shows the normal text at once.
void TestKeypadDisplay::blinking_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QByteArray>("shown1");
    QTest::addColumn<QByteArray>("shown2");
    QTest::addColumn<bool>("blinking");

    const QByteArray text = "\nALIGNE UN\nC\xD0\nALIGNE DEUX";
    QTest::newRow("'H': line 1 as written at first") << text + "\nHBLINK" << 0 << QByteArray("LIGNE UN")
                                                     << QByteArray("LIGNE DEUX") << true;
    QTest::newRow("'H': first tick, normal face") << text + "\nHBLINK" << 1 << QByteArray("LIGNE UN")
                                                  << QByteArray("LIGNE DEUX") << true;
    QTest::newRow("'H': second tick, blink text")
        << text + "\nHBLINK" << 2 << QByteArray("BLINK") << QByteArray("LIGNE DEUX") << true;
    QTest::newRow("'H': third tick, normal again")
        << text + "\nHBLINK" << 3 << QByteArray("LIGNE UN") << QByteArray("LIGNE DEUX") << true;
    QTest::newRow("'L': line 2 blinks") << text + "\nLAUTRE" << 2 << QByteArray("LIGNE UN") << QByteArray("AUTRE")
                                        << true;
    // The blink text is 18 characters, but only the first 16 ever show.
    QTest::newRow("blink text cut at 16") << text + "\nL0123456789ABCDEFGH" << 2 << QByteArray("LIGNE UN")
                                          << QByteArray("0123456789ABCDEF") << true;
    QTest::newRow("'D' stops it") << text + "\nLAUTRE\nD" << 2 << QByteArray("LIGNE UN") << QByteArray("LIGNE DEUX")
                                  << false;
    // FIN overwrites the first three cells of LIGNE DEUX, giving FINNE DEUX, and the blink is gone
    // even at tick 2.
    QTest::newRow("'A' stops it, text shown") << text + "\nLAUTRE\nC\xD0\nAFIN" << 2 << QByteArray("LIGNE UN")
                                              << QByteArray("FINNE DEUX") << false;
    // Clearing blanks both lines as well as ending the blink.
    QTest::newRow("'I' stops it") << text + "\nLAUTRE\nI" << 2 << QByteArray() << QByteArray() << false;
    QTest::newRow("0x11 stops it") << text + "\nLAUTRE\nC\x11" << 2 << QByteArray() << QByteArray() << false;
    QTest::newRow("'H' after 'L' moves it") << text + "\nLAUTRE\nHPREMIER" << 2 << QByteArray("PREMIER")
                                            << QByteArray("LIGNE DEUX") << true;
}

void TestKeypadDisplay::blinking()
{
    QFETCH(QByteArray, records);
    QFETCH(int, ticks);
    QFETCH(QByteArray, shown1);
    QFETCH(QByteArray, shown2);
    QFETCH(bool, blinking);
    KeypadDisplay display;
    // Records are applied first and ticks afterwards, so the tick count is measured from the last
    // record.
    ApplyKeypadRecords(Reply(records), display);
    for (int n = 0; n < ticks; ++n)
        display.blinkTick();
    QCOMPARE(display.blinking(), blinking);
    // shown() gives the 16 visible cells, so the expectation is padded to VisibleLength rather
    // than the line length.
    QCOMPARE(display.shown(0), Padded(shown1, KeypadDisplay::VisibleLength));
    QCOMPARE(display.shown(1), Padded(shown2, KeypadDisplay::VisibleLength));
}

// Each line holds 40 characters; the keypad, and the emulation, show 16.
void TestKeypadDisplay::onlySixteenCharactersShow()
{
    KeypadDisplay display;
    ApplyKeypadRecords(Reply("\nA0123456789ABCDEFGH\nAIJ"), display);
    QCOMPARE(display.line(0), Padded("0123456789ABCDEFGHIJ"));
    QCOMPARE(display.shown(0), QByteArray("0123456789ABCDEF"));
    QCOMPARE(display.shownText(0), QStringLiteral("0123456789ABCDEF"));
}

// From 0x20 up (0x7F aside) the text reads as code page 850; Python's
// codec is the reference.
void TestKeypadDisplay::codePage850()
{
    // The test needs python3 on the PATH and fails if it does not finish within 30 seconds or
    // exits with an error.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys; sys.stdout.buffer.write(bytes(range(32, 256)).decode('cp850')"
                                 ".encode('utf-8'))")});
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
    const QString expected = QString::fromUtf8(python.readAllStandardOutput());
    QByteArray bytes;
    for (int b = 32; b < 256; ++b)
        bytes += char(b);
    const QString decoded = DecodeKeypadText(bytes);
    // Equal sizes mean each of the 224 bytes decodes to exactly one UTF-16 unit. Characters can
    // then be compared by index, with byte value n + 32.
    QCOMPARE(decoded.size(), expected.size());
    for (int n = 0; n < decoded.size(); ++n)
        if (n + 32 != 0x7F) // a glyph here, the delete control in the codec
            QVERIFY2(decoded[n] == expected[n], qPrintable(QStringLiteral("byte 0x%1").arg(n + 32, 2, 16)));

    KeypadDisplay display;
    // Per the expected string, byte 0x88 shows as ê and 0x82 as é. The 9 visible characters are
    // padded with 7 spaces to the 16 shown cells.
    ApplyKeypadRecords(Reply("\nAArr\x88t \x82t\x82"), display);
    QCOMPARE(display.shownText(0), QStringLiteral("Arrêt été       "));
}

// The bytes under 0x20 and 0x7F are drawn, never passed on as controls.
void TestKeypadDisplay::controlBytesShowAsGlyphs()
{
    const QString text = DecodeKeypadText(QByteArray("\x01\x10\x11\x18\x19\x1E\x7F", 7));
    QCOMPARE(text, QStringLiteral("☺►◄↑↓▲⌂"));
    // A NUL byte is drawn as a blank cell.
    QCOMPARE(DecodeKeypadText(QByteArray(1, '\0')), QStringLiteral(" "));
    // Each byte below 0x20 must decode to a printable character.
    for (int b = 0; b < 0x20; ++b)
        QVERIFY(DecodeKeypadText(QByteArray(1, char(b)))[0].isPrint());
}

// The runner starts without a GUI application. The .moc include below is required because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestKeypadDisplay)
#include "test_keypad_display.moc"
