/*
 * Implements the transmitter's preview chooser, with one button per report and each report
 * previewed alone. Each click goes through PreviewReport, which builds the report class on the
 * stored site database via RunReport and previews it; if building or previewing throws, one
 * failure line is shown. Cancel rejects the dialog, and the help button stays disabled and
 * unconnected.
 */
#include "reports/form_previs_trans.h"

#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "reports/etat_transcent.h"
#include "reports/etat_transdest.h"
#include "reports/etat_transent.h"
#include "reports/etat_transgen.h"
#include "reports/print_functions.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace reports;
using ui::Named;

TForm_Previs_Trans *Form_Previs_Trans = nullptr;

TForm_Previs_Trans::TForm_Previs_Trans(QWidget *owner, TSite_Bd &bd)
    : ModalForm(owner)
    , m_bd(bd)
{
    setObjectName(QStringLiteral("Form_Previs_Trans"));
    setWindowTitle(QStringLiteral("Prévisualiser paramètres transmetteur"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setFixedSize(251, 223);

    Panel_fond = Named(new QWidget(this), QStringLiteral("Panel_fond"));
    const auto button = [](const QString &name, const QString &text, QWidget *parent) {
        return Named(new QPushButton(text, parent), name);
    };
    Button_destinataire = button(QStringLiteral("Button_destinataire"), QStringLiteral("&destinataires"), Panel_fond);
    Button_centrale = button(QStringLiteral("Button_centrale"), QStringLiteral("codes &centrale"), Panel_fond);
    Button_entrees = button(QStringLiteral("Button_entrees"), QStringLiteral("codes &entrées"), Panel_fond);
    Button_generaux = button(QStringLiteral("Button_generaux"), QStringLiteral("&généraux"), Panel_fond);
    CancelBtn = button(QStringLiteral("CancelBtn"), QStringLiteral("A&bandon"), this);
    Button_aide = button(QStringLiteral("Button_aide"), QStringLiteral("A&ide"), this);
    Button_aide->setEnabled(false);

    auto *panel = new QVBoxLayout(Panel_fond);
    // Stacked in the same order as the function's reports in the print table.
    for (QPushButton *report : {Button_destinataire, Button_centrale, Button_entrees, Button_generaux})
        panel->addWidget(report);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel_fond);
    layout->addStretch();
    layout->addLayout(ui::ButtonRow({CancelBtn, Button_aide}));

    connect(Button_destinataire, &QPushButton::clicked, this,
            [this] { ui::RunCommand([this] { Button_destinataireClick(); }); });
    connect(Button_centrale, &QPushButton::clicked, this,
            [this] { ui::RunCommand([this] { Button_centraleClick(); }); });
    connect(Button_entrees, &QPushButton::clicked, this, [this] { ui::RunCommand([this] { Button_entreesClick(); }); });
    connect(Button_generaux, &QPushButton::clicked, this,
            [this] { ui::RunCommand([this] { Button_generauxClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

template <class ReportClass>
void TForm_Previs_Trans::PreviewReport()
{
    // Failures are named "Transmetteur", the function's name, rather than after the single report.
    const QString failure = RunReport(MakeReport<ReportClass>(), this, m_bd, QStringLiteral("Transmetteur"),
                                      [](Report &report) { report.Preview(); });
    if (!failure.isEmpty())
        ShowReportFailures({failure});
}

void TForm_Previs_Trans::Button_destinataireClick()
{
    PreviewReport<TQuickReport_TransDestinataire>();
}

void TForm_Previs_Trans::Button_centraleClick()
{
    PreviewReport<TQuickReport_TransCent>();
}

void TForm_Previs_Trans::Button_entreesClick()
{
    PreviewReport<TQuickReport_TransEnt>();
}

void TForm_Previs_Trans::Button_generauxClick()
{
    PreviewReport<TQuickReport_TransGener>();
}
