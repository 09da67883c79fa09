// The one way a path held as QString reaches std::filesystem: as the same bytes QFile gives the system,
// so that a file checked, opened, renamed and removed by either is always the same file.
#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

namespace werant {

inline std::filesystem::path nativePath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

}  // namespace werant
