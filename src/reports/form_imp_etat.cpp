/*
 * Implements a dialog for picking print functions and printing or previewing them. The constructor
 * builds the chooser and buttons, then FormCreate fills the left list with the functions offered
 * for the site's version and model. Button states follow list changes and the left-hand selection.
 * Printing runs every report of each chosen function in list order through RunReport and gathers
 * the failures into one message; with no printer, it queues them all into a single preview.
 * Previewing shows the topmost left-hand selection, or opens the transmitter chooser for a
 * function that previews by choice.
 */
#include "reports/form_imp_etat.h"

#include "platform/dbase/user_error.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/list_chooser.h"
#include "platform/ui/messages.h"
#include "reports/form_previs_trans.h"
#include "reports/print_functions.h"
#include "reports/report_renderer.h"
#include "site/site_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace reports;
using ui::Named;

TForm_Imp_Etat *Form_Imp_Etat = nullptr;

namespace {

const QString NoPrinterText =
    QStringLiteral("Aucune imprimante n'est installée.\nPrévisualiser les états à imprimer ?");
const QString PrinterRefusedText = QStringLiteral("l'imprimante a refusé l'impression.");
const QString WholeListTitle = QStringLiteral("États à imprimer");

} // namespace

TForm_Imp_Etat::TForm_Imp_Etat(QWidget *owner, TSite_Bd &bd)
    : ModalForm(owner)
    , m_bd(bd)
{
    setObjectName(QStringLiteral("Form_Imp_Etat"));
    setWindowTitle(QStringLiteral("Impression"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setFixedSize(433, 275);

    Chooser = new ui::ListChooser(QStringLiteral("Liste fonctions :"), QStringLiteral("Liste à imprimer :"), this);
    SrcList = Chooser->SrcList;
    DstList = Chooser->DstList;
    CancelBtn = Named(new QPushButton(QStringLiteral("&Fermer"), this), QStringLiteral("CancelBtn"));
    Panel_Impression = Named(new QWidget(this), QStringLiteral("Panel_Impression"));
    Button_previsualise = Named(new QPushButton(QStringLiteral("&Prévisualiser"), Panel_Impression),
                                QStringLiteral("Button_previsualise"));
    Button_impression =
        Named(new QPushButton(QStringLiteral("&Imprimer"), Panel_Impression), QStringLiteral("Button_impression"));
    // Both stay off until SetButtons or SrcListClick sees an entry to print or a selection.
    Button_previsualise->setEnabled(false);
    Button_impression->setEnabled(false);
    // Enter triggers printing.
    Button_impression->setDefault(true);

    auto *panel = new QHBoxLayout(Panel_Impression);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(Button_previsualise);
    panel->addWidget(Button_impression);
    panel->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Panel_Impression, 1);
    bottom->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Chooser, 1);
    layout->addLayout(bottom);

    connect(Chooser, &ui::ListChooser::listsChanged, this, &TForm_Imp_Etat::SetButtons);
    connect(SrcList, &QListWidget::itemSelectionChanged, this, &TForm_Imp_Etat::SrcListClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button_previsualise, &QPushButton::clicked, this,
            [this] { ui::RunCommand([this] { Button_previsualiseClick(); }); });
    connect(Button_impression, &QPushButton::clicked, this,
            [this] { ui::RunCommand([this] { Button_impressionClick(); }); });

    // Runs last, because it fills SrcList, which must already exist.
    FormCreate();
}

// The functions that exist for the open site's firmware and model.
void TForm_Imp_Etat::FormCreate()
{
    dbase::Query &site = m_bd.Query_site;
    // The site query is closed on every exit, including when reading the row throws.
    const auto closeSite = qScopeGuard([&site] { site.close(); });
    OpenSiteRow(site);
    SrcList->addItems(OfferedPrintFunctions(site.fieldByName(QStringLiteral("VERSION")).asString(), ModelCode));
}

void TForm_Imp_Etat::SetButtons()
{
    Button_impression->setEnabled(DstList->count() > 0);
    // Preview depends only on the left-hand selection, not on what is in the print list.
    Button_previsualise->setEnabled(FirstSelectedFunction() != 0);
}

void TForm_Imp_Etat::SrcListClick()
{
    Button_previsualise->setEnabled(FirstSelectedFunction() != 0);
}

int TForm_Imp_Etat::FirstSelectedFunction() const
{
    // Yields a 1-based row, so the first row gives 1; callers treat 0 as no selection.
    return ui::ListChooser::GetFirstSelection(SrcList) + 1;
}

void TForm_Imp_Etat::Button_previsualiseClick()
{
    const int n = FirstSelectedFunction();
    if (n == 0)
        return;
    // Back to the 0-based row for the item lookup.
    const QString name = SrcList->item(n - 1)->text();
    // A name missing from the table falls through to RunReports, which skips it silently.
    if (const PrintFunction *function = FindPrintFunction(name); function && function->previewsByChoice) {
        ui::RunModalForm(Form_Previs_Trans, m_bd);
        return;
    }
    RunReports({name}, [](Report &report) { report.Preview(); });
}

// Each report is a print job of its own. Without a printer the whole list
// can be looked at in one preview instead, from which it can be saved; the
// preview shows its first page while the others are laid out.
void TForm_Imp_Etat::Button_impressionClick()
{
    QStringList functions;
    // The print list's order is the order the reports are run in.
    for (int row = 0; row < DstList->count(); ++row)
        functions << DstList->item(row)->text();
    ReportOutput &output = CurrentReportOutput();
    if (output.hasPrinter()) {
        RunReports(functions, [](Report &report) {
            // A refused job becomes a UserError, which RunReport catches and turns into a named
            // failure line.
            if (!report.Print())
                throw UserError(PrinterRefusedText);
        });
        return;
    }
    if (!ui::ConfirmBox(NoPrinterText))
        return;
    // The queue gets a factory per report, each bound to the function's name, rather than reports
    // already built.
    ReportQueue queue;
    queue.setTitle(WholeListTitle);
    for (const QString &name : functions)
        if (const PrintFunction *function = FindPrintFunction(name))
            for (const ReportFactory &make : function->reports)
                queue.add(name, [this, make] { return make(this, m_bd); });
    output.preview(queue, this);
    // Failures the queue gathered are shown after the preview returns.
    ShowReportFailures(queue.failures());
}

void TForm_Imp_Etat::RunReports(const QStringList &functions, const std::function<void(Report &)> &deliver)
{
    QStringList failures;
    for (const QString &name : functions) {
        const PrintFunction *function = FindPrintFunction(name);
        // Names not found in the table are skipped without a failure.
        if (!function)
            continue;
        for (const ReportFactory &make : function->reports)
            if (const QString failure = RunReport(make, this, m_bd, name, deliver); !failure.isEmpty())
                failures << failure;
    }
    ShowReportFailures(failures);
}
