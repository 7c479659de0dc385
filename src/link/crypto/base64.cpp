/*
 * Converts bytes to and from Base64 text with a 64-character alphabet and '=' padding. Encoding
 * packs each 3 input bytes into a 24-bit group and splits it into four 6-bit indexes. Decoding
 * looks each character up in a 256-entry reverse table built at compile time and unpacks whole
 * 4-character groups only.
 */
#include "link/crypto/base64.h"

#include <array>

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char Pad = '=';

constexpr std::array<quint8, 256> makeValues()
{
    // Zero-filled first, so every byte outside the alphabet, '=' included, decodes to 0 and adds
    // no bits to its group.
    std::array<quint8, 256> values{};
    for (int i = 0; i < 64; ++i)
        values[quint8(Alphabet[i])] = quint8(i);
    return values;
}

constexpr std::array<quint8, 256> Values = makeValues();

} // namespace

void Base64Encode(const void *in, char *out, qsizetype size)
{
    const auto *src = static_cast<const quint8 *>(in);
    for (qsizetype i = 0; i < size; i += 3, out += 4) {
        const qsizetype left = size - i;
        // Missing bytes of a short last group count as zero: with left 2, the bytes 0x4D 0x61 give
        // group 0x4D6100 and the characters T, W, E and one '='.
        const quint32 group =
            quint32(src[i]) << 16 | (left > 1 ? quint32(src[i + 1]) << 8 : 0) | (left > 2 ? quint32(src[i + 2]) : 0);
        out[0] = Alphabet[group >> 18 & 0x3F];
        out[1] = Alphabet[group >> 12 & 0x3F];
        out[2] = left > 1 ? Alphabet[group >> 6 & 0x3F] : Pad;
        out[3] = left > 2 ? Alphabet[group & 0x3F] : Pad;
    }
}

QByteArray Base64EncodeStr(QByteArrayView in)
{
    QByteArray out((in.size() + 2) / 3 * 4, Qt::Uninitialized);
    Base64Encode(in.data(), out.data(), in.size());
    return out;
}

qsizetype Base64Decode(const char *in, void *out, qsizetype size)
{
    auto *dst = static_cast<quint8 *>(out);
    qsizetype written = 0;
    for (qsizetype i = 0; i + 4 <= size; i += 4) {
        const quint32 group = quint32(Values[quint8(in[i])]) << 18 | quint32(Values[quint8(in[i + 1])]) << 12 |
                              quint32(Values[quint8(in[i + 2])]) << 6 | quint32(Values[quint8(in[i + 3])]);
        const int bytes = in[i + 2] == Pad ? 1 : in[i + 3] == Pad ? 2 : 3;
        for (int b = 0; b < bytes; ++b)
            dst[written++] = quint8(group >> (16 - 8 * b));
    }
    return written;
}

QByteArray Base64DecodeStr(QByteArrayView in)
{
    // Sized for full groups, then cut to what was written: 8 characters ending in '==' reserve 6
    // bytes and keep 4.
    QByteArray out(in.size() / 4 * 3, Qt::Uninitialized);
    out.truncate(Base64Decode(in.data(), out.data(), in.size()));
    return out;
}
