#pragma once

// "Tests des sorties": the outputs of the central and of its EXM modules,
// each switched on or off by a press on its dot after a confirmation.

#include "platform/ui/modal_form.h"
#include "supervision/output_display.h"

#include <array>

class QLabel;
class QToolButton;
class StateDot;
class TForm_Monitoring;

class TForm_Cde_Sorties : public ui::ModalForm {
    Q_OBJECT
public:
    TForm_Cde_Sorties(QWidget *owner, TForm_Monitoring &monitoring, MonitoringPollDelays delays = {});

    OutputDisplay &display() { return m_display; }

    // A press on the dot of output k (1-126): the command, its confirmation,
    // its queueing.
    void Shape_SMouseDown(int position);
    // "Activer sortie 011" / "Désactiver sortie 011"; true when confirmed.
    bool ConfirmOutputCommand(int position, bool on);

    QToolButton *ExitBtn;
    QLabel *Label_NoAnswer; // the central silent, the connection lost (MonitoringPoll::linkText)
    QWidget *Panel_CENT;
    std::array<QWidget *, 16> Panel_EXM{}; // by module number 1-15; entry 0 unused
    std::array<QLabel *, OutputDisplay::Outputs + 1> Label_S{}; // by position 1-126; entry 0 unused
    std::array<StateDot *, OutputDisplay::Outputs + 1> Shape_S{};

    void done(int result) override;

private:
    void buildForm();
    void LayoutOutputPanels();
    void ShowOutputs();

    OutputDisplay m_display;
};

extern TForm_Cde_Sorties *Form_Cde_Sorties;
