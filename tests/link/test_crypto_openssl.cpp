// AES-128-CBC and MD5 against OpenSSL over random keys, vectors and lengths.
// OpenSSL is linked into this test only, as an independent oracle.

#include "link/crypto/crypt_md5.h"
#include "link/crypto/crypt_rijndael.h"

#include <QRandomGenerator>
#include <QTest>

#include <openssl/evp.h>

#include <memory>

namespace {

// Rounds per test; the fixed seeds below make every run draw the same keys and lengths.
constexpr int Rounds = 300;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QByteArray randomBytes(QRandomGenerator &random, qsizetype size)
{
    // Left uninitialized because the loop writes every byte; bounded(256) gives values from 0 to
    // 255.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// One pass of an OpenSSL cipher without padding.
QByteArray openssl(const EVP_CIPHER *type, bool encrypt, const QByteArray &key, const QByteArray &iv,
                   const QByteArray &in)
{
    // The unique_ptr frees the context on every return, including the early ones on failure.
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    // An empty vector becomes a null pointer, which is how the ECB calls pass no IV.
    const auto *v = iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char *>(iv.constData());
    if (!EVP_CipherInit_ex(context.get(), type, nullptr, k, v, encrypt ? 1 : 0))
        return {};
    // With padding off, the input must be whole blocks; otherwise Final fails and an empty array
    // is returned, which then fails the comparison.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    QByteArray out(in.size() + 16, '\0');
    int written = 0;
    int finished = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (!EVP_CipherUpdate(context.get(), o, &written, reinterpret_cast<const unsigned char *>(in.constData()),
                          int(in.size())) ||
        !EVP_CipherFinal_ex(context.get(), o + written, &finished))
        return {};
    out.truncate(written + finished);
    return out;
}

// CBC with the tail rule, rebuilt from OpenSSL: CBC for the whole blocks,
// then the tail XORed with the ECB encryption of the last ciphertext block
// (of the vector when there is no whole block).
QByteArray referenceCbc(const QByteArray &key, const QByteArray &iv, const QByteArray &plain)
{
    // Rounds the length down to whole blocks: 37 bytes give 32 for CBC and a 5-byte tail.
    const qsizetype whole = plain.size() / 16 * 16;
    QByteArray out = openssl(EVP_aes_128_cbc(), true, key, iv, plain.left(whole));
    const QByteArray last = whole ? out.right(16) : iv;
    // The key stream block is the ECB encryption of the last ciphertext block, or of the vector
    // when there is none; only its first tail bytes are used.
    const QByteArray keystream = openssl(EVP_aes_128_ecb(), true, key, {}, last);
    for (qsizetype i = whole; i < plain.size(); ++i)
        out.append(char(plain[i] ^ keystream[i - whole]));
    return out;
}

QByteArray opensslMd5(const QByteArray &data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // For MD5 EVP_Digest sets length to 16, within the EVP_MAX_MD_SIZE buffer.
    EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_md5(), nullptr);
    return QByteArray(reinterpret_cast<const char *>(digest), int(length));
}

} // namespace

class TestCryptoOpenssl : public QObject {
    Q_OBJECT

private slots:
    void aes128CbcWholeBlocks();
    void aes128CbcWithTail();
    void aesEcbAllKeySizes();
    void md5RandomLengths();
};

void TestCryptoOpenssl::aes128CbcWholeBlocks()
{
    QRandomGenerator random(0x5eed0001);
    TCrypt_rijndael cipher;
    for (int round = 0; round < Rounds; ++round) {
        const QByteArray key = randomBytes(random, 16);
        const QByteArray iv = randomBytes(random, 16);
        // bounded(0, 6) excludes 6, so the plaintext is 0 to 5 whole blocks, the empty case
        // included.
        const QByteArray plain = randomBytes(random, 16 * random.bounded(0, 6));
        QByteArray data = plain;
        cipher.Init(key.constData(), 128, iv.constData());
        cipher.EncryptCBC(data.constData(), data.data(), data.size());
        QCOMPARE(data, openssl(EVP_aes_128_cbc(), true, key, iv, plain));
        // Init is repeated so the chain value is back at the vector before decryption.
        cipher.Init(key.constData(), 128, iv.constData());
        cipher.DecryptCBC(data.constData(), data.data(), data.size());
        QCOMPARE(data, plain);
    }
}

void TestCryptoOpenssl::aes128CbcWithTail()
{
    QRandomGenerator random(0x5eed0002);
    TCrypt_rijndael cipher;
    for (int round = 0; round < Rounds; ++round) {
        const QByteArray key = randomBytes(random, 16);
        const QByteArray iv = randomBytes(random, 16);
        // 0 to 96 bytes cover empty input, a lone tail, and whole blocks with or without a tail.
        const QByteArray plain = randomBytes(random, random.bounded(0, 97));
        QByteArray data = plain;
        cipher.Init(key.constData(), 128, iv.constData());
        cipher.EncryptCBC(data.constData(), data.data(), data.size());
        QCOMPARE(data, referenceCbc(key, iv, plain));
        cipher.Init(key.constData(), 128, iv.constData());
        cipher.DecryptCBC(data.constData(), data.data(), data.size());
        QCOMPARE(data, plain);
    }
}

void TestCryptoOpenssl::aesEcbAllKeySizes()
{
    QRandomGenerator random(0x5eed0003);
    const EVP_CIPHER *types[] = {EVP_aes_128_ecb(), EVP_aes_192_ecb(), EVP_aes_256_ecb()};
    TCrypt_rijndael cipher;
    for (int round = 0; round < Rounds; ++round) {
        // Cycles through 16, 24 and 32-byte keys, matched by index with the OpenSSL types above.
        const int size = round % 3;
        const QByteArray key = randomBytes(random, 16 + 8 * size);
        const QByteArray block = randomBytes(random, 16);
        QByteArray data(16, '\0');
        cipher.Init(key.constData(), int(key.size() * 8), nullptr);
        cipher.EncryptECB(block.constData(), data.data());
        QCOMPARE(data, openssl(types[size], true, key, {}, block));
        cipher.DecryptECB(data.constData(), data.data());
        QCOMPARE(data, block);
    }
}

void TestCryptoOpenssl::md5RandomLengths()
{
    QRandomGenerator random(0x5eed0004);
    TCrypt_md5 hash;
    for (int round = 0; round < Rounds; ++round) {
        const QByteArray data = randomBytes(random, random.bounded(0, 300));
        QByteArray digest(16, '\0');
        // The same hash object is reused, so Init restarts it each round after the previous Final.
        hash.Init();
        hash.UpdateStr(data);
        hash.Final(digest.data());
        QCOMPARE(digest, opensslMd5(data));
    }
}

QTEST_GUILESS_MAIN(TestCryptoOpenssl)
#include "test_crypto_openssl.moc"
