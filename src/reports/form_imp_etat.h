#pragma once

#include "platform/ui/modal_form.h"
#include "site/site_bd.h"

#include <QStringList>

#include <functional>

class QListWidget;
class QPushButton;

namespace ui {
class ListChooser;
}

namespace reports {
class Report;
}

// The print chooser: the print functions of the open site's central on the
// left, the ordered list to print on the right. "&Imprimer" prints the list
// on the default printer; "&Prévisualiser" shows the topmost function chosen
// on the left.
class TForm_Imp_Etat : public ui::ModalForm {
    Q_OBJECT
public:
    explicit TForm_Imp_Etat(QWidget *owner, TSite_Bd &bd = *Site_Bd);

    void SrcListClick();
    void Button_previsualiseClick();
    void Button_impressionClick();

private:
    TSite_Bd &m_bd;
    ui::ListChooser *Chooser;
    QListWidget *SrcList;
    QListWidget *DstList;
    QPushButton *CancelBtn;
    QWidget *Panel_Impression;
    QPushButton *Button_previsualise;
    QPushButton *Button_impression;

    void FormCreate();
    void SetButtons();
    int FirstSelectedFunction() const;

    // Runs every report of the named functions in order, handing each to
    // `deliver`; a report that fails does not stop the others, and the
    // failures are reported together, by name, in one message.
    void RunReports(const QStringList &functions, const std::function<void(reports::Report &)> &deliver);
};

extern TForm_Imp_Etat *Form_Imp_Etat;
