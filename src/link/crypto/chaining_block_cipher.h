#pragma once

// The block cipher base with its vector, its chaining value and the
// chaining modes, for 16-byte blocks (TCrypt_blockcipher128) and 8-byte
// blocks (TCrypt_blockcipher64). A concrete cipher adds InitKey and the ECB
// pair. Every operation but Init and Burn needs an initialized cipher;
// `in` and `out` may be the same buffer.

#include "link/crypto/crypt_base.h"

#include <array>

template <int BlockBytes>
class ChainingBlockCipher : public TCrypt_blockcipher {
public:
    using TCrypt_blockcipher::TCrypt_blockcipher;

    // Schedules the key and sets IV to the vector, or with a null vector to
    // the encryption of the zero block under the new key; then Reset.
    void Init(const void *key, int sizeBits, const void *vector) override;
    // Fills IV and ChainValue with 0xFF and leaves the cipher uninitialized.
    void Burn() override;
    // ChainValue := IV.
    void Reset() override;
    int GetBlockSize() const override { return BlockBytes * 8; }
    // IV := vector, then Reset.
    void SetIV(const void *vector) override;
    // The current chaining value, not IV.
    void GetIV(void *vector) override;

    // CBC for the whole blocks; a tail of r bytes is XORed with the first r
    // bytes of the encrypted chaining value, in both directions.
    void EncryptCBC(const void *in, void *out, qsizetype size) override;
    void DecryptCBC(const void *in, void *out, qsizetype size) override;
    void EncryptCFB8bit(const void *in, void *out, qsizetype size) override;
    void DecryptCFB8bit(const void *in, void *out, qsizetype size) override;
    void EncryptCFBblock(const void *in, void *out, qsizetype size) override;
    void DecryptCFBblock(const void *in, void *out, qsizetype size) override;
    void EncryptOFB(const void *in, void *out, qsizetype size) override;
    void DecryptOFB(const void *in, void *out, qsizetype size) override;
    void EncryptCTR(const void *in, void *out, qsizetype size) override;
    void DecryptCTR(const void *in, void *out, qsizetype size) override;

    // Adds one to ChainValue read as a big-endian counter; a carry out of
    // the first byte is lost.
    void IncCounter();

protected:
    using Block = std::array<quint8, BlockBytes>;

    void RequireInitialized() const;

    Block IV{};
    Block ChainValue{};

private:
    void cfbBlock(const quint8 *in, quint8 *out, qsizetype size, bool encrypt);
    void cfb8(const quint8 *in, quint8 *out, qsizetype size, bool encrypt);
    void ofb(const quint8 *in, quint8 *out, qsizetype size);
    void ctr(const quint8 *in, quint8 *out, qsizetype size);
    void streamTail(const quint8 *in, quint8 *out, qsizetype size);
};

extern template class ChainingBlockCipher<16>;
extern template class ChainingBlockCipher<8>;

using TCrypt_blockcipher128 = ChainingBlockCipher<16>;
using TCrypt_blockcipher64 = ChainingBlockCipher<8>;
