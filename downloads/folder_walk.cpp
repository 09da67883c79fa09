#include "folder_walk.h"

#include "common/error.h"

#include <QCollator>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace werant::documents {

namespace fs = std::filesystem;

namespace {

constexpr const char* separators = "/";

NativeName nativeName(const fs::path::value_type* name)
{
    return QByteArray(name);
}

QString shown(const NativeName& name)
{
    return QFile::decodeName(name);
}

fs::path toPath(const NativeName& path)
{
    return fs::path(path.toStdString());
}

Error unreadable(const NativeName& folder, const std::error_code& error)
{
    return Error(QStringLiteral("Nie można odczytać folderu %1: %2")
                     .arg(QDir::toNativeSeparators(shownPath(folder)), QString::fromLocal8Bit(error.message())));
}

// Lists `directory` into `nodes`; the error when `directory` itself cannot be listed.
std::error_code walk(const fs::path& directory, qsizetype parent, QList<FolderNode>& nodes)
{
    std::error_code error;
    fs::directory_iterator entries(directory, error);
    if (error)
        return error;
    for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        const fs::path::string_type& full = entry.path().native();
        // The name is read in place: no copy of the path for every folder.
        const std::size_t nameStart = full.find_last_of(separators) + 1;
        if (nameStart >= full.size() || full[nameStart] == '.')
            continue;
        // Both answers come from the listing itself, except for a link, which costs one look at its target.
        std::error_code typeError;
        const bool link = entry.is_symlink(typeError);
        if (!entry.is_directory(typeError))
            continue;
        const NativeName name = nativeName(full.c_str() + nameStart);
        nodes.append({shown(name), name, parent});
        // A sub-folder that cannot be listed keeps its node, without children.
        if (!link)
            walk(entry.path(), nodes.size() - 1, nodes);
    }
    return {};
}

}  // namespace

QList<FolderNode> walkFolders(const QString& root)
{
    QList<FolderNode> nodes;
    const NativeName native = nativePath(root);
    const std::error_code error = walk(toPath(native), -1, nodes);
    if (error && error != std::errc::no_such_file_or_directory)
        throw unreadable(native, error);
    return nodes;
}

QList<FileEntry> listFiles(const NativeName& folder)
{
    std::error_code error;
    fs::directory_iterator entries(toPath(folder), error);
    if (error)
        throw unreadable(folder, error);
    QList<FileEntry> files;
    for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
        const fs::path::string_type& full = entries->path().native();
        const std::size_t nameStart = full.find_last_of(separators) + 1;
        if (nameStart >= full.size() || full[nameStart] == '.')
            continue;
        std::error_code typeError;
        if (!entries->is_regular_file(typeError))
            continue;
        const NativeName name = nativeName(full.c_str() + nameStart);
        files.append({shown(name), name});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Two names that show alike keep an order of their own.
    std::sort(files.begin(), files.end(), [&collator](const FileEntry& a, const FileEntry& b) {
        const int order = collator.compare(a.name, b.name);
        return order != 0 ? order < 0 : a.nativeName < b.nativeName;
    });
    return files;
}

bool isFolder(const NativeName& path)
{
    std::error_code error;
    return fs::is_directory(toPath(path), error);
}

NativeName nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

QString shownPath(const NativeName& path)
{
    return shown(path);
}

NativeName nativeChild(const NativeName& folder, const NativeName& name)
{
    return folder + '/' + name;
}

QUrl localFileUrl(const NativeName& path)
{
    // A name that is not valid text would come back from its shown form as other bytes: the address
    // then carries the bytes themselves, percent-encoded.
    if (QFile::encodeName(shownPath(path)) != path)
        return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode);
    return QUrl::fromLocalFile(shownPath(path));
}

}  // namespace werant::documents
