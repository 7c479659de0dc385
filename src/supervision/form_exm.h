#pragma once

// "Affichage des entrées.": the inputs of the central and of its EXM
// modules as coloured dots, each with its label and description, as the
// input display learns them from the central.

#include "platform/ui/modal_form.h"
#include "supervision/input_display.h"

#include <QSize>

#include <array>

class QLabel;
class QRadioButton;
class QToolButton;
class StateDot;
class TForm_Monitoring;

class TForm_EXM : public ui::ModalForm {
    Q_OBJECT
public:
    TForm_EXM(QWidget *owner, TForm_Monitoring &monitoring, MonitoringPollDelays delays = {});

    InputDisplay &display() { return m_display; }
    // A panel's size and the gap to its neighbours: where the next panel of
    // its row, and of its column, stands.
    QSize panelSlot() const { return m_panelSlot; }

    QToolButton *ExitBtn;
    QToolButton *SpeedButton_Rafraichir;
    QRadioButton *RadioButton_Etat;
    QRadioButton *RadioButton_Tamper;
    QRadioButton *RadioButton_Alarme;
    QLabel *Label_Progress;
    QLabel *Label_NoAnswer; // the central silent, the connection lost (MonitoringPoll::linkText)
    QWidget *Panel_CENT;
    std::array<QWidget *, 16> Panel_EXM{}; // by module number 1-15; entry 0 unused
    std::array<QLabel *, InputDisplay::Inputs> Label_E{};
    std::array<StateDot *, InputDisplay::Inputs> Shape_E{};

protected:
    void formClose() override;

private:
    void buildForm();
    void ShowDisplay();
    int formHeight(int panels) const;
    QWidget *panelOf(int module) const { return module == 0 ? Panel_CENT : Panel_EXM[size_t(module)]; }

    InputDisplay m_display;
    QSize m_panelSlot;
    int m_formWidth = 0;
};

extern TForm_EXM *Form_EXM;
