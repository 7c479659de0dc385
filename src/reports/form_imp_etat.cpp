#include "reports/form_imp_etat.h"

#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "reports/print_functions.h"
#include "reports/report_renderer.h"
#include "site/site_state.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace reports;
using ui::Named;

TForm_Imp_Etat *Form_Imp_Etat = nullptr;

namespace {

const QString NoPrinterText =
    QStringLiteral("Aucune imprimante n'est installée.\nPrévisualiser les états à imprimer ?");
const QString FailureText = QStringLiteral("Impression impossible :");
const QString MissingReportText = QStringLiteral("état non disponible.");
const QString PrinterRefusedText = QStringLiteral("l'imprimante a refusé l'impression.");

QListWidget *FunctionList(const QString &name, QWidget *parent)
{
    auto *list = Named(new QListWidget(parent), name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

QToolButton *MoveButton(const QString &name, const QString &glyph, const QString &hint, QWidget *parent)
{
    auto *button = Named(new QToolButton(parent), name);
    button->setText(glyph);
    button->setToolTip(hint);
    button->setFixedWidth(32);
    return button;
}

} // namespace

TForm_Imp_Etat::TForm_Imp_Etat(QWidget *owner, TSite_Bd &bd)
    : ModalForm(owner)
    , m_bd(bd)
{
    setObjectName(QStringLiteral("Form_Imp_Etat"));
    setWindowTitle(QStringLiteral("Impression"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setFixedSize(433, 275);

    SrcLabel = Named(new QLabel(QStringLiteral("Liste fonctions :"), this), QStringLiteral("SrcLabel"));
    SrcList = FunctionList(QStringLiteral("SrcList"), this);
    DstLabel = Named(new QLabel(QStringLiteral("Liste à imprimer :"), this), QStringLiteral("DstLabel"));
    DstList = FunctionList(QStringLiteral("DstList"), this);
    IncludeBtn =
        MoveButton(QStringLiteral("IncludeBtn"), QStringLiteral(">"), QStringLiteral("Ajouter la sélection"), this);
    IncAllBtn = MoveButton(QStringLiteral("IncAllBtn"), QStringLiteral(">>"), QStringLiteral("Ajouter tout"), this);
    ExcludeBtn =
        MoveButton(QStringLiteral("ExcludeBtn"), QStringLiteral("<"), QStringLiteral("Retirer la sélection"), this);
    ExAllBtn = MoveButton(QStringLiteral("ExAllBtn"), QStringLiteral("<<"), QStringLiteral("Retirer tout"), this);
    ExcludeBtn->setEnabled(false);
    ExAllBtn->setEnabled(false);
    CancelBtn = Named(new QPushButton(QStringLiteral("&Fermer"), this), QStringLiteral("CancelBtn"));
    Panel_Impression = Named(new QWidget(this), QStringLiteral("Panel_Impression"));
    Button_previsualise = Named(new QPushButton(QStringLiteral("&Prévisualiser"), Panel_Impression),
                                QStringLiteral("Button_previsualise"));
    Button_impression =
        Named(new QPushButton(QStringLiteral("&Imprimer"), Panel_Impression), QStringLiteral("Button_impression"));
    Button_previsualise->setEnabled(false);
    Button_impression->setEnabled(false);
    Button_impression->setDefault(true);

    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QToolButton *button : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn})
        moves->addWidget(button);
    moves->addStretch();
    auto *lists = new QGridLayout;
    lists->addWidget(SrcLabel, 0, 0);
    lists->addWidget(DstLabel, 0, 2);
    lists->addWidget(SrcList, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(DstList, 1, 2);
    auto *panel = new QHBoxLayout(Panel_Impression);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(Button_previsualise);
    panel->addWidget(Button_impression);
    panel->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Panel_Impression, 1);
    bottom->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(bottom);

    connect(IncludeBtn, &QToolButton::clicked, this, &TForm_Imp_Etat::IncludeBtnClick);
    connect(IncAllBtn, &QToolButton::clicked, this, &TForm_Imp_Etat::IncAllBtnClick);
    connect(ExcludeBtn, &QToolButton::clicked, this, &TForm_Imp_Etat::ExcludeBtnClick);
    connect(ExAllBtn, &QToolButton::clicked, this, &TForm_Imp_Etat::ExAllBtnClick);
    connect(SrcList, &QListWidget::itemSelectionChanged, this, &TForm_Imp_Etat::SrcListClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button_previsualise, &QPushButton::clicked, this, &TForm_Imp_Etat::Button_previsualiseClick);
    connect(Button_impression, &QPushButton::clicked, this, &TForm_Imp_Etat::Button_impressionClick);

    FormCreate();
}

// The functions that exist for the open site's firmware and model.
void TForm_Imp_Etat::FormCreate()
{
    dbase::Query &site = m_bd.Query_site;
    const auto closeSite = qScopeGuard([&site] { site.close(); });
    OpenSiteRow(site);
    SrcList->addItems(OfferedPrintFunctions(site.fieldByName(QStringLiteral("VERSION")).asString(), ModelCode));
}

void TForm_Imp_Etat::IncludeBtnClick()
{
    const int index = GetFirstSelection(SrcList);
    MoveSelected(SrcList, DstList);
    SetItem(SrcList, index);
}

void TForm_Imp_Etat::ExcludeBtnClick()
{
    const int index = GetFirstSelection(DstList);
    MoveSelected(DstList, SrcList);
    SetItem(DstList, index);
}

void TForm_Imp_Etat::IncAllBtnClick()
{
    MoveAll(SrcList, DstList);
    SetItem(SrcList, 0);
}

void TForm_Imp_Etat::ExAllBtnClick()
{
    MoveAll(DstList, SrcList);
    SetItem(DstList, 0);
}

// From the last item up, so that several chosen items arrive in the other
// list in reverse order.
void TForm_Imp_Etat::MoveSelected(QListWidget *list, QListWidget *items)
{
    for (int row = list->count() - 1; row >= 0; --row) {
        if (!list->item(row)->isSelected())
            continue;
        QListWidgetItem *item = list->takeItem(row);
        item->setSelected(false);
        items->addItem(item);
    }
}

void TForm_Imp_Etat::MoveAll(QListWidget *from, QListWidget *to)
{
    while (from->count() > 0) {
        QListWidgetItem *item = from->takeItem(0);
        item->setSelected(false);
        to->addItem(item);
    }
}

void TForm_Imp_Etat::SetItem(QListWidget *list, int index)
{
    list->setFocus();
    const int last = list->count() - 1;
    index = std::clamp(index, 0, std::max(last, 0));
    list->clearSelection();
    if (last >= 0)
        list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    SetButtons();
}

int TForm_Imp_Etat::GetFirstSelection(QListWidget *list)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            return row;
    return -1;
}

void TForm_Imp_Etat::SetButtons()
{
    const bool sources = SrcList->count() > 0;
    const bool chosen = DstList->count() > 0;
    IncludeBtn->setEnabled(sources);
    IncAllBtn->setEnabled(sources);
    ExcludeBtn->setEnabled(chosen);
    ExAllBtn->setEnabled(chosen);
    Button_impression->setEnabled(chosen);
    Button_previsualise->setEnabled(FirstSelectedFunction() != 0);
}

void TForm_Imp_Etat::SrcListClick()
{
    Button_previsualise->setEnabled(FirstSelectedFunction() != 0);
}

int TForm_Imp_Etat::FirstSelectedFunction() const
{
    return GetFirstSelection(SrcList) + 1;
}

void TForm_Imp_Etat::Button_previsualiseClick()
{
    const int n = FirstSelectedFunction();
    if (n == 0)
        return;
    RunReports({SrcList->item(n - 1)->text()}, [](Report &report) { report.Preview(); });
}

// Each report is a print job of its own. Without a printer the whole list
// can be looked at in one preview instead, from which it can be saved.
void TForm_Imp_Etat::Button_impressionClick()
{
    QStringList functions;
    for (int row = 0; row < DstList->count(); ++row)
        functions << DstList->item(row)->text();
    ReportOutput &output = CurrentReportOutput();
    if (output.hasPrinter()) {
        RunReports(functions, [](Report &report) {
            if (!report.Print())
                throw ReportError(PrinterRefusedText.toStdString());
        });
        return;
    }
    if (!ui::ConfirmBox(NoPrinterText))
        return;
    QList<ReportPages> pages;
    RunReports(functions, [&pages](Report &report) { pages << report.Render(); });
    if (!pages.isEmpty())
        output.preview(pages, this);
}

void TForm_Imp_Etat::RunReports(const QStringList &functions, const std::function<void(Report &)> &deliver)
{
    QStringList failures;
    for (const QString &name : functions) {
        const PrintFunction *function = FindPrintFunction(name);
        if (!function)
            continue;
        if (function->reports.isEmpty())
            failures << name + QStringLiteral(" : ") + MissingReportText;
        for (const ReportFactory &make : function->reports) {
            try {
                const std::unique_ptr<Report> report = make(this, m_bd);
                deliver(*report);
            } catch (const std::exception &e) {
                failures << name + QStringLiteral(" : ") + QString::fromUtf8(e.what());
            } catch (...) {
                failures << name;
            }
        }
    }
    if (!failures.isEmpty())
        ui::ErrorBox(FailureText + QLatin1Char('\n') + failures.join(QLatin1Char('\n')));
}
