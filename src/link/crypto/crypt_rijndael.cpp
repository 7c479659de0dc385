#include "link/crypto/crypt_rijndael.h"

#include <cstring>

namespace {

// Arithmetic in GF(2^8) with the polynomial x^8 + x^4 + x^3 + x + 1.
constexpr quint8 xtime(quint8 x)
{
    return quint8((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}

constexpr quint8 gmul(quint8 a, quint8 b)
{
    quint8 product = 0;
    for (; b; b >>= 1, a = xtime(a))
        if (b & 1)
            product ^= a;
    return product;
}

constexpr quint8 rotl8(quint8 x, int n)
{
    return quint8((x << n) | (x >> (8 - n)));
}

constexpr quint32 rotl32(quint32 x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Words hold four bytes, the first one in the low position.
constexpr quint32 word(quint8 b0, quint8 b1, quint8 b2, quint8 b3)
{
    return quint32(b0) | quint32(b1) << 8 | quint32(b2) << 16 | quint32(b3) << 24;
}

constexpr quint8 byteOf(quint32 w, int n)
{
    return quint8(w >> (8 * n));
}

using ByteTable = std::array<quint8, 256>;
using WordTable = std::array<quint32, 256>;

// S-box of FIPS-197 5.1.1: multiplicative inverse, then the affine
// transform. The powers of the generator 3 run through every non-zero byte,
// so the inverse of 3^i is 3^(255 - i): two walks of 255 steps, cheap enough
// for any compiler's constant evaluation.
constexpr ByteTable makeSbox()
{
    ByteTable power{}; // power[i] = 3^i
    ByteTable logarithm{};
    quint8 p = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = p;
        logarithm[p] = quint8(i);
        p ^= xtime(p);
    }
    ByteTable sbox{};
    for (int x = 0; x < 256; ++x) {
        const quint8 b = x ? power[(255 - logarithm[x]) % 255] : 0;
        sbox[x] = b ^ rotl8(b, 1) ^ rotl8(b, 2) ^ rotl8(b, 3) ^ rotl8(b, 4) ^ 0x63;
    }
    return sbox;
}

constexpr ByteTable Sbox = makeSbox();
// The worked example of FIPS-197 5.1.1, and the one byte without an inverse.
static_assert(Sbox[0x53] == 0xED && Sbox[0x00] == 0x63);

constexpr ByteTable makeInverseSbox()
{
    ByteTable inverse{};
    for (int x = 0; x < 256; ++x)
        inverse[Sbox[x]] = quint8(x);
    return inverse;
}

constexpr ByteTable InverseSbox = makeInverseSbox();

// Table x of a set holds the column that byte x of row 0 contributes; the
// other three tables of the set are that column rotated by one, two and
// three bytes, for rows 1 to 3.
using TableSet = std::array<WordTable, 4>;

template <class Column>
constexpr TableSet makeTables(Column column)
{
    TableSet tables{};
    for (int x = 0; x < 256; ++x) {
        const quint32 w = column(quint8(x));
        for (int r = 0; r < 4; ++r)
            tables[r][x] = r ? rotl32(w, 8 * r) : w;
    }
    return tables;
}

// SubBytes and MixColumns: (2, 1, 1, 3) times S(x).
constexpr TableSet EncryptTables = makeTables([](quint8 x) {
    const quint8 s = Sbox[x];
    return word(gmul(s, 2), s, s, gmul(s, 3));
});

// InvSubBytes and InvMixColumns: (14, 9, 13, 11) times InvS(x).
constexpr TableSet DecryptTables = makeTables([](quint8 x) {
    const quint8 s = InverseSbox[x];
    return word(gmul(s, 14), gmul(s, 9), gmul(s, 13), gmul(s, 11));
});

// InvMixColumns alone, for the round keys of the equivalent inverse cipher.
constexpr TableSet InvMixTables =
    makeTables([](quint8 x) { return word(gmul(x, 14), gmul(x, 9), gmul(x, 13), gmul(x, 11)); });

constexpr std::array<quint8, 10> makeRoundConstants()
{
    std::array<quint8, 10> rcon{};
    quint8 value = 1;
    for (auto &r : rcon) {
        r = value;
        value = xtime(value);
    }
    return rcon;
}

constexpr std::array<quint8, 10> RoundConstants = makeRoundConstants();

quint32 subWord(quint32 w)
{
    return word(Sbox[byteOf(w, 0)], Sbox[byteOf(w, 1)], Sbox[byteOf(w, 2)], Sbox[byteOf(w, 3)]);
}

quint32 load(const quint8 *p)
{
    return word(p[0], p[1], p[2], p[3]);
}

void store(quint8 *p, quint32 w)
{
    for (int i = 0; i < 4; ++i)
        p[i] = byteOf(w, i);
}

// Known-answer vectors of FIPS-197 appendix C, one per key length.
constexpr quint8 TestPlain[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                  0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
constexpr quint8 TestCipher[3][16] = {
    {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30, 0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a},
    {0xdd, 0xa9, 0x7c, 0xa4, 0x86, 0x4c, 0xdf, 0xe0, 0x6e, 0xaf, 0x70, 0xa0, 0xec, 0x0d, 0x71, 0x91},
    {0x8e, 0xa2, 0xb7, 0xca, 0x51, 0x67, 0x45, 0xbf, 0xea, 0xfc, 0x49, 0x90, 0x4b, 0x49, 0x60, 0x89},
};

} // namespace

TCrypt_rijndael::TCrypt_rijndael(QObject *owner)
    : TCrypt_blockcipher128(owner)
{
    Burn();
}

TCrypt_rijndael::~TCrypt_rijndael()
{
    if (IsInitialized)
        Burn();
}

bool TCrypt_rijndael::SelfTest()
{
    TCrypt_rijndael cipher;
    quint8 key[32];
    for (int i = 0; i < 32; ++i)
        key[i] = quint8(i);
    bool passed = true;
    for (int n = 0; n < 3; ++n) {
        quint8 block[16];
        cipher.Init(key, 128 + 64 * n, nullptr);
        cipher.EncryptECB(TestPlain, block);
        passed = passed && std::memcmp(block, TestCipher[n], 16) == 0;
        cipher.DecryptECB(block, block);
        passed = passed && std::memcmp(block, TestPlain, 16) == 0;
        cipher.Burn();
    }
    return passed;
}

void TCrypt_rijndael::Burn()
{
    RoundCount = 0;
    WipeBytes(EncRoundKeys.data(), sizeof EncRoundKeys);
    WipeBytes(DecRoundKeys.data(), sizeof DecRoundKeys);
    TCrypt_blockcipher128::Burn();
}

void TCrypt_rijndael::InitKey(const void *key, int sizeBits)
{
    quint8 keyBytes[32] = {};
    const int length = sizeBits / 8;
    std::memcpy(keyBytes, key, size_t(length));
    const int nk = length <= 16 ? 4 : length <= 24 ? 6 : 8;
    RoundCount = nk + 6;

    // Key expansion of FIPS-197 5.2, four words per round.
    const int words = 4 * (RoundCount + 1);
    std::array<quint32, 4 * (MaxRounds + 1)> w{};
    for (int i = 0; i < nk; ++i)
        w[i] = load(keyBytes + 4 * i);
    for (int i = nk; i < words; ++i) {
        quint32 temp = w[i - 1];
        if (i % nk == 0)
            temp = subWord(rotl32(temp, 24)) ^ RoundConstants[i / nk - 1];
        else if (nk > 6 && i % nk == 4)
            temp = subWord(temp);
        w[i] = w[i - nk] ^ temp;
    }
    for (int i = 0; i < words; ++i)
        EncRoundKeys[i / 4][i % 4] = w[i];

    // Equivalent inverse cipher (FIPS-197 5.3.5): the inner round keys go
    // through InvMixColumns.
    DecRoundKeys = EncRoundKeys;
    for (int r = 1; r < RoundCount; ++r)
        for (quint32 &k : DecRoundKeys[r])
            k = InvMixTables[0][byteOf(k, 0)] ^ InvMixTables[1][byteOf(k, 1)] ^ InvMixTables[2][byteOf(k, 2)] ^
                InvMixTables[3][byteOf(k, 3)];

    WipeBytes(keyBytes, sizeof keyBytes);
    WipeBytes(w.data(), sizeof w);
}

void TCrypt_rijndael::EncryptECB(const void *in, void *out)
{
    RequireInitialized();
    const auto *src = static_cast<const quint8 *>(in);
    std::array<quint32, 4> s;
    for (int c = 0; c < 4; ++c)
        s[c] = load(src + 4 * c) ^ EncRoundKeys[0][c];
    // Column c takes row r from column c + r (ShiftRows).
    for (int round = 1; round < RoundCount; ++round) {
        std::array<quint32, 4> t;
        for (int c = 0; c < 4; ++c)
            t[c] = EncryptTables[0][byteOf(s[c], 0)] ^ EncryptTables[1][byteOf(s[(c + 1) % 4], 1)] ^
                   EncryptTables[2][byteOf(s[(c + 2) % 4], 2)] ^ EncryptTables[3][byteOf(s[(c + 3) % 4], 3)] ^
                   EncRoundKeys[round][c];
        s = t;
    }
    auto *dst = static_cast<quint8 *>(out);
    for (int c = 0; c < 4; ++c)
        store(dst + 4 * c, word(Sbox[byteOf(s[c], 0)], Sbox[byteOf(s[(c + 1) % 4], 1)], Sbox[byteOf(s[(c + 2) % 4], 2)],
                                Sbox[byteOf(s[(c + 3) % 4], 3)]) ^
                               EncRoundKeys[RoundCount][c]);
}

void TCrypt_rijndael::DecryptECB(const void *in, void *out)
{
    RequireInitialized();
    const auto *src = static_cast<const quint8 *>(in);
    std::array<quint32, 4> s;
    for (int c = 0; c < 4; ++c)
        s[c] = load(src + 4 * c) ^ DecRoundKeys[RoundCount][c];
    // Column c takes row r from column c - r (InvShiftRows).
    for (int round = RoundCount - 1; round >= 1; --round) {
        std::array<quint32, 4> t;
        for (int c = 0; c < 4; ++c)
            t[c] = DecryptTables[0][byteOf(s[c], 0)] ^ DecryptTables[1][byteOf(s[(c + 3) % 4], 1)] ^
                   DecryptTables[2][byteOf(s[(c + 2) % 4], 2)] ^ DecryptTables[3][byteOf(s[(c + 1) % 4], 3)] ^
                   DecRoundKeys[round][c];
        s = t;
    }
    auto *dst = static_cast<quint8 *>(out);
    for (int c = 0; c < 4; ++c)
        store(dst + 4 * c, word(InverseSbox[byteOf(s[c], 0)], InverseSbox[byteOf(s[(c + 3) % 4], 1)],
                                InverseSbox[byteOf(s[(c + 2) % 4], 2)], InverseSbox[byteOf(s[(c + 1) % 4], 3)]) ^
                               DecRoundKeys[0][c]);
}
