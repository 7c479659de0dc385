#pragma once

#include "link/crypto/crypt_md5.h"
#include "link/crypto/crypt_rijndael.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>

struct LanSettings;

// Encryption of a framed TCP/IP link over the local or the public network:
// AES-128-CBC under the MD5 digest of the site's pass phrase (its
// Windows-1252 bytes), with the vector the centrals use. The chain restarts
// at the vector for every frame sent and every reply received, and a frame
// is padded with zero bytes to whole blocks; the receiver finds its end by
// the EOT. A GPRS link, the serial port and the modem are never enciphered.
class LanEncryption {
public:
    static constexpr int BlockBytes = 16;
    // Longest frame on the wire: 79 bytes padded to five blocks.
    static constexpr int MaxWireBytes = 80;

    // The initial vector the centrals use.
    static QByteArray CentraleVector();

    LanEncryption();
    ~LanEncryption();
    LanEncryption(const LanEncryption &) = delete;
    LanEncryption &operator=(const LanEncryption &) = delete;

    // Turns encryption on when the site asks for it (VAL_ENCRYP "O") and
    // derives the key; otherwise leaves it off.
    void LoadLanEncryptionKey(const LanSettings &settings);
    // Off, and the key wiped: at every link opening and closing.
    void reset();
    bool isOn() const { return LanEncryptionOn; }

    // The frame enciphered as it goes on the wire: its length rounded up to
    // whole blocks (at most MaxWireBytes).
    QByteArray encipherFrame(QByteArrayView frame);
    using Block = std::array<quint8, BlockBytes>;
    // Deciphers received bytes in place, the chain starting at the vector;
    // a length that is not a whole number of blocks ends by the tail rule.
    void DecryptReceived(char *data, qsizetype length);
    // The same for bytes that continue a reply: the chain starts at `chain`,
    // the reply's cipher block before them.
    void DecryptReceived(char *data, qsizetype length, const Block &chain);
    const Block &initialVector() const { return LanIV; }

private:
    void initCipher(const Block &vector);

    bool LanEncryptionOn = false;
    bool keyScheduled = false; // the cipher holds the key schedule of LanKey
    Block LanKey{};
    Block LanIV{};
    TCrypt_rijndael Crypt_rijndael_128b;
    TCrypt_md5 Crypt_md51;
};
