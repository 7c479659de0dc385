/*
 * Asks which destination receives the copy. Each button is tied to its index in the given list,
 * and clicking one asks for confirmation. A confirmed button is recorded as its index plus one and
 * the dialog is accepted. "&Fermer" rejects it, leaving 0, and chosenDestination maps the recorded
 * button back to its destination number.
 */
#include "config/transmission/form_recopie_choix_dest.h"

#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ui;

TForm_RecopieChoixDest::TForm_RecopieChoixDest(QWidget *owner, const QList<int> &destinations)
    : ModalForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_destinations(destinations)
{
    setWindowTitle(QStringLiteral("Choix d'un destinataire"));
    auto *bevel = new QFrame(this);
    bevel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto *buttons = new QVBoxLayout(bevel);
    for (int i = 0; i < destinations.size(); ++i) {
        auto *button = Named(new QPushButton(QStringLiteral("Destinataire &%1").arg(destinations.at(i)), bevel),
                             QStringLiteral("Button_Dest%1").arg(i + 1));
        connect(button, &QPushButton::clicked, this, [this, i] { choose(i); });
        buttons->addWidget(button);
        m_buttons << button;
    }
    CancelBtn = Named(new QPushButton(QStringLiteral("&Fermer"), this), QStringLiteral("CancelBtn"));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bevel);
    layout->addLayout(ButtonRow({CancelBtn}));
}

int TForm_RecopieChoixDest::chosenDestination() const
{
    // Maps the button back to its destination. With destinations {1, 3, 4}, the second button
    // records 2 and gives m_destinations.at(1), which is 3.
    return ChosenButton == 0 ? 0 : m_destinations.at(ChosenButton - 1);
}

void TForm_RecopieChoixDest::choose(int index)
{
    // Cleared first, so a declined confirmation leaves no destination chosen.
    ChosenButton = 0;
    // The mnemonic ampersand is removed, so the confirmation reads "Destinataire 3" rather than
    // "Destinataire &3".
    if (!ConfirmBox(m_buttons.at(index)->text().remove(u'&')))
        return;
    ChosenButton = index + 1;
    accept();
}
