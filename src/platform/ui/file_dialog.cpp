#include "platform/ui/file_dialog.h"

#include "platform/ui/program_locale.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTreeView>

namespace ui {

namespace {

// The file system model's columns, with the size, the type of a folder and
// the date written in French.
class FrenchFileList final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex file = mapToSource(index);
        switch (index.column()) {
        case SizeColumn:
            return files->isDir(file) ? QString() : ProgramLocale().formattedDataSize(files->size(file));
        case TypeColumn:
            if (files->isDir(file))
                return QStringLiteral("Dossier");
            break; // the MIME database names the others in the program's language
        case DateColumn:
            return ProgramLocale().toString(files->lastModified(file), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    enum Column { SizeColumn = 1, TypeColumn = 2, DateColumn = 3 };
};

} // namespace

FileDialog::FileDialog(QWidget *parent, const QString &caption, const QString &path, const QString &filter)
    : QFileDialog(parent, caption, path, filter)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setProxyModel(new FrenchFileList(this));
    // The size, the type and the French date show whole; the name takes
    // what is left of the list's width, and what a wider dialog adds.
    if (auto *list = findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

} // namespace ui
