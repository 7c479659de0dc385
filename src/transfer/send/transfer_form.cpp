/*
 * Builds the layout shared by the two transfer forms: the block chooser above the connection
 * panel, with "&Fermer" below. Escape and the window's close go through reject, which acts only
 * while "&Fermer" is enabled, so no way out is open while a session runs. The remaining methods
 * show a block's start and end a session, optionally with a message, before ReturnToIdle, which
 * each derived form supplies.
 */
#include "transfer/send/transfer_form.h"

#include "platform/ui/form_layout.h"
#include "platform/ui/list_chooser.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using ui::Named;

TransferForm::TransferForm(QWidget *owner, LinkEnvironment &environment, const SessionProfile &profile,
                           TSite_Bd &bd)
    : SessionForm(owner, environment, profile, bd)
{
    resize(520, 400);

    Chooser = new ui::ListChooser(QStringLiteral("Liste fonctions :"), QStringLiteral("Liste à transférer :"), this);
    // The chooser's own two lists are kept as members so that derived forms can fill and read
    // them.
    SrcList = Chooser->SrcList;
    DstList = Chooser->DstList;
    SrcList->setToolTip(QStringLiteral("Choix des fonctions."));
    DstList->setToolTip(QStringLiteral("Fonctions à transferer vers la centrale."));
    CancelBtn = Named(new QPushButton(QStringLiteral("&Fermer"), this), QStringLiteral("CancelBtn"));

    BuildConnectionPanel(PanelLook::Framed, BuildNetworkButton(this));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Chooser, 1);
    layout->addWidget(Panel_Connexion);
    layout->addLayout(ui::ButtonRow({CancelBtn}));

    // A click goes through reject, so the button and Escape share the same enabled check.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TransferForm::reject()
{
    // CancelBtn is disabled while a session runs, so the close request is ignored then.
    if (CancelBtn->isEnabled())
        SessionForm::reject();
}

void TransferForm::Button_Annuler(bool enable)
{
    Chooser->setMovesEnabled(enable);
    CancelBtn->setEnabled(enable);
}

void TransferForm::ShowBlockStarted(const QString &listName, const QString &label, int gaugeMaximum)
{
    const QList<QListWidgetItem *> items = DstList->findItems(listName, Qt::MatchExactly);
    DstList->clearSelection();
    // When no item matches, nothing is left selected, but the label and gauge still update.
    if (!items.isEmpty())
        DstList->setCurrentItem(items.first(), QItemSelectionModel::ClearAndSelect);
    Label_progression->setText(label);
    Gauge_progression->setRange(0, gaugeMaximum);
    Gauge_progression->setValue(0);
}

void TransferForm::EndSession(const QString &label, ui::MessageKind kind, const QString &text)
{
    // An empty text means no box: the form goes straight back to idle.
    if (text.isEmpty())
        ReturnToIdle(label);
    else
        EndSession(label, ui::Message{kind, text, ui::Buttons::Yes});
}

void TransferForm::EndSession(const QString &label, const ui::Message &box)
{
    // ReturnToIdle runs only after the box has been shown, so the session's last state stays
    // visible behind it.
    ui::ShowMessage(box);
    ReturnToIdle(label);
}
