/*
 * Builds the chaining modes on the single-block EncryptECB and DecryptECB that a concrete cipher
 * supplies. Init schedules the key, fixes IV and copies it into ChainValue. Every mode then reads
 * and advances ChainValue, so consecutive calls continue one stream until Reset or SetIV starts
 * again from IV. CBC, CFB-block and OFB loop over whole blocks and pass any remainder to
 * streamTail, while CFB8 and CTR handle every byte themselves.
 */
#include "link/crypto/chaining_block_cipher.h"

#include <cstring>

namespace {

const auto *bytesOf(const void *p)
{
    return static_cast<const quint8 *>(p);
}

auto *bytesOf(void *p)
{
    return static_cast<quint8 *>(p);
}

} // namespace

template <int N>
void ChainingBlockCipher<N>::RequireInitialized() const
{
    if (!IsInitialized)
        throw ECrypt_blockcipher("Cipher not initialized");
}

template <int N>
void ChainingBlockCipher<N>::Init(const void *key, int sizeBits, const void *vector)
{
    // The base Init burns any earlier key and rejects a bad size before InitKey runs; it also sets
    // IsInitialized, which Reset below requires.
    TCrypt_cipher::Init(key, sizeBits, vector);
    InitKey(key, sizeBits);
    if (vector) {
        std::memcpy(IV.data(), vector, N);
    } else {
        IV.fill(0);
        // Needs the key scheduled just above, since the vector becomes the zero block encrypted
        // under it.
        EncryptECB(IV.data(), IV.data());
    }
    Reset();
}

template <int N>
void ChainingBlockCipher<N>::Burn()
{
    WipeBytes(IV.data(), N, 0xFF);
    WipeBytes(ChainValue.data(), N, 0xFF);
    TCrypt_blockcipher::Burn();
}

template <int N>
void ChainingBlockCipher<N>::Reset()
{
    RequireInitialized();
    ChainValue = IV;
}

template <int N>
void ChainingBlockCipher<N>::SetIV(const void *vector)
{
    RequireInitialized();
    std::memcpy(IV.data(), vector, N);
    Reset();
}

template <int N>
void ChainingBlockCipher<N>::GetIV(void *vector)
{
    RequireInitialized();
    // After a call this is the state a later call would continue from, so saving it and passing it
    // to SetIV resumes the stream.
    std::memcpy(vector, ChainValue.data(), N);
}

template <int N>
void ChainingBlockCipher<N>::IncCounter()
{
    // Carries leftwards while a byte wraps to 0: with N 8, a value ending 00 FF FF becomes one
    // ending 01 00 00.
    for (int i = N - 1; i >= 0 && ++ChainValue[i] == 0; --i) {
    }
}

// The partial last block of CBC, CFB-block and OFB: the chaining value is
// encrypted once more and its first bytes are the key stream.
template <int N>
void ChainingBlockCipher<N>::streamTail(const quint8 *in, quint8 *out, qsizetype size)
{
    if (size == 0)
        return;
    // ChainValue keeps the encrypted value, so a later call continues from it; the tail bytes
    // themselves are never fed back.
    EncryptECB(ChainValue.data(), ChainValue.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = in[i] ^ ChainValue[i];
}

template <int N>
void ChainingBlockCipher<N>::EncryptCBC(const void *in, void *out, qsizetype size)
{
    RequireInitialized();
    const quint8 *src = bytesOf(in);
    quint8 *dst = bytesOf(out);
    // Size rounded down to whole blocks: N 16 and size 37 give whole 32 and a 5-byte tail.
    const qsizetype whole = size / N * N;
    for (qsizetype i = 0; i < whole; i += N) {
        Block block;
        std::memcpy(block.data(), src + i, N);
        XorBlock(block.data(), ChainValue.data(), N);
        // The ciphertext block becomes the chaining value of the next block before being copied
        // out.
        EncryptECB(block.data(), ChainValue.data());
        std::memcpy(dst + i, ChainValue.data(), N);
    }
    streamTail(src + whole, dst + whole, size - whole);
}

template <int N>
void ChainingBlockCipher<N>::DecryptCBC(const void *in, void *out, qsizetype size)
{
    RequireInitialized();
    const quint8 *src = bytesOf(in);
    quint8 *dst = bytesOf(out);
    const qsizetype whole = size / N * N;
    for (qsizetype i = 0; i < whole; i += N) {
        Block cipherBlock;
        // Kept before out is written, since in and out may be the same buffer; it becomes the next
        // chaining value.
        std::memcpy(cipherBlock.data(), src + i, N);
        Block block;
        DecryptECB(cipherBlock.data(), block.data());
        XorBlock(block.data(), ChainValue.data(), N);
        std::memcpy(dst + i, block.data(), N);
        ChainValue = cipherBlock;
    }
    // After the whole blocks both directions hold the last ciphertext block in ChainValue, so the
    // tail XOR gives back the same bytes.
    streamTail(src + whole, dst + whole, size - whole);
}

template <int N>
void ChainingBlockCipher<N>::cfb8(const quint8 *in, quint8 *out, qsizetype size, bool encrypt)
{
    RequireInitialized();
    for (qsizetype i = 0; i < size; ++i) {
        Block keystream;
        // One block encryption per byte, of which only the first key stream byte is used.
        EncryptECB(ChainValue.data(), keystream.data());
        const quint8 input = in[i];
        const quint8 output = input ^ keystream[0];
        out[i] = output;
        // Shifts the register one byte left and appends the ciphertext byte, the output when
        // encrypting and the input when decrypting, so both sides feed the same byte.
        std::memmove(ChainValue.data(), ChainValue.data() + 1, N - 1);
        ChainValue[N - 1] = encrypt ? output : input;
    }
}

template <int N>
void ChainingBlockCipher<N>::cfbBlock(const quint8 *in, quint8 *out, qsizetype size, bool encrypt)
{
    RequireInitialized();
    const qsizetype whole = size / N * N;
    for (qsizetype i = 0; i < whole; i += N) {
        Block cipherBlock;
        // When decrypting, the ciphertext is the input and must be saved before out, which may be
        // the same buffer, is overwritten.
        if (!encrypt)
            std::memcpy(cipherBlock.data(), in + i, N);
        EncryptECB(ChainValue.data(), ChainValue.data());
        for (int j = 0; j < N; ++j)
            out[i + j] = in[i + j] ^ ChainValue[j];
        if (encrypt)
            std::memcpy(cipherBlock.data(), out + i, N);
        ChainValue = cipherBlock;
    }
    streamTail(in + whole, out + whole, size - whole);
}

template <int N>
void ChainingBlockCipher<N>::ofb(const quint8 *in, quint8 *out, qsizetype size)
{
    RequireInitialized();
    const qsizetype whole = size / N * N;
    for (qsizetype i = 0; i < whole; i += N) {
        // The encrypted value is the next state and is never mixed with data, so encryption and
        // decryption are the same operation.
        EncryptECB(ChainValue.data(), ChainValue.data());
        for (int j = 0; j < N; ++j)
            out[i + j] = in[i + j] ^ ChainValue[j];
    }
    streamTail(in + whole, out + whole, size - whole);
}

// Every block, the tail included, takes a fresh key stream block and moves
// the counter on.
template <int N>
void ChainingBlockCipher<N>::ctr(const quint8 *in, quint8 *out, qsizetype size)
{
    RequireInitialized();
    for (qsizetype i = 0; i < size; i += N) {
        Block keystream;
        EncryptECB(ChainValue.data(), keystream.data());
        IncCounter();
        // With N 16 and size 20 the second pass uses 4 key stream bytes yet still advances the
        // counter, so a later call starts on a fresh counter.
        const qsizetype count = std::min<qsizetype>(N, size - i);
        for (qsizetype j = 0; j < count; ++j)
            out[i + j] = in[i + j] ^ keystream[j];
    }
}

template <int N>
void ChainingBlockCipher<N>::EncryptCFB8bit(const void *in, void *out, qsizetype size)
{
    cfb8(bytesOf(in), bytesOf(out), size, true);
}

template <int N>
void ChainingBlockCipher<N>::DecryptCFB8bit(const void *in, void *out, qsizetype size)
{
    cfb8(bytesOf(in), bytesOf(out), size, false);
}

template <int N>
void ChainingBlockCipher<N>::EncryptCFBblock(const void *in, void *out, qsizetype size)
{
    cfbBlock(bytesOf(in), bytesOf(out), size, true);
}

template <int N>
void ChainingBlockCipher<N>::DecryptCFBblock(const void *in, void *out, qsizetype size)
{
    cfbBlock(bytesOf(in), bytesOf(out), size, false);
}

template <int N>
void ChainingBlockCipher<N>::EncryptOFB(const void *in, void *out, qsizetype size)
{
    ofb(bytesOf(in), bytesOf(out), size);
}

template <int N>
void ChainingBlockCipher<N>::DecryptOFB(const void *in, void *out, qsizetype size)
{
    ofb(bytesOf(in), bytesOf(out), size);
}

template <int N>
void ChainingBlockCipher<N>::EncryptCTR(const void *in, void *out, qsizetype size)
{
    ctr(bytesOf(in), bytesOf(out), size);
}

template <int N>
void ChainingBlockCipher<N>::DecryptCTR(const void *in, void *out, qsizetype size)
{
    ctr(bytesOf(in), bytesOf(out), size);
}

template class ChainingBlockCipher<16>;
template class ChainingBlockCipher<8>;
