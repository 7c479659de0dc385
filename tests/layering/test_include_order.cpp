// Dependence runs one way: a folder includes only its own headers and those
// of the folders below it. This test reads every quoted #include under src/
// and tools/ and names each one that points upwards.

#include "support/build_trees.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The folders in their order of dependence; folders of one rank may not
// include each other.
struct Layer {
    // Start of a path relative to src/, or relative to the root for files under tools/.
    QString prefix;
    // An include may only point to a lower rank or to its own prefix.
    int rank;
};
const QList<Layer> &Layers()
{
    // link/ has rank 3 like tools/, and link/forms/ has 4, so link/forms/ may include link/ but
    // not the reverse, and tools/ and link/ may not include each other.
    static const QList<Layer> layers{
        {"platform/dbase/", 0}, {"platform/ui/", 1}, {"site/", 2},   {"tools/", 3},
        {"link/forms/", 4},     {"link/", 3},        {"config/", 5}, {"transfer/", 6},
        {"supervision/", 7},    {"reports/", 7},     {"app/", 8},
    };
    return layers;
}

// The layer of a path relative to src/ (or "tools/..."); the longest prefix wins.
std::optional<Layer> LayerOf(const QString &path)
{
    // Longest prefix wins: "link/forms/a.h" matches both link/ (5 characters) and link/forms/
    // (11), so it gets rank 4.
    std::optional<Layer> found;
    for (const Layer &layer : Layers())
        if (path.startsWith(layer.prefix) && (!found || layer.prefix.size() > found->prefix.size()))
            found = layer;
    return found;
}

// Every upward include of the tree at sourceRoot, as "file:line: include".
QStringList UpwardIncludes(const QString &sourceRoot)
{
    // Captures only quoted includes; angle-bracket includes are never examined.
    static const QRegularExpression includeLine(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    QStringList found;
    const QDir root(sourceRoot);
    for (const QString &top : {QStringLiteral("src"), QStringLiteral("tools")}) {
        QDirIterator it(root.filePath(top), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QString relative = root.relativeFilePath(file);
            // Files of src/ are named as their includes name them; main.cpp belongs to the program.
            const QString layerPath = top == "src" ? relative.mid(4) : relative;
            // A file outside every prefix is reported once, and its includes are not read.
            const std::optional<Layer> own = LayerOf(layerPath == "main.cpp" ? "app/main.cpp" : layerPath);
            if (!own) {
                found << relative + ": in no known folder";
                continue;
            }
            QFile in(file);
            if (!in.open(QIODevice::ReadOnly)) {
                found << relative + ": unreadable";
                continue;
            }
            int lineNumber = 0;
            while (!in.atEnd()) {
                const QString line = QString::fromUtf8(in.readLine());
                ++lineNumber;
                const QRegularExpressionMatch match = includeLine.match(line);
                if (!match.hasMatch())
                    continue;
                const QString target = match.captured(1);
                if (!target.contains('/'))
                    continue; // a header beside the file
                const std::optional<Layer> theirs = LayerOf(target);
                const bool sameFolder = theirs && theirs->prefix == own->prefix;
                if (!theirs || (!sameFolder && theirs->rank >= own->rank))
                    found << QStringLiteral("%1:%2: %3").arg(relative).arg(lineNumber).arg(target);
            }
        }
    }
    return found;
}

// Copies every file under from into to, keeping relative paths and creating folders; a failed copy
// records a test failure and ends the copying.
void CopyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).path());
        QVERIFY(QFile::copy(file, target));
    }
}

} // namespace

class TestIncludeOrder : public QObject {
    Q_OBJECT
private slots:
    void treeIncludesOnlyDownwards()
    {
        // The real checkout must have no upward include; the failure message lists each one on its
        // own line.
        const QStringList upward = UpwardIncludes(SourceTree());
        QVERIFY2(upward.isEmpty(), qPrintable(upward.join('\n')));
    }

    // The link core runs without widgets: its forms are a library of their own.
    void linkCoreLinksNoWidgets()
    {
        // The build gives the link core's libraries as one space-separated string, which the
        // message prints when a check fails.
        const QStringList libraries = QString(LINK_CORE_LIBRARIES).split(' ');
        QVERIFY2(libraries.contains("Qt6::Network"), LINK_CORE_LIBRARIES);
        QVERIFY2(!libraries.contains("Qt6::Widgets") && !libraries.contains("Qt6::Gui"), LINK_CORE_LIBRARIES);
    }

    void upwardIncludesAreNamed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("include");
        // Each row adds one include that breaks the order or points to no known folder; the last
        // row targets a folder missing from Layers.
        QTest::newRow("site includes the app") << "src/site/site_bd.cpp"
                                               << "app/sdi_app_form.h";
        QTest::newRow("link core includes its forms") << "src/link/session_link.cpp"
                                                      << "link/forms/form_com.h";
        QTest::newRow("dBase layer includes the toolkit") << "src/platform/dbase/dataset.cpp"
                                                          << "platform/ui/messages.h";
        QTest::newRow("supervision includes reports") << "src/supervision/probe.cpp"
                                                      << "reports/probe.h";
        QTest::newRow("tools include the link") << "tools/site_template.cpp"
                                                << "link/link_frame.h";
        QTest::newRow("unknown folder") << "src/config/detection/form_secteur.cpp"
                                        << "elsewhere/thing.h";
    }
    void upwardIncludesAreNamed()
    {
        QFETCH(QString, file);
        QFETCH(QString, include);
        // Works on a copy so the checkout is left unchanged; the copy must start clean, so the
        // report can hold only the added line.
        QTemporaryDir copy;
        QVERIFY(copy.isValid());
        for (const QString top : {"src", "tools"})
            CopyTree(QDir(SourceTree()).filePath(top), copy.filePath(top));
        QVERIFY(UpwardIncludes(copy.path()).isEmpty());

        QFile target(copy.filePath(file));
        QDir().mkpath(QFileInfo(target).path());
        QVERIFY(target.open(QIODevice::Append));
        // Appends the include on a new last line of the file.
        target.write("\n#include \"" + include.toUtf8() + "\"\n");
        target.close();
        // Counts the lines after the append, so lines is the number of the added include, which
        // the expected report carries.
        int lines = 0;
        QFile count(copy.filePath(file));
        QVERIFY(count.open(QIODevice::ReadOnly));
        while (!count.atEnd()) {
            count.readLine();
            ++lines;
        }

        const QStringList upward = UpwardIncludes(copy.path());
        QCOMPARE(upward, QStringList{QStringLiteral("%1:%2: %3").arg(file).arg(lines).arg(include)});
    }
};

// Runs without a GUI application, since only files and a build string are read.
QTEST_GUILESS_MAIN(TestIncludeOrder)
#include "test_include_order.moc"
