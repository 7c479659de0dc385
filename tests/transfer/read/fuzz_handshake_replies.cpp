// libFuzzer entry for the parsers of the replies to the hardware questions
// (built only with clang; see CMakeLists.txt).

#include "handshake_replies_oracle.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    static GuardedBuffer buffer;
    if (size > buffer.capacity())
        return 0;
    if (!HandshakeRepliesAgree(buffer.place(reinterpret_cast<const char *>(data), size)))
        std::abort();
    return 0;
}
