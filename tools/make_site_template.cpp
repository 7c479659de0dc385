// Writes the site template at build time: a clean copy to install, and the
// one under the build tree's data root, where the program runs from.

#include "tools/site_template.h"

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <template sites folder> <build tree sites folder>\n", argv[0]);
        return 2;
    }
    try {
        WriteSiteTemplate(QString::fromLocal8Bit(argv[1]), ExistingIndex::Replace);
        // The build tree's index of sites and settings may hold the sites of
        // someone running the program from there: they are kept.
        WriteSiteTemplate(QString::fromLocal8Bit(argv[2]), ExistingIndex::Keep);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "make_site_template: %s\n", error.what());
        return 1;
    }
    return 0;
}
