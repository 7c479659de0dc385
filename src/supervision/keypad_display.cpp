#include "supervision/keypad_display.h"

#include <algorithm>

namespace {

// Code page 850 from 0x80 to 0xFF.
constexpr char16_t UpperHalf[128] = {
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä', u'Å', //
    u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'ø', u'£', u'Ø', u'×', u'ƒ', //
    u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'®', u'¬', u'½', u'¼', u'¡', u'«', u'»', //
    u'░', u'▒', u'▓', u'│', u'┤', u'Á', u'Â', u'À', u'©', u'╣', u'║', u'╗', u'╝', u'¢', u'¥', u'┐', //
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'ã', u'Ã', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'¤', //
    u'ð', u'Ð', u'Ê', u'Ë', u'È', u'ı', u'Í', u'Î', u'Ï', u'┘', u'┌', u'█', u'▄', u'¦', u'Ì', u'▀', //
    u'Ó', u'ß', u'Ô', u'Ò', u'õ', u'Õ', u'µ', u'þ', u'Þ', u'Ú', u'Û', u'Ù', u'ý', u'Ý', u'¯', u'´', //
    u'\u00AD', u'±', u'‗', u'¾', u'¶', u'§', u'÷', u'¸', u'°', u'¨', u'·', u'¹', u'³', u'²', u'■', u'\u00A0',
};

// The glyphs the OEM font draws for the bytes 0x00 to 0x1F (0x00 blank).
constexpr char16_t ControlGlyphs[32] = {
    u' ', u'☺', u'☻', u'♥', u'♦', u'♣', u'♠', u'•', u'◘', u'○', u'◙', u'♂', u'♀', u'♪', u'♫', u'☼', //
    u'►', u'◄', u'↕', u'‼', u'¶', u'§', u'▬', u'↨', u'↑', u'↓', u'→', u'←', u'∟', u'↔', u'▲', u'▼', //
};

constexpr char16_t DeleteGlyph = u'⌂';

constexpr quint8 RecordMarker = 0x0A;
constexpr quint8 FrameEnd = 0x03;
constexpr quint8 ControlOffset = 0x10;

// HD44780 instructions of a 'C' record, after the offset is taken off.
enum DisplayInstruction : quint8 {
    ClearDisplay = 0x01,
    ReturnHome = 0x02,
    CursorShiftLeft = 0x10,
    CursorShiftRight = 0x14,
    SetAddress = 0x80,      // bit 7: the rest of the byte is the cursor position
    SecondLineStart = 0xC0, // the controller's line 2, position 0
};

QByteArray Blank(int length)
{
    return QByteArray(length, ' ');
}

} // namespace

QString DecodeKeypadText(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        const quint8 b = quint8(byte);
        if (b < 0x20)
            text += QChar(ControlGlyphs[b]);
        else if (b == 0x7F)
            text += QChar(DeleteGlyph);
        else if (b < 0x80)
            text += QLatin1Char(char(b));
        else
            text += QChar(UpperHalf[b - 0x80]);
    }
    return text;
}

KeypadDisplay::KeypadDisplay()
{
    clear();
}

void KeypadDisplay::clear()
{
    for (int n = 0; n < Lines; ++n) {
        m_lines[n] = Blank(LineLength);
        m_blinkTexts[n] = Blank(LineLength);
    }
    m_cursor = 0;
    m_blinking = false;
    m_blinkLine = 0;
    m_blinkPhase = 0;
    m_blinkFaceUp = false;
}

void KeypadDisplay::write(QByteArrayView text)
{
    for (char c : text) {
        if (m_cursor >= CursorEnd)
            continue;
        m_lines[m_cursor / LineLength][m_cursor % LineLength] = c;
        ++m_cursor;
    }
    // Writing shows both lines as they are, the blinking one too until the
    // next tick.
    m_blinkFaceUp = false;
}

void KeypadDisplay::cursorLeft()
{
    if (m_cursor > 0)
        --m_cursor;
}

void KeypadDisplay::cursorRight()
{
    if (m_cursor < CursorEnd)
        ++m_cursor;
}

void KeypadDisplay::setCursor(int position)
{
    m_cursor = position & 0xFF;
}

void KeypadDisplay::control(quint8 byte)
{
    const quint8 instruction = quint8(byte - ControlOffset);
    switch (instruction) {
    case ClearDisplay:
        clear();
        return;
    case ReturnHome:
        setCursor(0);
        return;
    case CursorShiftLeft:
        cursorLeft();
        return;
    case CursorShiftRight:
        cursorRight();
        return;
    case SecondLineStart:
        setCursor(LineLength);
        return;
    default:
        // Any other address is taken as a position in the emulation's 80
        // cells as it stands; one past them writes nothing. Entry mode,
        // display on/off and the other instructions change nothing here.
        if (instruction & SetAddress)
            setCursor(instruction - SetAddress);
        return;
    }
}

void KeypadDisplay::blinkLine(int line, QByteArrayView text)
{
    QByteArray face = text.first(std::min<qsizetype>(text.size(), BlinkTextLength)).toByteArray();
    face += Blank(LineLength - int(face.size()));
    m_blinkTexts[line] = face;
    m_blinkLine = line;
    m_blinking = true;
}

void KeypadDisplay::stopBlink()
{
    m_blinking = false;
    m_blinkLine = 0;
    m_blinkFaceUp = false;
}

void KeypadDisplay::blinkTick()
{
    m_blinkFaceUp = m_blinkPhase == 1;
    m_blinkPhase ^= 1;
}

QByteArray KeypadDisplay::shown(int line) const
{
    const QByteArray &face =
        m_blinking && m_blinkFaceUp && line == m_blinkLine ? m_blinkTexts[line] : m_lines[line];
    return face.left(VisibleLength);
}

KeypadRecords ApplyKeypadRecords(QByteArrayView reply, KeypadDisplay &display)
{
    // The frame ends at its first ETX; a NUL ends it as well, as the
    // central's replies have always been read as text.
    qsizetype end = 0;
    while (end < reply.size() && quint8(reply[end]) != FrameEnd && reply[end] != '\0')
        ++end;
    const QByteArrayView frame = reply.first(end);

    KeypadRecords result;
    qsizetype at = 0;
    while (at + 1 < frame.size()) {
        if (quint8(frame[at]) != RecordMarker) {
            ++at;
            continue;
        }
        const char letter = frame[at + 1];
        const bool known = letter == 'A' || letter == 'C' || letter == 'D' || letter == 'H' || letter == 'I' ||
                           letter == 'L';
        if (!known) {
            // 'B', 'E', a command byte, another marker: the search goes on
            // from the next byte.
            ++at;
            continue;
        }
        qsizetype textEnd = at + 2;
        while (textEnd < frame.size() && quint8(frame[textEnd]) != RecordMarker)
            ++textEnd;
        const QByteArrayView text = frame.sliced(at + 2, textEnd - at - 2);
        at = textEnd;
        if (text.size() > MaxRecordText) {
            ++result.refused;
            continue;
        }
        ++result.applied;
        switch (letter) {
        case 'A':
            display.stopBlink();
            display.write(text);
            break;
        case 'C':
            for (char byte : text)
                display.control(quint8(byte));
            break;
        case 'D':
            display.stopBlink();
            break;
        case 'H':
            display.blinkLine(0, text);
            break;
        case 'I':
            display.clear();
            break;
        case 'L':
            display.blinkLine(1, text);
            break;
        }
    }
    return result;
}
