// Any bytes as an update list: once as a list signed with the right key, so the fuzzer reaches
// every field the updater reads, and once as they came, so the signature line is read too. Either
// the list is refused with werant::Error or it is the expected edition's list and every path it names
// stays inside the program folder and out of the updater's work folder.
#include "common/error.h"
#include "update/signing.h"
#include "update/update_list.h"

#include <cstdint>
#include <cstdlib>

using namespace werant;
using namespace werant::update;

namespace {

const QString listName = QStringLiteral("selupt.txt");

void check(const UpdateList& list)
{
    if (list.listName != listName)
        std::abort();
    for (const UpdateFile& file : list.files) {
        if (confinedRelativePath(file.name) != file.name || confinedRelativePath(file.target) != file.target ||
            inWorkFolder(file.target))
            std::abort();
        if (file.size < 0 || file.sha256.size() != 32)
            std::abort();
    }
    // Comparing with itself and an installed version must be well defined for any accepted version.
    if (compareVersions(list.version, list.version) != 0)
        std::abort();
    compareVersions(list.version, QStringLiteral("1.0"));
}

void parse(const QByteArray& signedList, const QByteArray& publicKey)
{
    try {
        check(
            UpdateList::parse(signedList, publicKey, listName, QStringLiteral("dd/mm/yyyy"), QStringLiteral("hh:nn")));
    } catch (const Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const signing::KeyPair keys = signing::generateKeyPair();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    parse(signing::sign(bytes, keys.secretKey), keys.publicKey);
    parse(bytes, keys.publicKey);
    return 0;
}
