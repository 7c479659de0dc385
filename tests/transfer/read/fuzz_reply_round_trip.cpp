// libFuzzer entry: a reply the record decoders take, read into the site and
// sent back, gives the central its own bytes but for the lossy list (built
// only with clang; see CMakeLists.txt). The input is that of
// fuzz_record_decoders: block, model and request, then the items.

#include "reply_round_trip.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    const std::optional<reply_round_trip::CorpusInput> input =
        reply_round_trip::InputOf(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!input)
        return 0;
    const QString differences =
        reply_round_trip::CheckRoundTrip(input->block, input->modelCode, input->request, input->items);
    if (!differences.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(differences));
        std::abort();
    }
    return 0;
}
