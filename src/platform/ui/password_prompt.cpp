#include "platform/ui/password_prompt.h"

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
    auto *ok = new QPushButton(QStringLiteral("&OUI"), &dialog);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Annuler"), &dialog);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(password);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return {ok, cancel};
}

} // namespace ui
