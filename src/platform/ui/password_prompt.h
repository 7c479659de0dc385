#pragma once

class QDialog;
class QLineEdit;
class QPushButton;

namespace ui {

struct PasswordPromptButtons {
    QPushButton *ok;
    QPushButton *cancel;
};

// Lays out the "Mot de passe" dialogs: the prompt "Veuillez saisir le mot
// de passe :", the given field, and the buttons "&OUI" (the default one)
// and "&Annuler" (which rejects the dialog).
PasswordPromptButtons LayOutPasswordPrompt(QDialog &dialog, QLineEdit *password);

} // namespace ui
