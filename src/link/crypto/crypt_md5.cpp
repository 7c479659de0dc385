/*
 * Computes MD5 digests. Update copies bytes into a 64-byte block buffer, runs Compress on each
 * full block and keeps the message length in bits as two 32-bit halves. Final pads the last block,
 * appends that length low byte first, compresses, writes the four state words and burns
 * everything. Init must come before Update or Final, and again after each Final, because Final and
 * Burn clear IsInitialized.
 */
#include "link/crypto/crypt_md5.h"

#include <cstring>

namespace {

// Chaining value that Init loads; Burn wipes DigestState, so every Init reloads it from here.
constexpr std::array<quint32, 4> InitialState = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

// T[i] = floor(2^32 * |sin(i + 1)|), written out as RFC 1321 section 3.4 lists it.
constexpr std::array<quint32, 64> T = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Rotation amounts: the row is the round (i / 16), the column is i % 4.
constexpr int Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n comes from Shifts and lies between 4 and 23, so neither shift reaches 32 bits.
constexpr quint32 rotl(quint32 x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Low byte first: 0x01020304 is written as 04 03 02 01.
void storeLittleEndian(quint8 *p, quint32 w)
{
    for (int i = 0; i < 4; ++i)
        p[i] = quint8(w >> (8 * i));
}

} // namespace

TCrypt_md5::TCrypt_md5(QObject *owner)
    : TCrypt_hash(owner)
{
}

// Final already burns, so only an unfinished digest is wiped here.
TCrypt_md5::~TCrypt_md5()
{
    if (IsInitialized)
        Burn();
}

// One object serves every answer, since Final burns it and the next Init starts it afresh; a
// failure does not stop the loop, it only clears passed.
bool TCrypt_md5::SelfTest()
{
    struct KnownAnswer {
        const char *text;
        std::array<quint8, DigestBytes> digest;
    };
    static const KnownAnswer answers[] = {
        {"abc", {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, 0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72}},
        {"abcdefghijklmnopqrstuvwxyz",
         {0xc3, 0xfc, 0xd3, 0xd7, 0x61, 0x92, 0xe4, 0x00, 0x7d, 0xfb, 0x49, 0x6c, 0xca, 0x67, 0xe1, 0x3b}},
    };
    TCrypt_md5 hash;
    bool passed = true;
    for (const KnownAnswer &answer : answers) {
        std::array<quint8, DigestBytes> digest;
        hash.Init();
        hash.UpdateStr(answer.text);
        hash.Final(digest.data());
        passed = passed && digest == answer.digest;
    }
    return passed;
}

// Burn drops any unfinished message, so Init always restarts from an empty buffer and zero length.
void TCrypt_md5::Init()
{
    Burn();
    DigestState = InitialState;
    IsInitialized = true;
}

void TCrypt_md5::Burn()
{
    BitCountHigh = 0;
    BitCountLow = 0;
    BufferFill = 0;
    WipeBytes(DigestState.data(), sizeof DigestState);
    WipeBytes(BlockBuffer.data(), sizeof BlockBuffer);
    IsInitialized = false;
}

void TCrypt_md5::Update(const void *data, qsizetype size)
{
    if (!IsInitialized)
        throw ECrypt_hash("Hash not initialized");
    // The size in bits is added with a carry: a wrap of the low half leaves it smaller than
    // before. For example, 0x20000000 bytes is 0x100000000 bits, which adds 0 to the low half and
    // 1 to the high half.
    const quint64 bits = quint64(size) * 8;
    const quint32 low = BitCountLow + quint32(bits);
    BitCountHigh += quint32(bits >> 32) + (low < BitCountLow ? 1 : 0);
    BitCountLow = low;

    const auto *bytes = static_cast<const quint8 *>(data);
    // A size of zero skips the loop and leaves the buffer as it was.
    while (size > 0) {
        const qsizetype room = qsizetype(BlockBuffer.size()) - BufferFill;
        const qsizetype count = std::min(size, room);
        std::memcpy(BlockBuffer.data() + BufferFill, bytes, size_t(count));
        bytes += count;
        size -= count;
        BufferFill += int(count);
        // A full buffer is compressed, and Compress sets BufferFill back to 0, so BufferFill stays
        // below 64 between calls.
        if (count == room)
            Compress();
    }
}

void TCrypt_md5::Final(void *digest)
{
    if (!IsInitialized)
        throw ECrypt_hash("Hash not initialized");
    // BufferFill is below 64 here, so the marker byte always fits.
    BlockBuffer[BufferFill] = 0x80;
    // Compress leaves a zeroed buffer, so the padding needs no more writing.
    if (BufferFill >= 56)
        Compress();
    // The length takes bytes 56 to 63. A fill of 56 or more leaves no room after the marker, so
    // that block was compressed first. For example, a 60-byte tail gets its marker at 60, then the
    // length goes into a fresh block.
    storeLittleEndian(BlockBuffer.data() + 56, BitCountLow);
    storeLittleEndian(BlockBuffer.data() + 60, BitCountHigh);
    Compress();
    auto *out = static_cast<quint8 *>(digest);
    for (int i = 0; i < 4; ++i)
        storeLittleEndian(out + 4 * i, DigestState[i]);
    // The digest has been written, so nothing of the message stays in the object.
    Burn();
}

// The transform of RFC 1321 section 3.4 over BlockBuffer.
void TCrypt_md5::Compress()
{
    std::array<quint32, 16> x;
    for (int i = 0; i < 16; ++i)
        x[i] = quint32(BlockBuffer[4 * i]) | quint32(BlockBuffer[4 * i + 1]) << 8 |
               quint32(BlockBuffer[4 * i + 2]) << 16 | quint32(BlockBuffer[4 * i + 3]) << 24;

    // Working registers; the block's result is added to the state only after all 64 steps.
    quint32 a = DigestState[0], b = DigestState[1], c = DigestState[2], d = DigestState[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        quint32 f;
        int k;
        // The round picks the mixing function and the order of message words. For example, i = 17
        // is round 1, with k = (5 * 17 + 1) % 16 = 6.
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            k = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            k = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            k = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            k = (7 * i) % 16;
            break;
        }
        const quint32 rotated = rotl(a + f + x[k] + T[i], Shifts[round][i % 4]);
        // The registers rotate one place each step, and only b takes the new value.
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    // The 32-bit additions wrap modulo 2^32.
    DigestState[0] += a;
    DigestState[1] += b;
    DigestState[2] += c;
    DigestState[3] += d;

    WipeBytes(x.data(), sizeof x);
    // Update and Final both count on an empty, zeroed buffer after each compression.
    BufferFill = 0;
    WipeBytes(BlockBuffer.data(), sizeof BlockBuffer);
}
