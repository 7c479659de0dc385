#pragma once

// The cipher and hash framework: a hash base, a cipher base and a block
// cipher base with its chaining modes. Misuse is reported by the three
// exception classes with English messages.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>

#include <functional>
#include <memory>
#include <stdexcept>

class QIODevice;

class ECrypt_hash : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ECrypt_cipher : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ECrypt_blockcipher : public ECrypt_cipher {
public:
    using ECrypt_cipher::ECrypt_cipher;
};

// a[i] ^= b[i] for the n first bytes.
void XorBlock(void *a, const void *b, qsizetype n);

// Fills key material with `value` in a way the compiler may not drop, even
// when the memory is about to be released.
void WipeBytes(void *data, qsizetype size, quint8 value = 0);

class TCrypt_hash : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Id READ GetId CONSTANT)
    Q_PROPERTY(QString Algorithm READ GetAlgorithm CONSTANT)
    Q_PROPERTY(int HashSize READ GetHashSize CONSTANT)

public:
    explicit TCrypt_hash(QObject *owner = nullptr);
    ~TCrypt_hash() override;

    virtual int GetId() const { return -1; }
    virtual QString GetAlgorithm() const { return {}; }
    virtual int GetHashSize() const { return -1; } // bits
    static bool SelfTest() { return false; }

    virtual void Init() {}
    virtual void Final(void * /*digest*/) {}
    virtual void Burn() {}
    virtual void Update(const void * /*data*/, qsizetype /*size*/) {}

    // The bytes of the text, without any terminator.
    void UpdateStr(QByteArrayView text);
    // Size bytes of the stream, read in pieces of 8192.
    void UpdateStream(QIODevice &stream, qint64 size);

protected:
    bool IsInitialized = false;
};

enum TCrypt_ciphermode { cmCBC = 0, cmCFB8bit = 1, cmCFBblock = 2, cmOFB = 3, cmCTR = 4 };

class TCrypt_cipher : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Id READ GetId CONSTANT)
    Q_PROPERTY(QString Algorithm READ GetAlgorithm CONSTANT)
    Q_PROPERTY(int MaxKeySize READ GetMaxKeySize CONSTANT)

public:
    explicit TCrypt_cipher(QObject *owner = nullptr);
    ~TCrypt_cipher() override;

    virtual int GetId() const { return -1; }
    virtual QString GetAlgorithm() const { return {}; }
    virtual int GetMaxKeySize() const { return -1; } // bits
    static bool SelfTest() { return false; }

    // Burns a previous key, then checks the size: more than 0, a multiple of
    // 4 and at most GetMaxKeySize bits, else "Invalid key size".
    virtual void Init(const void *key, int sizeBits, const void *vector);
    virtual void Burn();
    virtual void Reset() {}
    virtual void Encrypt(const void * /*in*/, void * /*out*/, qsizetype /*size*/) {}
    virtual void Decrypt(const void * /*in*/, void * /*out*/, qsizetype /*size*/) {}
    // Enciphered text as Base64, and back.
    virtual QByteArray EncryptString(QByteArrayView text);
    virtual QByteArray DecryptString(QByteArrayView text);

    // Keys the cipher with the digest of a pass phrase under the hash class,
    // with a null vector.
    template <class Hash>
    void InitStr(QByteArrayView text)
    {
        initFromDigest(text, [] { return std::unique_ptr<TCrypt_hash>(new Hash); });
    }

    // Size bytes from source to destination, in pieces of 8192.
    void EncryptStream(QIODevice &source, QIODevice &destination, qint64 size);
    void DecryptStream(QIODevice &source, QIODevice &destination, qint64 size);

protected:
    bool IsInitialized = false;

private:
    void initFromDigest(QByteArrayView text, const std::function<std::unique_ptr<TCrypt_hash>()> &makeHash);
    void transformStream(QIODevice &source, QIODevice &destination, qint64 size, bool encrypt);
};

class TCrypt_blockcipher : public TCrypt_cipher {
    Q_OBJECT
    Q_PROPERTY(int BlockSize READ GetBlockSize CONSTANT)

public:
    explicit TCrypt_blockcipher(QObject *owner = nullptr);

    TCrypt_ciphermode CipherMode = cmCBC;

    virtual void InitKey(const void *key, int sizeBits) = 0;
    virtual int GetBlockSize() const { return -1; } // bits
    virtual void SetIV(const void *vector) = 0;
    virtual void GetIV(void *vector) = 0;
    virtual void EncryptECB(const void *in, void *out) = 0;
    virtual void DecryptECB(const void *in, void *out) = 0;
    virtual void EncryptCBC(const void *in, void *out, qsizetype size) = 0;
    virtual void DecryptCBC(const void *in, void *out, qsizetype size) = 0;
    virtual void EncryptCFB8bit(const void *in, void *out, qsizetype size) = 0;
    virtual void DecryptCFB8bit(const void *in, void *out, qsizetype size) = 0;
    virtual void EncryptCFBblock(const void *in, void *out, qsizetype size) = 0;
    virtual void DecryptCFBblock(const void *in, void *out, qsizetype size) = 0;
    virtual void EncryptOFB(const void *in, void *out, qsizetype size) = 0;
    virtual void DecryptOFB(const void *in, void *out, qsizetype size) = 0;
    virtual void EncryptCTR(const void *in, void *out, qsizetype size) = 0;
    virtual void DecryptCTR(const void *in, void *out, qsizetype size) = 0;

    // The chaining operation that CipherMode names.
    void Encrypt(const void *in, void *out, qsizetype size) override;
    void Decrypt(const void *in, void *out, qsizetype size) override;
    // Always CFB-8, whatever CipherMode says, from the current chain value.
    QByteArray EncryptString(QByteArrayView text) override;
    QByteArray DecryptString(QByteArrayView text) override;
};
