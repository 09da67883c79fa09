// Writes the features of the build's edition, one name a line, for the package's texts
// (packaging/edition_texts.cmake): edition_features <file>
#include "common/edition.h"

#include <cstdio>

namespace {

const char* name(werant::edition::Feature feature)
{
    using werant::edition::Feature;
    switch (feature) {
    case Feature::Catalogue:
        return "catalogue";
    case Feature::Declarations:
        return "declarations";
    case Feature::Vehicles:
        return "vehicles";
    case Feature::WebPages:
        return "web-pages";
    case Feature::AddOnPrograms:
        return "add-on-programs";
    case Feature::UpdateCheck:
        return "update-check";
    }
    // Reached only for a value outside the six cases above.
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "w");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    // One line for each feature of the edition named by buildTitle(), in the order features()
    // returns them.
    for (const werant::edition::Feature feature : werant::edition::features(werant::edition::buildTitle()))
        std::fprintf(file, "%s\n", name(feature));
    // The exit status also follows fclose, so an error that shows only when the buffer is flushed
    // still returns 1.
    return std::fclose(file) == 0 ? 0 : 1;
}
