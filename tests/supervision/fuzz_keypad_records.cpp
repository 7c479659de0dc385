// libFuzzer entry for the display records of the central's keypad replies
// (built only with clang; see CMakeLists.txt). The input is one reply as
// received; its records go onto a display that already holds text, with
// blink ticks between two replies. Whatever the bytes, nothing is read past
// the input, the display keeps its two 40-character lines and shows 16 of
// each, and a refused record leaves no mark.

#include "supervision/keypad_display.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    // An exact copy, so that a read past the reply is caught.
    const std::unique_ptr<char[]> copy(new char[size ? size : 1]);
    std::memcpy(copy.get(), data, size);
    const QByteArrayView reply(copy.get(), qsizetype(size));

    KeypadDisplay display;
    display.write("ETAT NORMAL");
    for (int pass = 0; pass < 2; ++pass) {
        const KeypadDisplay before = display;
        const KeypadRecords records = ApplyKeypadRecords(reply, display);
        if (records.applied < 0 || records.refused < 0 || records.applied + records.refused > qsizetype(size) / 2)
            std::abort();
        if (records.applied == 0 &&
            (display.line(0) != before.line(0) || display.line(1) != before.line(1) ||
             display.cursor() != before.cursor() || display.blinking() != before.blinking()))
            std::abort();
        for (int line = 0; line < KeypadDisplay::Lines; ++line) {
            if (display.line(line).size() != KeypadDisplay::LineLength ||
                display.shown(line).size() != KeypadDisplay::VisibleLength ||
                display.shownText(line).size() != KeypadDisplay::VisibleLength)
                std::abort();
        }
        if (display.cursor() < 0 || display.cursor() > 0xFF)
            std::abort();
        if (display.blinkingLine() != 0 && display.blinkingLine() != 1)
            std::abort();
        display.blinkTick();
    }
    if (DecodeKeypadText(reply).size() != reply.size())
        std::abort();
    return 0;
}
