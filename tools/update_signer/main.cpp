// The maker's update signer: creates the signing key pair and publishes signed update lists.
//   update_signer keygen <secret key file>              writes the secret key, prints the public key
//   update_signer sign <secret key file> <draft> <files folder> <list>
//                                                       fills in sizes and SHA-256s and the list's own file
//                                                       name (the one it is published under), signs,
//                                                       writes <list>
//   update_signer hash <file>...                        prints the SHA-256 and size of each file
#include "common/error.h"
#include "update/publisher.h"
#include "update/signing.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

using namespace werant;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Nie można odczytać pliku %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& data, QFileDevice::Permissions permissions = {})
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        throw Error(QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, file.errorString()));
    if (permissions)
        file.setPermissions(permissions);
    if (!file.commit())
        throw Error(QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, file.errorString()));
}

int run(const QStringList& arguments, QTextStream& out)
{
    const QString command = arguments.value(1);
    if (command == QLatin1String("keygen") && arguments.size() == 3) {
        const update::signing::KeyPair pair = update::signing::generateKeyPair();
        // The secret key never leaves the maker's machine: readable by its owner only.
        writeFile(arguments[2], pair.secretKey.toHex() + '\n', QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out << QString::fromLatin1(pair.publicKey.toHex()) << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("sign") && arguments.size() == 6) {
        const QByteArray secretKey = QByteArray::fromHex(readFile(arguments[2]).trimmed());
        writeFile(arguments[5], update::publishList(readFile(arguments[3]), arguments[4], secretKey,
                                                    QFileInfo(arguments[5]).fileName()));
        return 0;
    }
    if (command == QLatin1String("hash") && arguments.size() >= 3) {
        for (const QString& path : arguments.mid(2))
            out << QString::fromLatin1(update::signing::sha256File(path).toHex()) << ' ' << QFileInfo(path).size()
                << ' ' << path << Qt::endl;
        return 0;
    }
    out << QStringLiteral(
               "użycie: update_signer keygen <klucz> | sign <klucz> <szkic> <folder plików> <lista> | "
               "hash <plik>...")
        << Qt::endl;
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    try {
        return run(QCoreApplication::arguments(), out);
    } catch (const Error& error) {
        QTextStream(stderr) << error.message() << Qt::endl;
        return 1;
    }
}
