#include "link/lan_encryption.h"

#include "link/link_environment.h"
#include "platform/dbase/windows1252.h"

#include <algorithm>

namespace {

// The initial vector of an enciphered link. It must equal the one built into
// the centrals' firmware; this value has not yet been checked against a
// central, so an enciphered LAN/WAN link to a real central may not answer.
constexpr std::array<quint8, LanEncryption::BlockBytes> CentraleVectorBytes = {
    0x56, 0x41, 0x52, 0x4E, 0x45, 0x4C, 0x49, 0x53, 0x2D, 0x49, 0x56, 0x2D, 0x31, 0x32, 0x38, 0x62,
};

constexpr int KeyBits = 128;

} // namespace

QByteArray LanEncryption::CentraleVector()
{
    return QByteArray(reinterpret_cast<const char *>(CentraleVectorBytes.data()), BlockBytes);
}

LanEncryption::LanEncryption() = default;

LanEncryption::~LanEncryption()
{
    reset();
}

void LanEncryption::reset()
{
    LanEncryptionOn = false;
    keyScheduled = false;
    WipeBytes(LanKey.data(), LanKey.size());
    Crypt_rijndael_128b.Burn();
}

void LanEncryption::LoadLanEncryptionKey(const LanSettings &settings)
{
    if (settings.valEncryp != QLatin1String("O"))
        return;
    LanEncryptionOn = true;
    keyScheduled = false;
    LanIV = CentraleVectorBytes;
    // A pass phrase read from the site's table always has its code page
    // bytes; anything else keys the link with the empty phrase and the
    // central simply does not answer.
    QByteArray phrase = dbase::toWindows1252(settings.cleEncryp).value_or(QByteArray());
    Crypt_md51.Init();
    Crypt_md51.UpdateStr(phrase);
    Crypt_md51.Final(LanKey.data());
    WipeBytes(phrase.data(), phrase.size());
}

// Every operation starts its chain afresh; the key is scheduled once per
// link opening, as it does not change meanwhile.
void LanEncryption::initCipher(const Block &vector)
{
    if (keyScheduled) {
        Crypt_rijndael_128b.SetIV(vector.data());
        return;
    }
    Crypt_rijndael_128b.Init(LanKey.data(), KeyBits, vector.data());
    keyScheduled = true;
}

QByteArray LanEncryption::encipherFrame(QByteArrayView frame)
{
    std::array<char, MaxWireBytes> block{};
    const qsizetype length = std::min<qsizetype>(frame.size(), MaxWireBytes);
    std::copy_n(frame.data(), length, block.data());
    const qsizetype wireLength = (length + BlockBytes - 1) / BlockBytes * BlockBytes;
    initCipher(LanIV);
    Crypt_rijndael_128b.EncryptCBC(block.data(), block.data(), wireLength);
    return QByteArray(block.data(), wireLength);
}

void LanEncryption::DecryptReceived(char *data, qsizetype length)
{
    DecryptReceived(data, length, LanIV);
}

void LanEncryption::DecryptReceived(char *data, qsizetype length, const Block &chain)
{
    if (length <= 0)
        return;
    initCipher(chain);
    Crypt_rijndael_128b.DecryptCBC(data, data, length);
}
