/*
 * Builds the password dialog around a field the caller supplies: a prompt label tied to that
 * field, a default confirm button and a cancel button that rejects the dialog, stacked at a fixed
 * size. The confirm button is returned unconnected, so the caller wires what accepting does.
 */
#include "platform/ui/password_prompt.h"

#include "platform/ui/form_layout.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

PasswordPromptButtons LayOutPasswordPrompt(QDialog &dialog, QLineEdit *password)
{
    dialog.setWindowTitle(QStringLiteral("Mot de passe"));
    auto *label = new QLabel(QStringLiteral("Veuillez saisir le mot de passe :"), &dialog);
    label->setBuddy(password);
    auto *ok = new QPushButton(QStringLiteral("&OUI"), &dialog);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Annuler"), &dialog);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    QHBoxLayout *buttons = ui::ButtonRow({ok, cancel});
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(password);
    layout->addLayout(buttons);
    // The dialog stays at its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return {ok, cancel};
}

} // namespace ui
