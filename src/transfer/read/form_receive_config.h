#pragma once

#include "platform/ui/modal_form.h"
#include "site/site_bd.h"
#include "transfer/read/hardware_replies.h"

class QPushButton;
class QShowEvent;
class QTreeWidget;

// "Configuration centrale.": the hardware a central reported, as a tree.
// However it is closed, it sets that hardware against the open site's row
// and, at the first difference, asks whether the row should take the
// central's model, version and equipment. Its result says what came of it.
class TForm_receive_config : public ui::ModalForm {
    Q_OBJECT
public:
    enum Result {
        SiteUpdated = 1,  // a difference, and the site row now holds the central's hardware
        NoDifference = 2, // the site row already held it
        Declined = 3,     // a difference, and the site row kept as it was
    };

    TForm_receive_config(QWidget *owner, const HardwareReport &report, TSite_Bd &bd = *Site_Bd);

    QTreeWidget *TreeView_Config;
    QPushButton *BitBtn_OK;

    // Closing compares, asks and updates; a failure of the site row is
    // reported and the dialog stays open.
    void done(int) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormActivate();
    Result FormClose();

    HardwareReport m_report;
    TSite_Bd &m_bd;
    bool m_activated = false;
};

extern TForm_receive_config *Form_receive_config;
