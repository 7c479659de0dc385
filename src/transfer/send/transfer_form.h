#pragma once

#include "link/forms/session_form.h"
#include "platform/ui/messages.h"

class QListWidget;
class QPushButton;

namespace ui {
class ListChooser;
}

// The shell of the two forms that carry configuration blocks between the
// site and its central, "PC -> Centrale." and "Centrale -> PC": the chooser
// of blocks over the connection panel, and "&Fermer", the way out, disabled
// while a session runs.
class TransferForm : public SessionForm {
    Q_OBJECT
public:
    // Escape and the window's close do what "&Fermer" does, and only when it
    // may.
    void reject() override;

    ui::ListChooser *Chooser;
    QListWidget *SrcList;
    QListWidget *DstList;
    QPushButton *CancelBtn;

protected:
    TransferForm(QWidget *owner, LinkEnvironment &environment, const SessionProfile &profile, TSite_Bd &bd);

    // Enables the chooser and "&Fermer" when a session ends, disables them
    // when one starts.
    virtual void Button_Annuler(bool enable);
    // A block's turn: the user sees it selected in the chosen list, its
    // label, and the gauge from 0 to its end.
    void ShowBlockStarted(const QString &listName, const QString &label, int gaugeMaximum);

    // The end of a session: its box (when `text` is not empty) over the
    // session's last state, so that the user sees where it ended, then the
    // form idle once the box is closed, showing `label`.
    void EndSession(const QString &label, ui::MessageKind kind = ui::MessageKind::Information,
                    const QString &text = {});
    // The same with a box of its own title.
    void EndSession(const QString &label, const ui::Message &box);
    // Back to idle: the link closed, `label` shown, the chooser and
    // "&Fermer" enabled again.
    virtual void ReturnToIdle(const QString &label) = 0;
};
