// libFuzzer entry for what a read-out takes from outside (built only with
// clang; see CMakeLists.txt). The first byte chooses: even, the rest is a
// reply, parsed and compared with a plain reading of the rules; odd, the
// rest is a log file, read as lines (rich text or plain), which must stay
// within its bounds, and a plain file's lines must save and read back the
// same.

#include "readout_oracle.h"
#include "transfer/read/readout_text.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    static GuardedBuffer buffer;
    if (size < 1 || size > buffer.capacity())
        return 0;
    const QByteArrayView input = buffer.place(reinterpret_cast<const char *>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        if (!ReadoutParseAgrees(input))
            std::abort();
        return 0;
    }
    if (IsRichText(input)) {
        // Every character shown comes from at least one byte of the file.
        if (RichTextPlainText(input).size() > input.size())
            std::abort();
        ReadoutLogLines(input);
        return 0;
    }
    const QStringList lines = ReadoutLogLines(input);
    if (ReadoutLogLines(ReadoutLogBytes(lines)) != lines)
        std::abort();
    return 0;
}
