/*
 * Shows the hardware a central reported as a tree, then compares it with the open site's row on
 * every close. FormActivate fills the tree on the first show. done() sends every close through
 * FormClose inside ui::RunCommand and uses FormClose's result as the dialog's code, in place of
 * the requested one.
 */
#include "transfer/read/form_receive_config.h"

#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "site/central_models.h"
#include "site/site_state.h"
#include "transfer/read/received_config.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

using ui::Named;

TForm_receive_config *Form_receive_config = nullptr;

TForm_receive_config::TForm_receive_config(QWidget *owner, const HardwareReport &report, TSite_Bd &bd)
    : ModalForm(owner)
    , m_report(report)
    , m_bd(bd)
{
    setObjectName(QStringLiteral("Form_receive_config"));
    setWindowTitle(QStringLiteral("Configuration centrale."));
    resize(340, 420);

    TreeView_Config = Named(new QTreeWidget(this), QStringLiteral("TreeView_Config"));
    TreeView_Config->setHeaderHidden(true);
    TreeView_Config->setColumnCount(1);
    BitBtn_OK = Named(new QPushButton(QStringLiteral("&Fermer"), this), QStringLiteral("BitBtn_OK"));
    BitBtn_OK->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TreeView_Config, 1);
    layout->addLayout(ui::ButtonRow({BitBtn_OK}));

    connect(BitBtn_OK, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_receive_config::showEvent(QShowEvent *event)
{
    ModalForm::showEvent(event);
    // Fills the tree only once, so showing the dialog again does not add the items a second time.
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void TForm_receive_config::FormActivate()
{
    for (const ReceivedConfigNode &node : ReceivedConfigTree(m_report)) {
        auto *heading = new QTreeWidgetItem(TreeView_Config, {node.title});
        for (const QString &child : node.children)
            new QTreeWidgetItem(heading, {child});
    }
    TreeView_Config->expandAll();
}

void TForm_receive_config::done(int)
{
    std::optional<Result> result;
    // If the call does not finish, result stays empty and the dialog stays open.
    ui::RunCommand([&] { result = FormClose(); });
    if (result)
        QDialog::done(*result);
}

TForm_receive_config::Result TForm_receive_config::FormClose()
{
    dbase::Query &site = m_bd.Query_site;
    // The scope guard closes the query on every return, the early ones included.
    const auto closeSite = qScopeGuard([&site] { site.close(); });
    OpenSiteRow(site);
    const HardwareDifference difference = CompareSiteHardware(m_report, RowReader(site));
    if (difference == HardwareDifference::None)
        return NoDifference;
    ui::Message question{ui::MessageKind::Error,
                         DifferenceTitle(difference) +
                             QStringLiteral("\nVoulez-vous mettre à jour \nla configuration du site ?"),
                         ui::Buttons::YesNo, QStringLiteral("Materiel different."), ui::Answer::No};
    if (ui::ShowMessage(question) != ui::Answer::Yes)
        return Declined;
    UpdateSiteHardware(site, m_report);
    // Refreshes the global ModelCode from the reported model so it matches the updated row.
    ModelCode = ModelCodeFromRefCent(ReportedModelText(m_report.modelCode));
    return SiteUpdated;
}
