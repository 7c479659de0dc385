#pragma once

#include <QFileDialog>

namespace ui {

// Qt's own file dialog, never the desktop's, in French whatever LANG says.
// Qt writes the sizes and dates of its list in the machine's locale and a
// folder's type in English; the dialog's list shows them as the rest of the
// program does.
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget *parent, const QString &caption, const QString &path, const QString &filter);
};

} // namespace ui
