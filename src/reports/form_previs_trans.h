/*
 * Declares the transmitter preview dialog: four click handlers that each preview one report, plus
 * a template that builds and previews any report class against the stored site database.
 */
#pragma once

#include "platform/ui/modal_form.h"
#include "site/site_bd.h"

class QPushButton;
class QWidget;

// The transmitter's preview chooser: each of its four reports is previewed
// on its own.
class TForm_Previs_Trans : public ui::ModalForm {
    Q_OBJECT
public:
    explicit TForm_Previs_Trans(QWidget *owner, TSite_Bd &bd = *Site_Bd);

    void Button_destinataireClick();
    void Button_centraleClick();
    void Button_entreesClick();
    void Button_generauxClick();

private:
    TSite_Bd &m_bd;
    QWidget *Panel_fond;
    QPushButton *Button_destinataire;
    QPushButton *Button_centrale;
    QPushButton *Button_entrees;
    QPushButton *Button_generaux;
    QPushButton *CancelBtn;
    QPushButton *Button_aide;

    // Defined in the source file, so it is usable only there.
    template <class ReportClass>
    void PreviewReport();
};

extern TForm_Previs_Trans *Form_Previs_Trans;
