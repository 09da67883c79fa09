// Any bytes as a category tree file: no crash, no undefined behaviour, and a tree whose links hold
// (every parent comes before its children and is exactly one level up).
#include "catalogue/category_tree_file.h"

#include <cstdint>
#include <cstdlib>

using werant::documents::CategoryTreeFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Not copied, so a read past the end of the file's bytes is caught.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const CategoryTreeFile tree = CategoryTreeFile::parse(bytes, QStringLiteral("tree.txt"));
    const auto& nodes = tree.nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const CategoryTreeFile::Node& node = nodes[i];
        if (node.parent >= int(i) || node.parent < -1)
            std::abort();
        if (node.parent == -1 ? node.depth != 0 : node.depth != nodes[size_t(node.parent)].depth + 1)
            std::abort();
    }
    if (!tree.error().isEmpty() && size == 0)
        std::abort();
    return 0;
}
