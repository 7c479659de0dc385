// libFuzzer entry for the checks of received frames, the access reply
// parser and the remote call's reply letter (built only with clang; see
// CMakeLists.txt).

#include "reply_checks_oracle.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    static GuardedBuffer buffer;
    if (size > buffer.capacity())
        return 0;
    if (!ReplyChecksAgree(buffer.place(reinterpret_cast<const char *>(data), size)))
        std::abort();
    return 0;
}
