/*
 * Wraps libsodium for the update lists. A signed list is one signature line followed by the body,
 * and verify splits it at the first newline and checks the signature over the body bytes exactly.
 * SHA-256 is computed incrementally in a fixed, aligned buffer that holds libsodium's state. Key
 * generation, signing, verifying and the hash's constructor call initialise first.
 */
#include "signing.h"

#include "common/error.h"
#include "update/update_key.h"

#include <QFile>

#include <sodium.h>

namespace werant::update::signing {

namespace {

const QByteArray signaturePrefix = QByteArrayLiteral("ed25519:");

void initialise()
{
    if (sodium_init() < 0)
        throw Error(QStringLiteral("Nie można uruchomić biblioteki kryptograficznej"));
}

// The header gives the hash state only 128 bytes; if libsodium's state grows past that, the build
// fails here instead of writing beyond the buffer.
static_assert(sizeof(crypto_hash_sha256_state) <= 128);

}  // namespace

KeyPair generateKeyPair()
{
    initialise();
    KeyPair pair;
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char*>(pair.secretKey.data()));
    return pair;
}

QByteArray builtInPublicKey()
{
    return QByteArray::fromHex(WERANT_UPDATE_PUBLIC_KEY);
}

QByteArray sign(const QByteArray& body, const QByteArray& secretKey)
{
    initialise();
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        throw Error(QStringLiteral("Nieprawidłowy klucz prywatny"));
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(body.constData()), body.size(),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    // The 64-byte signature becomes 128 hex digits, so the first line is "ed25519:" plus 128
    // digits, then a newline and the body unchanged.
    return signaturePrefix + signature.toHex() + '\n' + body;
}

QByteArray verify(const QByteArray& signedList, const QByteArray& publicKey)
{
    initialise();
    // When there is no newline, end is -1 and the check below throws; trimmed lets a trailing
    // carriage return or spaces on the signature line pass.
    const qsizetype end = signedList.indexOf('\n');
    const QByteArray line = signedList.left(end).trimmed();
    if (end < 0 || !line.startsWith(signaturePrefix))
        throw Error(QStringLiteral("Lista aktualizacji nie ma podpisu"));
    const QByteArray signature = QByteArray::fromHex(line.mid(signaturePrefix.size()));
    const QByteArray body = signedList.mid(end + 1);
    // The key and signature lengths are checked first because libsodium reads fixed lengths
    // through these pointers; a signature that does not decode to 64 bytes fails here.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES ||
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                    reinterpret_cast<const unsigned char*>(body.constData()), body.size(),
                                    reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0)
        throw Error(QStringLiteral("Nieprawidłowy podpis listy aktualizacji"));
    return body;
}

Sha256::Sha256()
{
    initialise();
    crypto_hash_sha256_init(reinterpret_cast<crypto_hash_sha256_state*>(state_));
}

void Sha256::add(const QByteArray& data)
{
    crypto_hash_sha256_update(reinterpret_cast<crypto_hash_sha256_state*>(state_),
                              reinterpret_cast<const unsigned char*>(data.constData()), data.size());
}

QByteArray Sha256::result()
{
    QByteArray digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256_final(reinterpret_cast<crypto_hash_sha256_state*>(state_),
                             reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

QByteArray sha256File(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Nie można odczytać pliku %1: %2").arg(path, file.errorString()));
    Sha256 hash;
    // Reads in 1 MiB pieces so a large file is never held whole in memory; a read failure is
    // caught after the loop by file.error().
    while (!file.atEnd())
        hash.add(file.read(1024 * 1024));
    if (file.error() != QFile::NoError)
        throw Error(QStringLiteral("Nie można odczytać pliku %1: %2").arg(path, file.errorString()));
    return hash.result();
}

}  // namespace werant::update::signing
