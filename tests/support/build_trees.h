// The source and build trees of the build, for the tests that read the
// sources or run what the build made. CMake writes them into build_trees.cpp
// in the build tree, which every test links: no test's own object holds a
// path, so a compiler cache serves the tests to a clone anywhere.
#pragma once

#include <QString>

QString SourceTree();
QString BuildTree();
