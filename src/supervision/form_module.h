#pragma once

// "Affichage états modules,": for the central and every module on its bus,
// its tamper, low-voltage, mains, bus-dialogue and supply states as coloured
// dots, as the module display learns them from the central.

#include "platform/ui/modal_form.h"
#include "supervision/module_display.h"

#include <array>

class QLabel;
class QToolButton;
class StateDot;
class TForm_Monitoring;

class TForm_Module : public ui::ModalForm {
    Q_OBJECT
public:
    TForm_Module(QWidget *owner, TForm_Monitoring &monitoring, MonitoringPollDelays delays = {});

    ModuleDisplay &display() { return m_display; }
    // The panel of a bus position (`Panel_Clav0`, `Panel_Cent`, `Panel_EXM01`, ...)
    // and the dot of one of its rows (null for a row the module has not).
    QWidget *panel(int position) const { return m_panels[size_t(position)]; }
    StateDot *shape(int position, ModuleDisplay::Row row) const { return m_shapes[size_t(position)][size_t(row)]; }

    QToolButton *ExitBtn;
    QToolButton *SpeedButton_Rafraichir;
    QLabel *Label_NoAnswer; // the central silent, the connection lost (MonitoringPoll::linkText)

protected:
    void formClose() override;

private:
    void buildForm();
    void ShowDisplay();

    ModuleDisplay m_display;
    std::array<QWidget *, ModuleDisplay::BusPositionCount> m_panels{};
    std::array<std::array<StateDot *, ModuleDisplay::Rows>, ModuleDisplay::BusPositionCount> m_shapes{};
};

extern TForm_Module *Form_Module;
