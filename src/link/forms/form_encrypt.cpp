/*
 * Builds a small dialog with a tick box for enciphering and a masked pass-phrase entry. It reads
 * and writes no settings itself: the caller fills both public widgets and reads them back.
 */
#include "link/forms/form_encrypt.h"

#include "platform/ui/form_layout.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int PassPhraseLength = 32; // CLE_ENCRYP
}

TForm_Encrypt::TForm_Encrypt(QWidget *owner)
    : ui::ModalForm(owner)
    , CheckBox_Encrypt(new QCheckBox(QStringLiteral("Utilisez l'encryptage des paramétres centrale"), this))
    , Edit_Cle_Encrypt(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Encryptage "));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
    ui::Named(CheckBox_Encrypt, QStringLiteral("CheckBox_Encrypt"));
    ui::Named(Edit_Cle_Encrypt, QStringLiteral("Edit_Cle_Encrypt"));
    // The pass phrase is capped and shown as masked characters.
    Edit_Cle_Encrypt->setMaxLength(PassPhraseLength);
    Edit_Cle_Encrypt->setEchoMode(QLineEdit::Password);

    auto *close = new QPushButton(QStringLiteral("&Fermer"), this);
    // Fermer rejects, and the dialog has no accept button, so the caller reads the widgets
    // whatever the result.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CheckBox_Encrypt);
    QLabel *key = ui::Caption(QStringLiteral("Clé d' encryptage utilisée par la centrale"), this);
    key->setBuddy(Edit_Cle_Encrypt);
    layout->addWidget(key);
    layout->addWidget(Edit_Cle_Encrypt);
    layout->addLayout(ui::ButtonRow({close}));
}
