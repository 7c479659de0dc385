#pragma once

// The two-line display of a central's keypad as the emulation shows it, and
// the display records of the central's keypad replies that drive it.
//
// The display holds 40 characters a line; cursor positions 0-39 write line
// 1 and 40-79 line 2. A keypad shows the first 16 characters of each line,
// and so does the emulation. One line at a time may blink: it then shows its
// blink text and its normal text in turn, one each blink tick.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// The keypad's characters as the user reads them. The display text comes
// as single bytes of the keypad's character set; the installer's program
// has always shown them through the PC's OEM code page, which on the French
// systems it runs on is code page 850 (Latin-1 letters with accents, box
// drawing, the same lower half as ASCII). The bytes below 0x20 and 0x7F
// show as that code page's glyphs (smileys, arrows, a house), as the OEM
// display font draws them, so that no byte is lost or turned into a
// control character on the screen.
QString DecodeKeypadText(QByteArrayView bytes);

class KeypadDisplay {
public:
    static constexpr int LineLength = 40;
    static constexpr int Lines = 2;
    static constexpr int CursorEnd = Lines * LineLength; // one past the last cell
    static constexpr int VisibleLength = 16;
    static constexpr int BlinkTextLength = 16;

    KeypadDisplay();

    // Every cell blank, the cursor home, no blinking.
    void clear();
    // Writes at the cursor, which advances; from the end of line 2 on, the
    // characters are dropped and the cursor stays.
    void write(QByteArrayView text);
    void cursorLeft();
    void cursorRight();
    // Any value is taken; from 80 up nothing written shows.
    void setCursor(int position);
    // One control byte of a 'C' record: an HD44780 display instruction
    // offset by 0x10.
    void control(quint8 byte);

    // The line (0 or 1) starts blinking with the first 16 characters of
    // `text` as its other face; the other line stops blinking.
    void blinkLine(int line, QByteArrayView text);
    void stopBlink();
    // The blink timer's tick: the blinking line turns to its other face.
    void blinkTick();

    int cursor() const { return m_cursor; }
    bool blinking() const { return m_blinking; }
    // The line that blinks, or would when blinking is started (BlinkOffset / 40).
    int blinkingLine() const { return m_blinkLine; }
    // The 40 characters of a line.
    QByteArray line(int line) const { return m_lines[line]; }
    QByteArray blinkText(int line) const { return m_blinkTexts[line]; }
    // The 16 characters a line shows now, its blink text when it is
    // blinking and its blink face is up.
    QByteArray shown(int line) const;
    QString shownText(int line) const { return DecodeKeypadText(shown(line)); }

private:
    std::array<QByteArray, Lines> m_lines;
    std::array<QByteArray, Lines> m_blinkTexts;
    int m_cursor = 0;
    bool m_blinking = false;
    int m_blinkLine = 0;
    int m_blinkPhase = 0;       // the face the next tick shows: 1 the blink text
    bool m_blinkFaceUp = false; // the blinking line shows its blink text
};

// What the records of one reply did.
struct KeypadRecords {
    int applied = 0;
    int refused = 0; // records whose text passed MaxRecordText
};

// A display record's text is at most this long; a longer one is refused
// whole rather than written over the display.
inline constexpr int MaxRecordText = 19;

// Applies the display records of a keypad reply (the received frame from
// its first byte), in order: each is 0x0A, a letter and its text up to the
// next 0x0A, 0x03 or 0x00. Nothing past the frame's first 0x03 or 0x00, nor
// past the bytes received, is read.
//   'A' text (blinking stops)   'C' control bytes   'D' blinking stops
//   'H' line 1 blinks   'L' line 2 blinks   'I' clear
//   'B', 'E' and any other letter: skipped.
KeypadRecords ApplyKeypadRecords(QByteArrayView reply, KeypadDisplay &display);
