#pragma once

#include <QString>

class QWidget;

// What a reader of the screen says for the program's controls, beyond what
// each control's caption or label gives it.
namespace ui {

// A caption as it is said: without the "&" that marks its shortcut letter
// ("&&" is one "&") and without the spaces around it.
QString SpokenCaption(const QString &caption);

// Names a control for a reader of the screen where no caption beside it
// does. Under Linux Qt says a drop-down list's entry as its name and names
// the list only by a label whose buddy it is: such a list gets one, hidden.
void SetSpokenName(QWidget *control, const QString &name);

// Names every group box by its own title. Qt names a group box that stands
// inside another by the outer one's title, so that "Paramétres protocole
// FTP" would be read as the group around it; a group without a title keeps
// Qt's name. Installed once by the application object.
void InstallAccessibleNames();

} // namespace ui
