#pragma once

#include "platform/ui/modal_form.h"

class QPushButton;

// "Choix d'un destinataire": the transmitter's copy command asks which of
// the three other destinations receives the current one. Each button asks
// for confirmation; "&Fermer" chooses none.
class TForm_RecopieChoixDest : public ui::ModalForm {
    Q_OBJECT
public:
    // `destinations`: the three other destinations, in increasing order.
    TForm_RecopieChoixDest(QWidget *owner, const QList<int> &destinations);

    // The confirmed destination; 0 when none was.
    int chosenDestination() const;

    QPushButton *destinationButton(int index) const { return m_buttons.at(index); }
    QPushButton *CancelBtn;

private:
    void choose(int index);

    QList<int> m_destinations;
    QList<QPushButton *> m_buttons;
    int ChosenButton = 0; // 1 to 3, 0 for none
};
