// libFuzzer entry for the gathering of socket reads into replies, plain and
// enciphered (built only with clang; see CMakeLists.txt). The first byte
// chooses the mode and where the input is cut into reads; every reply taken
// must be a frame within its bounds.

#include "link/lan_encryption.h"
#include "link/link_environment.h"
#include "link/link_frame.h"
#include "link/socket_reply_gatherer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool enciphered = data[0] & 0x80;
    const size_t readLength = size_t(data[0] & 0x7F) + 1;
    LanEncryption encryption;
    LanSettings settings;
    settings.valEncryp = enciphered ? QStringLiteral("O") : QString();
    settings.cleEncryp = QStringLiteral("fuzz");
    encryption.LoadLanEncryptionKey(settings);
    SocketReplyGatherer gatherer(encryption);
    const char *bytes = reinterpret_cast<const char *>(data) + 1;
    for (size_t at = 0; at < size - 1; at += readLength) {
        const auto reply = gatherer.add(QByteArrayView(bytes + at, qsizetype(std::min(readLength, size - 1 - at))));
        if (!reply)
            continue;
        if (reply->isEmpty() || reply->size() > SocketReplyGatherer::MaxReplyBytes || !reply->endsWith(char(FrameEot)))
            std::abort();
        if (enciphered && !reply->startsWith(char(FrameSoh)))
            std::abort();
    }
    return 0;
}
