// Ed25519 signatures of update lists and SHA-256 digests of update files (libsodium).
#pragma once

#include <QByteArray>
#include <QString>

namespace werant::update::signing {

struct KeyPair {
    QByteArray publicKey;  // 32 bytes
    QByteArray secretKey;  // 64 bytes
};

KeyPair generateKeyPair();
// The public key compiled into this build (empty when the build has none).
QByteArray builtInPublicKey();

// A signed list: the line "ed25519:<signature in hex>" followed by `body` exactly as given.
QByteArray sign(const QByteArray& body, const QByteArray& secretKey);
// The body of a signed list; throws werant::Error when the signature line is missing or does not
// match `publicKey`.
QByteArray verify(const QByteArray& signedList, const QByteArray& publicKey);

// Incremental SHA-256, so a download is hashed as it arrives.
class Sha256 {
public:
    Sha256();
    void add(const QByteArray& data);
    QByteArray result();  // 32 bytes

private:
    alignas(64) unsigned char state_[128];
};

// The SHA-256 of a file; throws werant::Error when it cannot be read.
QByteArray sha256File(const QString& path);

}  // namespace werant::update::signing
