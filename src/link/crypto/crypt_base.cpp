/*
 * Holds the shared byte helpers and the hash and cipher base classes. The hash base feeds strings
 * and streams into Update. The cipher base checks key sizes, turns encrypted bytes into Base64
 * text and back, derives a key from a hash digest, and runs streams through Encrypt or Decrypt
 * piece by piece. The block cipher base sends Encrypt and Decrypt to the chaining mode chosen by
 * CipherMode, while its string forms always use CFB8.
 */
#include "link/crypto/crypt_base.h"

#include "link/crypto/base64.h"

#include <QIODevice>

#include <array>
#include <vector>

namespace {

// Streams move through a buffer of this size.
constexpr qint64 StreamPiece = 8192;

// Reads size bytes from the stream piece by piece and hands each piece, with
// the count actually read, to `take`.
template <class Take>
void readPieces(QIODevice &stream, qint64 size, Take take)
{
    std::array<char, StreamPiece> piece;
    for (qint64 left = size; left > 0; left -= StreamPiece) {
        // The loop counts down by the amount asked for, not the amount read; a failed read of -1
        // hands the callback a count of 0.
        const qint64 read = stream.read(piece.data(), std::min(left, StreamPiece));
        take(piece.data(), std::max<qint64>(read, 0));
    }
    // The buffer held the data passing through, so it is overwritten before the stack frame goes
    // away.
    WipeBytes(piece.data(), StreamPiece);
}

} // namespace

void XorBlock(void *a, const void *b, qsizetype n)
{
    auto *x = static_cast<quint8 *>(a);
    const auto *y = static_cast<const quint8 *>(b);
    for (qsizetype i = 0; i < n; ++i)
        x[i] ^= y[i];
}

void WipeBytes(void *data, qsizetype size, quint8 value)
{
    // Volatile writes, so the compiler cannot drop them as stores to memory that is about to be
    // released.
    volatile auto *p = static_cast<volatile quint8 *>(data);
    for (qsizetype i = 0; i < size; ++i)
        p[i] = value;
}

TCrypt_hash::TCrypt_hash(QObject *owner)
    : QObject(owner)
{
}

TCrypt_hash::~TCrypt_hash() = default;

void TCrypt_hash::UpdateStr(QByteArrayView text)
{
    Update(text.data(), text.size());
}

void TCrypt_hash::UpdateStream(QIODevice &stream, qint64 size)
{
    readPieces(stream, size, [this](char *piece, qint64 count) { Update(piece, count); });
}

TCrypt_cipher::TCrypt_cipher(QObject *owner)
    : QObject(owner)
{
}

TCrypt_cipher::~TCrypt_cipher() = default;

void TCrypt_cipher::Init(const void * /*key*/, int sizeBits, const void * /*vector*/)
{
    if (IsInitialized)
        Burn();
    // Sizes must be positive, whole multiples of 4 bits and within the cipher's maximum: with a
    // maximum of 256, 128 passes while 130 and 0 throw.
    if (sizeBits <= 0 || sizeBits % 4 != 0 || sizeBits > GetMaxKeySize())
        throw ECrypt_cipher("Invalid key size");
    IsInitialized = true;
}

void TCrypt_cipher::Burn()
{
    IsInitialized = false;
}

QByteArray TCrypt_cipher::EncryptString(QByteArrayView text)
{
    QByteArray bytes = text.toByteArray();
    // Encrypted in place at the same length, then turned into text: 5 bytes become 8 characters.
    Encrypt(bytes.constData(), bytes.data(), bytes.size());
    return Base64EncodeStr(bytes);
}

QByteArray TCrypt_cipher::DecryptString(QByteArrayView text)
{
    QByteArray bytes = Base64DecodeStr(text);
    Decrypt(bytes.constData(), bytes.data(), bytes.size());
    return bytes;
}

void TCrypt_cipher::initFromDigest(QByteArrayView text, const std::function<std::unique_ptr<TCrypt_hash>()> &makeHash)
{
    if (IsInitialized)
        Burn();
    std::vector<quint8> digest;
    bool keyed = false;
    try {
        std::unique_ptr<TCrypt_hash> hash = makeHash();
        const int hashBits = hash->GetHashSize();
        // One byte per 8 digest bits; a negative hash size leaves the digest empty.
        digest.resize(size_t(std::max(hashBits, 0) / 8));
        hash->Init();
        hash->UpdateStr(text);
        hash->Final(digest.data());
        hash.reset();
        // The digest is the key, given with a size of the smaller of the hash size and the
        // cipher's maximum; the null vector makes Init derive IV from that key.
        Init(digest.data(), std::min(hashBits, GetMaxKeySize()), nullptr);
        keyed = true;
    } catch (...) {
    }
    // Any exception from makeHash, the hash or Init lands here; the digest is wiped either way,
    // and only then is a single ECrypt_cipher thrown in its place.
    WipeBytes(digest.data(), qsizetype(digest.size()));
    if (!keyed)
        throw ECrypt_cipher("Unable to allocate sufficient memory for hash digest");
}

void TCrypt_cipher::transformStream(QIODevice &source, QIODevice &destination, qint64 size, bool encrypt)
{
    // Each piece is transformed in place and written out, with the chaining state carried from one
    // piece to the next.
    readPieces(source, size, [&](char *piece, qint64 count) {
        if (encrypt)
            Encrypt(piece, piece, count);
        else
            Decrypt(piece, piece, count);
        destination.write(piece, count);
    });
}

void TCrypt_cipher::EncryptStream(QIODevice &source, QIODevice &destination, qint64 size)
{
    transformStream(source, destination, size, true);
}

void TCrypt_cipher::DecryptStream(QIODevice &source, QIODevice &destination, qint64 size)
{
    transformStream(source, destination, size, false);
}

TCrypt_blockcipher::TCrypt_blockcipher(QObject *owner)
    : TCrypt_cipher(owner)
{
}

void TCrypt_blockcipher::Encrypt(const void *in, void *out, qsizetype size)
{
    switch (CipherMode) {
    case cmCBC:
        EncryptCBC(in, out, size);
        break;
    case cmCFB8bit:
        EncryptCFB8bit(in, out, size);
        break;
    case cmCFBblock:
        EncryptCFBblock(in, out, size);
        break;
    case cmOFB:
        EncryptOFB(in, out, size);
        break;
    case cmCTR:
        EncryptCTR(in, out, size);
        break;
    }
}

void TCrypt_blockcipher::Decrypt(const void *in, void *out, qsizetype size)
{
    switch (CipherMode) {
    case cmCBC:
        DecryptCBC(in, out, size);
        break;
    case cmCFB8bit:
        DecryptCFB8bit(in, out, size);
        break;
    case cmCFBblock:
        DecryptCFBblock(in, out, size);
        break;
    case cmOFB:
        DecryptOFB(in, out, size);
        break;
    case cmCTR:
        DecryptCTR(in, out, size);
        break;
    }
}

QByteArray TCrypt_blockcipher::EncryptString(QByteArrayView text)
{
    QByteArray bytes = text.toByteArray();
    // Always CFB8, whatever CipherMode holds, so the Base64 text encodes exactly as many bytes as
    // the input.
    EncryptCFB8bit(bytes.constData(), bytes.data(), bytes.size());
    return Base64EncodeStr(bytes);
}

QByteArray TCrypt_blockcipher::DecryptString(QByteArrayView text)
{
    QByteArray bytes = Base64DecodeStr(text);
    DecryptCFB8bit(bytes.constData(), bytes.data(), bytes.size());
    return bytes;
}
