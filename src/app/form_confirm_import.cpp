/*
 * Asks what to do when a site being imported has a name that already exists: replace that site or
 * add the import to the site list. Valider ends the dialog with the Replace or Add result,
 * depending on which radio button is checked; Fermer rejects it. The caller reads the choice from
 * the value exec returns.
 */
#include "app/form_confirm_import.h"

#include "platform/ui/form_layout.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TForm_Confirm_Import *Form_Confirm_Import = nullptr;

TForm_Confirm_Import::TForm_Confirm_Import(QWidget *owner)
    : ui::ModalForm(owner)
{
    setObjectName(QStringLiteral("Form_Confirm_Import"));
    setWindowTitle(QStringLiteral("Importer un site."));
    // With CustomizeWindowHint only the listed hints are shown: a title bar and a close button,
    // without minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *label = new QLabel(QStringLiteral("Attention ce nom de site existe déja ?"), this);
    label->setObjectName(QStringLiteral("Label_Existe"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));

    auto *group = new QGroupBox(QStringLiteral(" Choisir une option "), this);
    group->setObjectName(QStringLiteral("RadioGroup_Choix_Import"));
    replaceItem = new QRadioButton(QStringLiteral("Remplacer le site existant."), group);
    addItem = new QRadioButton(QStringLiteral("Ajouter à la liste des sites."), group);
    // Replacing is checked from the start, so Valider without a change chooses replacement. Both
    // buttons share the group as parent, so they exclude each other.
    replaceItem->setChecked(true);
    auto *items = new QVBoxLayout(group);
    items->addWidget(replaceItem);
    items->addWidget(addItem);

    BitBtn_OUI = new QPushButton(QStringLiteral("&Valider"), this);
    BitBtn_OUI->setObjectName(QStringLiteral("BitBtn_OUI"));
    BitBtn_OUI->setDefault(true);
    BitBtn_Abandon = new QPushButton(QStringLiteral("&Fermer"), this);
    BitBtn_Abandon->setObjectName(QStringLiteral("BitBtn_Abandon"));
    // done() ends exec with this code instead of Accepted, so the caller can tell Replace from
    // Add.
    connect(BitBtn_OUI, &QPushButton::clicked, this, [this] { done(replaceItem->isChecked() ? Replace : Add); });
    connect(BitBtn_Abandon, &QPushButton::clicked, this, &QDialog::reject);

    QHBoxLayout *buttons = ui::ButtonRow({BitBtn_OUI, BitBtn_Abandon});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(group);
    layout->addLayout(buttons);
}
