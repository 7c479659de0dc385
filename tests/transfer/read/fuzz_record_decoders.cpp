// libFuzzer entry for the record decoders of the reading side (built only
// with clang; see CMakeLists.txt).

#include "record_decoder_checks.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    if (!record_decoder_checks::DecodersHold(data, size))
        std::abort();
    return 0;
}
