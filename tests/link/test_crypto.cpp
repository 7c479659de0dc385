// Known answers and contract of the link ciphers: AES against FIPS-197 and
// NIST SP 800-38A, MD5 against RFC 1321, Base64 against RFC 4648.

#include "link/crypto/base64.h"
#include "link/crypto/crypt_md5.h"
#include "link/crypto/crypt_rijndael.h"

#include <QBuffer>
#include <QTest>

#include <cstring>
#include <new>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The key, vector and four plaintext blocks shared by the AES-128 examples
// of SP 800-38A appendix F.
const QByteArray Sp800Key = hex("2b7e151628aed2a6abf7158809cf4f3c");
const QByteArray Sp800Iv = hex("000102030405060708090a0b0c0d0e0f");
const QByteArray Sp800Plain = hex("6bc1bee22e409f96e93d7e117393172a"
                                  "ae2d8a571e03ac9c9eb76fac45af8e51"
                                  "30c81c46a35ce411e5fbc1191a0a52ef"
                                  "f69f2445df4f9b17ad2b417be66c3710");

// Encrypts one 16-byte block directly, without touching any chain value, which lets tests build
// the expected key streams independently of the modes they check.
QByteArray ecb(TCrypt_rijndael &cipher, const QByteArray &block)
{
    QByteArray out(16, '\0');
    cipher.EncryptECB(block.constData(), out.data());
    return out;
}

// Init must come before Update and Final; md5NotInitialized expects both to throw otherwise.
QByteArray md5(QByteArrayView text)
{
    TCrypt_md5 hash;
    QByteArray digest(TCrypt_md5::DigestBytes, '\0');
    hash.Init();
    hash.UpdateStr(text);
    hash.Final(digest.data());
    return digest;
}

// Catches only Exception and returns its what() text; other exception types propagate, and a call
// that throws nothing yields a string that fails the comparison visibly.
template <class Exception>
QString messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return QString::fromLatin1(e.what());
    }
    return QStringLiteral("no exception");
}

// A hash that fails, to see how InitStr reports a failure inside it.
class FailingHash final : public TCrypt_hash {
public:
    int GetHashSize() const override { return 128; }
    void Init() override { throw std::bad_alloc(); }
};

} // namespace

class TestCrypto : public QObject {
    Q_OBJECT

private slots:
    void aesFips197_data();
    void aesFips197();
    void aesModesSp800_data();
    void aesModesSp800();
    void cbcTailRule();
    void chainValueAndVector();
    void shortKeysAreZeroExtended_data();
    void shortKeysAreZeroExtended();
    void invalidKeySize_data();
    void invalidKeySize();
    void useWithoutKeyIsRefused();
    void ctrCounterCarry_data();
    void ctrCounterCarry();
    void stringsAndStreams();
    void initStrKeysFromDigest();
    void keyMaterialWipedOnDestruction();
    void md5Rfc1321_data();
    void md5Rfc1321();
    void md5PiecesAndBlockBoundaries();
    void md5NotInitialized();
    void base64Rfc4648_data();
    void base64Rfc4648();
    void base64DecodeLeniency();
};

void TestCrypto::aesFips197_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("cipherText");
    QTest::newRow("C.1 AES-128") << hex("000102030405060708090a0b0c0d0e0f") << hex("69c4e0d86a7b0430d8cdb78070b4c55a");
    QTest::newRow("C.2 AES-192") << hex("000102030405060708090a0b0c0d0e0f1011121314151617")
                                 << hex("dda97ca4864cdfe06eaf70a0ec0d7191");
    QTest::newRow("C.3 AES-256") << hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f")
                                 << hex("8ea2b7ca516745bfeafc49904b496089");
}

void TestCrypto::aesFips197()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, cipherText);
    const QByteArray plain = hex("00112233445566778899aabbccddeeff");
    TCrypt_rijndael cipher;
    // The bit count is derived from the key length, so the 24-byte key becomes 192 bits and
    // selects AES-192.
    cipher.Init(key.constData(), int(key.size() * 8), nullptr);
    QCOMPARE(ecb(cipher, plain), cipherText);
    QByteArray block = cipherText;
    // Source and destination are the same buffer, so this also expects ECB decryption to work in
    // place.
    cipher.DecryptECB(block.constData(), block.data()); // in place
    QCOMPARE(block, plain);
    QVERIFY(TCrypt_rijndael::SelfTest());
}

void TestCrypto::aesModesSp800_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("vector");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipherText");
    QTest::newRow("F.2.1 CBC") << int(cmCBC) << Sp800Iv << Sp800Plain
                               << hex("7649abac8119b246cee98e9b12e9197d"
                                      "5086cb9b507219ee95db113a917678b2"
                                      "73bed6b8e3c1743b7116e69e22229516"
                                      "3ff1caa1681fac09120eca307586e1a7");
    // CFB-8 works one byte at a time, so this row uses 18 bytes, which do not fill whole blocks.
    QTest::newRow("F.3.7 CFB8") << int(cmCFB8bit) << Sp800Iv << Sp800Plain.left(18)
                                << hex("3b79424c9c0dd436bace9e0ed4586a4f32b9");
    QTest::newRow("F.3.13 CFB128") << int(cmCFBblock) << Sp800Iv << Sp800Plain
                                   << hex("3b3fd92eb72dad20333449f8e83cfb4a"
                                          "c8a64537a0b3a93fcde3cdad9f1ce58b"
                                          "26751f67a3cbb140b1808cf187a4f4df"
                                          "c04b05357c5d1c0eeac4c66f9ff7f2e6");
    QTest::newRow("F.4.1 OFB") << int(cmOFB) << Sp800Iv << Sp800Plain
                               << hex("3b3fd92eb72dad20333449f8e83cfb4a"
                                      "7789508d16918f03f53c52dac54ed825"
                                      "9740051e9c5fecf64344f7a82260edcc"
                                      "304c6528f659c77866a510d9c1d6ae5e");
    // CTR uses its own initial counter as the vector instead of the one shared by the other rows.
    QTest::newRow("F.5.1 CTR") << int(cmCTR) << hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff") << Sp800Plain
                               << hex("874d6191b620e3261bef6864990db6ce"
                                      "9806f66b7970fdff8617187bb9fffdff"
                                      "5ae4df3edbd5d35e5b4f09020db03eab"
                                      "1e031dda2fbe03d1792170a0f3009cee");
}

// Each mode through Encrypt/Decrypt (CipherMode picks the operation), in
// place, and in two calls that split the data, which only works when the
// chaining value is left where the chain ended.
void TestCrypto::aesModesSp800()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, vector);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipherText);
    TCrypt_rijndael cipher;
    cipher.CipherMode = TCrypt_ciphermode(mode);
    cipher.Init(Sp800Key.constData(), 128, vector.constData());

    QByteArray data = plain;
    cipher.Encrypt(data.constData(), data.data(), data.size());
    QCOMPARE(data, cipherText);

    // Reset puts the chain value back to the vector given to Init, so decryption starts from the
    // same point encryption did.
    cipher.Reset();
    // The block modes split on a block boundary, since a CBC call ending mid-block would apply the
    // tail rule; CFB-8 splits at byte 5 of 18 to cut inside a block.
    const qsizetype split = mode == cmCFB8bit ? 5 : 16;
    cipher.Decrypt(data.constData(), data.data(), split);
    cipher.Decrypt(data.constData() + split, data.data() + split, data.size() - split);
    QCOMPARE(data, plain);
}

void TestCrypto::cbcTailRule()
{
    TCrypt_rijndael cipher;
    cipher.Init(Sp800Key.constData(), 128, Sp800Iv.constData());
    // 20 bytes are one whole block and a 4-byte tail, and the output keeps exactly that length
    // with no padding.
    const QByteArray plain = Sp800Plain.left(20);
    QByteArray data = plain;
    cipher.EncryptCBC(data.constData(), data.data(), data.size());
    QCOMPARE(data.size(), 20);
    const QByteArray firstBlock = hex("7649abac8119b246cee98e9b12e9197d");
    QCOMPARE(data.left(16), firstBlock);
    // The 4 tail bytes are XORed with the encryption of the last ciphertext block.
    QByteArray tail = plain.mid(16);
    const QByteArray keystream = ecb(cipher, firstBlock);
    XorBlock(tail.data(), keystream.constData(), 4);
    QCOMPARE(data.mid(16), tail);

    // Decrypting the 20 bytes from the reset vector must undo both the whole block and the tail.
    cipher.Reset();
    cipher.DecryptCBC(data.constData(), data.data(), data.size());
    QCOMPARE(data, plain);

    // A tail alone (less than a block) uses the encryption of the vector.
    cipher.Reset();
    QByteArray shortData = plain.left(7);
    cipher.EncryptCBC(shortData.constData(), shortData.data(), shortData.size());
    QByteArray expected = plain.left(7);
    XorBlock(expected.data(), ecb(cipher, Sp800Iv).constData(), 7);
    QCOMPARE(shortData, expected);
}

void TestCrypto::chainValueAndVector()
{
    TCrypt_rijndael cipher;
    QCOMPARE(cipher.GetBlockSize(), 128);
    QCOMPARE(cipher.property("Algorithm").toString(), QStringLiteral("Rijndael"));
    // Algorithm, Id and MaxKeySize are read through Qt's property system, so they must be declared
    // as Q_PROPERTY on the cipher.
    QCOMPARE(cipher.property("Id").toInt(), 9);
    QCOMPARE(cipher.property("MaxKeySize").toInt(), 256);

    QByteArray iv(16, '\0');
    // A null vector: IV is the encryption of the zero block.
    cipher.Init(Sp800Key.constData(), 128, nullptr);
    cipher.GetIV(iv.data());
    // With a null vector the expected IV is the ECB encryption of sixteen zero bytes under the
    // key.
    QCOMPARE(iv, ecb(cipher, QByteArray(16, '\0')));

    // An explicit vector is IV itself; after CBC, GetIV gives the chain value.
    cipher.Init(Sp800Key.constData(), 128, Sp800Iv.constData());
    cipher.GetIV(iv.data());
    QCOMPARE(iv, Sp800Iv);
    QByteArray data = Sp800Plain.left(32);
    cipher.EncryptCBC(data.constData(), data.data(), data.size());
    cipher.GetIV(iv.data());
    // After 32 bytes of CBC the chain value is the second ciphertext block, bytes 16 to 31.
    QCOMPARE(iv, data.mid(16));

    const QByteArray other = hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
    // SetIV replaces the chain value directly, without encrypting the given bytes.
    cipher.SetIV(other.constData());
    cipher.GetIV(iv.data());
    QCOMPARE(iv, other);
}

void TestCrypto::shortKeysAreZeroExtended_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("extendedBytes");
    QTest::newRow("64 bits as AES-128") << hex("0123456789abcdef") << 16;
    QTest::newRow("160 bits as AES-192") << hex("00112233445566778899aabbccddeeff01234567") << 24;
    QTest::newRow("200 bits as AES-256") << hex("00112233445566778899aabbccddeeff0123456789abcdef55") << 32;
}

void TestCrypto::shortKeysAreZeroExtended()
{
    QFETCH(QByteArray, key);
    QFETCH(int, extendedBytes);
    TCrypt_rijndael shortKey;
    shortKey.Init(key.constData(), int(key.size() * 8), nullptr);
    // The key is padded with zeros up to the next AES size: 8 bytes plus 8 zeros make 16, 20 plus
    // 4 make 24, and 25 plus 7 make 32.
    const QByteArray extended = key + QByteArray(extendedBytes - key.size(), '\0');
    TCrypt_rijndael fullKey;
    fullKey.Init(extended.constData(), extendedBytes * 8, nullptr);
    const QByteArray block = hex("00112233445566778899aabbccddeeff");
    QCOMPARE(ecb(shortKey, block), ecb(fullKey, block));
}

void TestCrypto::invalidKeySize_data()
{
    QTest::addColumn<int>("bits");
    QTest::newRow("0") << 0;
    QTest::newRow("130, not a multiple of 4") << 130;
    QTest::newRow("264, above 256") << 264;
    QTest::newRow("negative") << -128;
}

// A refused size leaves the cipher without a key, even one that had a key.
void TestCrypto::invalidKeySize()
{
    QFETCH(int, bits);
    TCrypt_rijndael cipher;
    // A valid key is given first, so the later refusal is expected to clear it rather than leave
    // the old schedule usable.
    cipher.Init(Sp800Key.constData(), 128, nullptr);
    // 40 bytes cover the largest size tried, 264 bits or 33 bytes, so Init never reads past the
    // buffer.
    const QByteArray key(40, '\x5a');
    QCOMPARE(messageOf<ECrypt_cipher>([&] { cipher.Init(key.constData(), bits, nullptr); }),
             QStringLiteral("Invalid key size"));
    QCOMPARE(messageOf<ECrypt_blockcipher>([&] { ecb(cipher, QByteArray(16, '\0')); }),
             QStringLiteral("Cipher not initialized"));
}

void TestCrypto::useWithoutKeyIsRefused()
{
    TCrypt_rijndael cipher;
    QByteArray block(16, '\0');
    char *b = block.data();
    const QList<std::function<void()>> operations = {
        [&] { cipher.Reset(); },
        [&] { cipher.SetIV(b); },
        [&] { cipher.GetIV(b); },
        [&] { cipher.EncryptECB(b, b); },
        [&] { cipher.DecryptECB(b, b); },
        [&] { cipher.EncryptCBC(b, b, 16); },
        [&] { cipher.DecryptCBC(b, b, 16); },
        [&] { cipher.EncryptCFB8bit(b, b, 1); },
        [&] { cipher.DecryptCFB8bit(b, b, 1); },
        [&] { cipher.EncryptCFBblock(b, b, 16); },
        [&] { cipher.DecryptCFBblock(b, b, 16); },
        [&] { cipher.EncryptOFB(b, b, 16); },
        [&] { cipher.DecryptOFB(b, b, 16); },
        [&] { cipher.EncryptCTR(b, b, 16); },
        [&] { cipher.DecryptCTR(b, b, 16); },
    };
    // The second round runs after Init and Burn, expecting Burn to return the cipher to the
    // unkeyed state.
    for (int round = 0; round < 2; ++round) {
        for (const auto &operation : operations)
            QCOMPARE(messageOf<ECrypt_blockcipher>(operation), QStringLiteral("Cipher not initialized"));
        // The buffer must still be all zeros, so no operation writes output before refusing.
        QCOMPARE(block, QByteArray(16, '\0'));
        // The same after a key was given and burnt.
        cipher.Init(Sp800Key.constData(), 128, nullptr);
        cipher.Burn();
    }
}

void TestCrypto::ctrCounterCarry_data()
{
    QTest::addColumn<QByteArray>("counter");
    QTest::addColumn<QByteArray>("next");
    QTest::newRow("last byte") << hex("000000000000000000000000000000fe") << hex("000000000000000000000000000000ff");
    QTest::newRow("carry into the byte before")
        << hex("000000000000000000000000000000ff") << hex("00000000000000000000000000000100");
    // The counter is incremented as a 128-bit big-endian number: 0x01ffff plus one carries through
    // two bytes to 0x020000, and all ones wrap to zero.
    QTest::newRow("carry over several bytes")
        << hex("0000000000000000000000000001ffff") << hex("00000000000000000000000000020000");
    QTest::newRow("all ones wrap to zero")
        << hex("ffffffffffffffffffffffffffffffff") << hex("00000000000000000000000000000000");
}

// One block of CTR takes the encryption of the counter as key stream and
// leaves the next counter as chain value.
void TestCrypto::ctrCounterCarry()
{
    QFETCH(QByteArray, counter);
    QFETCH(QByteArray, next);
    TCrypt_rijndael cipher;
    cipher.Init(Sp800Key.constData(), 128, counter.constData());
    QByteArray data(16, '\0');
    cipher.EncryptCTR(data.constData(), data.data(), 16);
    // The plaintext is zero, so the ciphertext is the key stream itself, the encryption of the
    // counter.
    QCOMPARE(data, ecb(cipher, counter));
    QByteArray chain(16, '\0');
    cipher.GetIV(chain.data());
    QCOMPARE(chain, next);
    // A tail takes a fresh block of key stream and moves the counter too.
    cipher.EncryptCTR(data.constData(), data.data(), 3);
    cipher.GetIV(chain.data());
    // SetIV and IncCounter compute next plus one on their own, for comparison with the chain value
    // left by the 3-byte tail.
    cipher.SetIV(next.constData());
    cipher.IncCounter();
    QByteArray afterTail(16, '\0');
    cipher.GetIV(afterTail.data());
    QCOMPARE(chain, afterTail);
}

void TestCrypto::stringsAndStreams()
{
    TCrypt_rijndael cipher;
    cipher.CipherMode = cmCTR; // strings use CFB-8 whatever the mode
    cipher.Init(Sp800Key.constData(), 128, Sp800Iv.constData());
    const QByteArray text = "Clé d'encryptage: 0123456789";
    // The expected string is Base64 of the CFB-8 ciphertext, built by the two lines below from the
    // same reset vector.
    const QByteArray encoded = cipher.EncryptString(text);
    QByteArray cfb8 = text;
    cipher.Reset();
    cipher.EncryptCFB8bit(cfb8.constData(), cfb8.data(), cfb8.size());
    QCOMPARE(encoded, Base64EncodeStr(cfb8));
    cipher.Reset();
    QCOMPARE(cipher.DecryptString(encoded), text);

    // Streams go in pieces of 8192 bytes; CTR over pieces equals CTR over the whole.
    QByteArray data(20000, '\0');
    // char(i * 7) wraps modulo 256, giving bytes that vary with a period of 256.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    QBuffer source(&data);
    source.open(QIODevice::ReadOnly);
    QByteArray streamed;
    QBuffer destination(&streamed);
    destination.open(QIODevice::WriteOnly);
    cipher.Reset();
    // 20000 bytes go as 8192 + 8192 + 3616; each piece is a whole number of blocks, so the CTR
    // counter continues across pieces exactly as over the whole.
    cipher.EncryptStream(source, destination, data.size());
    QByteArray whole = data;
    cipher.Reset();
    cipher.Encrypt(whole.constData(), whole.data(), whole.size());
    QCOMPARE(streamed, whole);

    // EncryptStream read the buffer to its end, so it must be rewound before the hash reads the
    // same bytes.
    source.seek(0);
    TCrypt_md5 hash;
    QByteArray digest(16, '\0');
    hash.Init();
    hash.UpdateStream(source, data.size());
    hash.Final(digest.data());
    QCOMPARE(digest, md5(data));
}

void TestCrypto::initStrKeysFromDigest()
{
    const QByteArray phrase = "pass phrase";
    TCrypt_rijndael fromPhrase;
    // Expected to key with the 128-bit MD5 digest of the phrase and a null vector, so both ciphers
    // share their key schedule and IV.
    fromPhrase.InitStr<TCrypt_md5>(phrase);
    TCrypt_rijndael fromDigest;
    fromDigest.Init(md5(phrase).constData(), 128, nullptr);
    const QByteArray block = hex("00112233445566778899aabbccddeeff");
    QCOMPARE(ecb(fromPhrase, block), ecb(fromDigest, block));
    QByteArray iv1(16, '\0'), iv2(16, '\0');
    fromPhrase.GetIV(iv1.data());
    fromDigest.GetIV(iv2.data());
    QCOMPARE(iv1, iv2);

    // The bad_alloc from FailingHash::Init is expected to come out as an ECrypt_cipher with this
    // message.
    QCOMPARE(messageOf<ECrypt_cipher>([&] { fromPhrase.InitStr<FailingHash>(phrase); }),
             QStringLiteral("Unable to allocate sufficient memory for hash digest"));
}

// Key material must not outlive the object: the storage of a destroyed
// cipher and hash no longer holds the key, its schedule or the hashed bytes.
void TestCrypto::keyMaterialWipedOnDestruction()
{
    const QByteArray key = hex("8f3a5c17e2d94b6a0c71f5e83a9d26b4");
    // The object lives in raw storage through placement new, so its bytes can still be read after
    // the explicit destructor call.
    alignas(TCrypt_rijndael) unsigned char cipherStorage[sizeof(TCrypt_rijndael)];
    auto *cipher = new (cipherStorage) TCrypt_rijndael;
    cipher->Init(key.constData(), 128, Sp800Iv.constData());
    const QByteArrayView cipherBytes(reinterpret_cast<const char *>(cipherStorage), sizeof cipherStorage);
    // The first round key is the key itself.
    QVERIFY(cipherBytes.contains(key));
    QVERIFY(cipherBytes.contains(Sp800Iv));
    cipher->~TCrypt_rijndael();
    QVERIFY(!cipherBytes.contains(key));
    QVERIFY(!cipherBytes.contains(Sp800Iv));

    const QByteArray secret = "secret pass phrase";
    alignas(TCrypt_md5) unsigned char hashStorage[sizeof(TCrypt_md5)];
    auto *hash = new (hashStorage) TCrypt_md5;
    hash->Init();
    hash->UpdateStr(secret);
    const QByteArrayView hashBytes(reinterpret_cast<const char *>(hashStorage), sizeof hashStorage);
    // 18 bytes do not fill a 64-byte block, so they wait unprocessed in the hash's buffer and
    // appear there verbatim.
    QVERIFY(hashBytes.contains(secret));
    hash->~TCrypt_md5();
    QVERIFY(!hashBytes.contains(secret));
}

void TestCrypto::md5Rfc1321_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("digest");
    QTest::newRow("empty") << QByteArray() << hex("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("a") << QByteArray("a") << hex("0cc175b9c0f1b6a831c399e269772661");
    QTest::newRow("abc") << QByteArray("abc") << hex("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("message digest") << QByteArray("message digest") << hex("f96b697d7cb7938d525a2f31aaf161d0");
    QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz") << hex("c3fcd3d76192e4007dfb496cca67e13b");
    QTest::newRow("alphanumerics") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
                                   << hex("d174ab98d277d9f5a5611c2c9f419d9f");
    // Eighty digits span two 64-byte blocks plus padding, going beyond a single block.
    QTest::newRow("eighty digits") << QByteArray("1234567890").repeated(8) << hex("57edf4a22be3c955ac49da2e2107b67a");
}

void TestCrypto::md5Rfc1321()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, digest);
    QCOMPARE(md5(text), digest);
    QVERIFY(TCrypt_md5::SelfTest());
    TCrypt_md5 hash;
    QCOMPARE(hash.property("Algorithm").toString(), QStringLiteral("MD5"));
    QCOMPARE(hash.property("Id").toInt(), 16);
    QCOMPARE(hash.property("HashSize").toInt(), 128);
}

// Texts around the block boundaries (55, 56, 63, 64 and 65 bytes), given
// in one piece or split at every offset, give the same digest.
void TestCrypto::md5PiecesAndBlockBoundaries()
{
    // The sentence is 45 characters, so three copies give 135, enough for the longest length of
    // 128.
    const QByteArray text = QByteArray("The quick brown fox jumps over the lazy dog. ").repeated(3);
    // MD5 padding needs one marker byte and 8 length bytes: 55 + 1 + 8 = 64 fits one block, while
    // 56 pushes the padding into an extra block.
    for (int length : {55, 56, 63, 64, 65, 120, 128}) {
        const QByteArray message = text.left(length);
        const QByteArray whole = md5(message);
        // Splits at 0 and at length give one empty Update, which must change nothing.
        for (int split = 0; split <= length; ++split) {
            TCrypt_md5 hash;
            QByteArray digest(16, '\0');
            hash.Init();
            hash.Update(message.constData(), split);
            hash.Update(message.constData() + split, length - split);
            hash.Final(digest.data());
            QCOMPARE(digest, whole);
        }
    }
}

void TestCrypto::md5NotInitialized()
{
    TCrypt_md5 hash;
    QByteArray digest(16, '\0');
    QCOMPARE(messageOf<ECrypt_hash>([&] { hash.UpdateStr("x"); }), QStringLiteral("Hash not initialized"));
    hash.Init();
    hash.Final(digest.data());
    // Final ends the initialized state, so a second Final without Init is refused.
    QCOMPARE(messageOf<ECrypt_hash>([&] { hash.Final(digest.data()); }), QStringLiteral("Hash not initialized"));
    hash.Init();
    hash.Burn();
    // Burn is expected to leave the hash uninitialized just as Final does.
    QCOMPARE(messageOf<ECrypt_hash>([&] { hash.Update("x", 1); }), QStringLiteral("Hash not initialized"));
}

void TestCrypto::base64Rfc4648_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("f") << QByteArray("f") << QByteArray("Zg==");
    QTest::newRow("fo") << QByteArray("fo") << QByteArray("Zm8=");
    QTest::newRow("foo") << QByteArray("foo") << QByteArray("Zm9v");
    QTest::newRow("foob") << QByteArray("foob") << QByteArray("Zm9vYg==");
    QTest::newRow("fooba") << QByteArray("fooba") << QByteArray("Zm9vYmE=");
    QTest::newRow("foobar") << QByteArray("foobar") << QByteArray("Zm9vYmFy");
    // These bytes produce the two characters above letters and digits, '+' and '/', and a padded
    // final group.
    QTest::newRow("high bytes") << hex("fbff00fe") << QByteArray("+/8A/g==");
}

void TestCrypto::base64Rfc4648()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, encoded);
    QCOMPARE(Base64EncodeStr(plain), encoded);
    QCOMPARE(Base64DecodeStr(encoded), plain);
}

void TestCrypto::base64DecodeLeniency()
{
    // A trailing group of fewer than four characters is ignored.
    QCOMPARE(Base64DecodeStr("Zm9vYm"), QByteArray("foo"));
    // A character outside the alphabet counts as 0 and is not rejected.
    QCOMPARE(Base64DecodeStr("Zm8*"), QByteArray("fo\x00", 3));
}

// Builds main with a QCoreApplication, enough for tests that need an event loop but no widgets.
QTEST_GUILESS_MAIN(TestCrypto)
#include "test_crypto.moc"
