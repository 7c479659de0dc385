#pragma once

#include <QApplication>

namespace ui {

// The program's application object. An exception thrown by an event
// handler is shown in the standard exception report and goes no further:
// the form that raised it stays open and usable. Qt's own dialogs and
// buttons (print, preview, files, standard buttons) speak French, and a
// reader of the screen names every group box by its own title
// (accessible_names.h). Every window opens whole on the screen
// (window_placement.h).
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Loads Qt's French translations into the running application; false when
// they are not installed (the dialogs then stay in English).
bool InstallQtFrench();

} // namespace ui
