#pragma once

// AES (FIPS-197): 128-bit block, keys of 128, 192 or 256 bits, with
// table-driven rounds. A key of another length is zero-extended to the next
// of those three lengths.

#include "link/crypto/chaining_block_cipher.h"

class TCrypt_rijndael final : public TCrypt_blockcipher128 {
    Q_OBJECT

public:
    explicit TCrypt_rijndael(QObject *owner = nullptr);
    ~TCrypt_rijndael() override;

    int GetId() const override { return 9; }
    QString GetAlgorithm() const override { return QStringLiteral("Rijndael"); }
    int GetMaxKeySize() const override { return 256; }
    // Known answers for the three key lengths, encrypting and decrypting.
    static bool SelfTest();

    void Burn() override;
    void InitKey(const void *key, int sizeBits) override;
    void EncryptECB(const void *in, void *out) override;
    void DecryptECB(const void *in, void *out) override;

private:
    static constexpr int MaxRounds = 14;
    using RoundKeys = std::array<std::array<quint32, 4>, MaxRounds + 1>;

    int RoundCount = 0;
    RoundKeys EncRoundKeys{};
    RoundKeys DecRoundKeys{};
};
