#pragma once

// "Commandes des secteurs.": the state of the central's sectors, and a box
// per sector to arm or disarm it after a confirmation.

#include "platform/ui/modal_form.h"
#include "supervision/sector_display.h"

#include <array>

class QCheckBox;
class QFrame;
class QLabel;
class QRadioButton;
class QToolButton;
class TForm_Monitoring;

class TForm_Cde_Secteur : public ui::ModalForm {
    Q_OBJECT
public:
    TForm_Cde_Secteur(QWidget *owner, TForm_Monitoring &monitoring, MonitoringPollDelays delays = {});

    SectorDisplay &display() { return m_display; }

    // Row k (1-8) of the designer is entry k - 1.
    struct SectorRow {
        QLabel *Label_CmdInd_Num;
        QLabel *Label_CmdIndS;
        QLabel *Image_EtatCent;
        QLabel *Image_Alarme;
        QLabel *Image_PtOuvert;
        QCheckBox *CheckBox_MES;
        QLabel *Label_Commande; // where the row's command stands
        QFrame *Bevel_CmdInd;   // under the row, rows 1-7
    };

    QToolButton *ExitBtn;
    QToolButton *SpeedButton_Rafraichir;
    QRadioButton *RadioButton_M_Totale;
    QRadioButton *RadioButton_M_Partielle;
    QRadioButton *RadioButton_M_Exclus;
    QLabel *Label_CmdInd_Etat_Secteur;
    std::array<SectorRow, SectorDisplay::Sectors> rows{};

    // A click on a row's box: the command, its confirmation, its queueing.
    void CheckBox_CmdIndS1_MESClick();

    void done(int result) override;

private:
    void buildForm();
    void ShowSectors();
    void ShowSectorRow(int index);
    SectorDisplay::Arming arming() const;

    SectorDisplay m_display;
};

extern TForm_Cde_Secteur *Form_Cde_Secteur;
