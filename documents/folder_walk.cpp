#include "folder_walk.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace werant::documents {

namespace fs = std::filesystem;

namespace {

#ifdef Q_OS_WIN
constexpr const wchar_t* separators = L"\\/";
#else
constexpr const char* separators = "/";
#endif

QString decode(const fs::path::value_type* name)
{
#ifdef Q_OS_WIN
    return QString::fromWCharArray(name);
#else
    return QFile::decodeName(name);
#endif
}

fs::path toNative(const QString& path)
{
#ifdef Q_OS_WIN
    return fs::path(path.toStdWString());
#else
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

void walk(const fs::path& directory, qsizetype parent, QList<FolderNode>& nodes)
{
    std::error_code error;
    fs::directory_iterator entries(directory, error);
    // The end iterator both when listing fails and when the folder is empty.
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
        nodes.append({decode(full.c_str() + nameStart), parent});
        if (!link)
            walk(entry.path(), nodes.size() - 1, nodes);
    }
}

}  // namespace

QList<FolderNode> walkFolders(const QString& root)
{
    QList<FolderNode> nodes;
    walk(toNative(root), -1, nodes);
    return nodes;
}

}  // namespace werant::documents
