#pragma once

// A plain reading of the rules of the journal that a save of several tables
// leaves in its folder, written apart from the table layer: which files a
// repair must put back or remove, or that it must refuse the journal whole;
// and which names a removal's record gives.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace journaloracle {

// The folder as the repair finds it: each regular file with its bytes, and
// the names of its subfolders.
struct Folder {
    QMap<QString, QByteArray> files;
    QStringList folders;
};

// What each named file must hold after the repair (nullopt: no file), or
// nullopt when the journal is refused.
using Outcome = std::optional<QMap<QString, std::optional<QByteArray>>>;

inline bool plainName(const QString &name, const Folder &folder)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") ||
        name.toUtf8().size() > 200 || folder.folders.contains(name))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

inline bool decimal(const QString &text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Whether copy is the name the program gives the copy of file: the file's
// name followed by ".~varnelis-undo", exactly.
inline bool copyNameOf(const QString &copy, const QString &file)
{
    return copy == file + QStringLiteral(".~varnelis-undo");
}

// Lines "name<TAB>-" (remove) or "name<TAB>copy<TAB>size" (put the copy
// back); empty lines are skipped. The copy must be a regular file of the
// folder of exactly that size, and copies are read as the repair found them.
// Once the files are back, a copy that bears its file's copy name is
// removed, unless it is itself a file of the journal.
inline Outcome repair(const QByteArray &journal, const Folder &folder)
{
    QMap<QString, std::optional<QByteArray>> result;
    QStringList ownCopies;
    const QStringList lines = QString::fromUtf8(journal).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() == 2 && parts[1] == QStringLiteral("-") && plainName(parts[0], folder)) {
            result.insert(parts[0], std::nullopt);
            continue;
        }
        if (parts.size() != 3 || !plainName(parts[0], folder) || !plainName(parts[1], folder) || !decimal(parts[2]))
            return std::nullopt;
        if (!folder.files.contains(parts[1]) || folder.files[parts[1]].size() != parts[2].toLongLong())
            return std::nullopt;
        result.insert(parts[0], folder.files[parts[1]]);
        if (copyNameOf(parts[1], parts[0]))
            ownCopies << parts[1];
    }
    for (const QString &copy : ownCopies) {
        const QStringList files = result.keys();
        if (!files.contains(copy))
            result.insert(copy, std::nullopt);
    }
    return result;
}

// A removal's record: lines "name<TAB>-", each a plain name; empty lines are
// skipped. Gives the names, or nullopt when the record is refused.
inline std::optional<QStringList> removal(const QByteArray &record)
{
    QStringList names;
    for (const QString &line : QString::fromUtf8(record).split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() != 2 || parts[1] != QStringLiteral("-") || !plainName(parts[0], Folder()))
            return std::nullopt;
        names << parts[0];
    }
    return names;
}

} // namespace journaloracle
