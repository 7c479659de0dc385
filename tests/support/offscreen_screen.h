#pragma once

#include <QByteArray>
#include <QFile>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

// Qt's offscreen platform shows a screen of 800 x 600; its configuration
// file gives it another. Call before the application object is made; the
// folder holds the file and outlives the application. False when the file
// cannot be written.
inline bool UseOffscreenScreen(const QTemporaryDir &folder, QSize size)
{
    const QString path = folder.filePath(QStringLiteral("screen.json"));
    const QByteArray screen = QStringLiteral(R"({"screens": [{"name": "display", "x": 0, "y": 0, )"
                                             R"("width": %1, "height": %2, "logicalDpi": 96, )"
                                             R"("logicalBaseDpi": 96, "dpr": 1}]})")
                                  .arg(size.width())
                                  .arg(size.height())
                                  .toUtf8();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(screen) != screen.size())
        return false;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    return true;
}
