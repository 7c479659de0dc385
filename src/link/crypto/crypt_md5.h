#pragma once

// The MD5 message digest of RFC 1321.

#include "link/crypto/crypt_base.h"

#include <array>

class TCrypt_md5 final : public TCrypt_hash {
    Q_OBJECT

public:
    static constexpr int DigestBytes = 16;

    explicit TCrypt_md5(QObject *owner = nullptr);
    ~TCrypt_md5() override;

    int GetId() const override { return 16; }
    QString GetAlgorithm() const override { return QStringLiteral("MD5"); }
    int GetHashSize() const override { return DigestBytes * 8; }
    // Known answers of the RFC 1321 test suite.
    static bool SelfTest();

    void Init() override;
    // Pads, writes the 16-byte digest and burns the state. Raises
    // "Hash not initialized" before Init, and after Final or Burn.
    void Final(void *digest) override;
    void Burn() override;
    void Update(const void *data, qsizetype size) override;

private:
    void Compress();

    quint32 BitCountHigh = 0;
    quint32 BitCountLow = 0;
    int BufferFill = 0;
    std::array<quint32, 4> DigestState{};
    std::array<quint8, 64> BlockBuffer{};
};
