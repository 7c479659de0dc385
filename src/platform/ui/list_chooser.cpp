/*
 * Builds a chooser of two lists, names on offer and chosen names, with four move buttons between
 * them. Each button handler moves items with MoveSelected or MoveAll, and then SetItem reselects a
 * row, refreshes the buttons and emits listsChanged. Items move by takeItem and addItem, so the
 * same item objects change list. SetButtons enables a button only while moves are enabled and its
 * source list has names.
 */
#include "platform/ui/list_chooser.h"

#include "platform/ui/form_layout.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

QListWidget *NameList(const QString &name, QWidget *parent)
{
    // Extended selection lets Shift and Ctrl pick several names, which MoveSelected then moves
    // together.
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

QStringList Names(const QListWidget *list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

} // namespace

ListChooser::ListChooser(const QString &offeredCaption, const QString &chosenCaption, QWidget *parent)
    : QWidget(parent)
{
    SrcLabel = Named(new QLabel(offeredCaption, this), QStringLiteral("SrcLabel"));
    SrcList = NameList(QStringLiteral("SrcList"), this);
    DstLabel = Named(new QLabel(chosenCaption, this), QStringLiteral("DstLabel"));
    DstList = NameList(QStringLiteral("DstList"), this);
    IncludeBtn =
        MoveButton(QStringLiteral("IncludeBtn"), QStringLiteral(">"), QStringLiteral("Ajouter la sélection"), this);
    IncAllBtn = MoveButton(QStringLiteral("IncAllBtn"), QStringLiteral(">>"), QStringLiteral("Ajouter tout"), this);
    ExcludeBtn =
        MoveButton(QStringLiteral("ExcludeBtn"), QStringLiteral("<"), QStringLiteral("Retirer la sélection"), this);
    ExAllBtn = MoveButton(QStringLiteral("ExAllBtn"), QStringLiteral("<<"), QStringLiteral("Retirer tout"), this);
    // Only the remove buttons start disabled; the add buttons stay enabled until the first
    // SetButtons call, even over an empty offered list.
    ExcludeBtn->setEnabled(false);
    ExAllBtn->setEnabled(false);

    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QToolButton *button : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn})
        moves->addWidget(button);
    moves->addStretch();
    auto *lists = new QGridLayout(this);
    lists->setContentsMargins(0, 0, 0, 0);
    lists->addWidget(SrcLabel, 0, 0);
    lists->addWidget(DstLabel, 0, 2);
    lists->addWidget(SrcList, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(DstList, 1, 2);

    connect(IncludeBtn, &QToolButton::clicked, this, &ListChooser::IncludeBtnClick);
    connect(IncAllBtn, &QToolButton::clicked, this, &ListChooser::IncAllBtnClick);
    connect(ExcludeBtn, &QToolButton::clicked, this, &ListChooser::ExcludeBtnClick);
    connect(ExAllBtn, &QToolButton::clicked, this, &ListChooser::ExAllBtnClick);
}

void ListChooser::IncludeBtnClick()
{
    // Read before the move clears the selection; SetItem then selects the name that slid into that
    // row. With rows 2 and 3 of 5 selected, index is 2, three names remain, and row 2 is selected.
    // With nothing selected, -1 clamps to row 0.
    const int index = GetFirstSelection(SrcList);
    MoveSelected(SrcList, DstList);
    SetItem(SrcList, index);
}

void ListChooser::ExcludeBtnClick()
{
    const int index = GetFirstSelection(DstList);
    MoveSelected(DstList, SrcList);
    SetItem(DstList, index);
}

void ListChooser::IncAllBtnClick()
{
    MoveAll(SrcList, DstList);
    SetItem(SrcList, 0);
}

void ListChooser::ExAllBtnClick()
{
    MoveAll(DstList, SrcList);
    SetItem(DstList, 0);
}

QStringList ListChooser::offered() const
{
    return Names(SrcList);
}

QStringList ListChooser::chosen() const
{
    return Names(DstList);
}

void ListChooser::setMovesEnabled(bool enabled)
{
    m_movesEnabled = enabled;
    SetButtons();
}

// From the last item up, so that several chosen items arrive in the other
// list in reverse order.
void ListChooser::MoveSelected(QListWidget *from, QListWidget *to)
{
    // Walking up keeps the rows still to visit valid after each takeItem; each item goes to the
    // end of the other list, so selected rows 1 and 3 arrive as 3 then 1.
    for (int row = from->count() - 1; row >= 0; --row) {
        if (!from->item(row)->isSelected())
            continue;
        QListWidgetItem *item = from->takeItem(row);
        item->setSelected(false);
        to->addItem(item);
    }
}

void ListChooser::MoveAll(QListWidget *from, QListWidget *to)
{
    while (from->count() > 0) {
        // Always taking row 0 moves the whole list in its own order to the end of the other.
        QListWidgetItem *item = from->takeItem(0);
        item->setSelected(false);
        to->addItem(item);
    }
}

void ListChooser::SetItem(QListWidget *list, int index)
{
    list->setFocus();
    const int last = list->count() - 1;
    // Index 7 in a list of 3 becomes 2; an empty list gives max(-1, 0) = 0, and then no row is
    // set.
    index = std::clamp(index, 0, std::max(last, 0));
    list->clearSelection();
    if (last >= 0)
        list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    // Every move ends here, so the buttons follow the new counts and listsChanged fires even when
    // nothing moved, as for Include with no selection.
    SetButtons();
    emit listsChanged();
}

int ListChooser::GetFirstSelection(const QListWidget *list)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            return row;
    return -1;
}

void ListChooser::SetButtons()
{
    // With moves disabled, all four buttons go off whatever the counts.
    const bool offeredNames = m_movesEnabled && SrcList->count() > 0;
    const bool chosenNames = m_movesEnabled && DstList->count() > 0;
    IncludeBtn->setEnabled(offeredNames);
    IncAllBtn->setEnabled(offeredNames);
    ExcludeBtn->setEnabled(chosenNames);
    ExAllBtn->setEnabled(chosenNames);
}

} // namespace ui
