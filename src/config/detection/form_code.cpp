/*
 * Edits the user-code table through the grid-and-zone cycle of GridEditForm. The last three slots
 * of the model's user codes are master slots, and isMasterSlot decides this from the row's NUM
 * column. showSlotControls runs on every change of current row and from setUp. On a master slot it
 * hides the family and rights controls, and storeZone then writes family "0" and the master right
 * whatever those controls show. The family list starts at 1, so each item index is its family
 * number minus one.
 */
#include "config/detection/form_code.h"

#include "config/detection/slot_number.h"
#include "platform/ui/choice_group.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/key_filter.h"
#include "platform/ui/messages.h"
#include "platform/ui/whole_number.h"
#include "site/central_models.h"
#include "site/site_state.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

using namespace ui;

TForm_code *Form_code = nullptr;

namespace {

constexpr int MasterSlots = 3;
constexpr int ShortestCode = 4;
constexpr int LongestCode = 6;

// Items run from first to first + count - 1: count 4 and first 1 give "Famille 1" to "Famille 4".
QStringList familyItems(int count, int first)
{
    QStringList items;
    for (int family = first; family < first + count; ++family)
        items << QStringLiteral("Famille %1").arg(family);
    return items;
}

} // namespace

TForm_code::TForm_code(QWidget *owner, TSite_Bd &bd)
    : GridEditForm(owner, QStringLiteral("Détail des codes."), &bd.Table_code,
                   {QStringLiteral("DBGrid1"), {}, QStringLiteral("Button_modif"), {}, {}})
    , m_bd(bd)
{
    QWidget *zone = this->zone();
    m_code = Named(new QLineEdit(zone), QStringLiteral("MaskEdit_code"));
    m_code->setMaxLength(LongestCode);
    new KeyFilter(KeySet::Digits, m_code);
    m_name = Named(new QLineEdit(zone), QStringLiteral("Edit_nom"));
    m_name->setMaxLength(16);
    new KeyFilter(KeySet::Label, m_name);
    m_name->setMinimumWidth(m_name->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMMMM")));
    m_family = Named(new QComboBox(zone), QStringLiteral("ComboBox_famille"));
    m_duress = Named(new ChoiceGroup(QStringLiteral(" Con&trainte "), {"OUI", "NON"}, {"O", "N"}, zone),
                     QStringLiteral("Radio_contrainte"));
    m_rights = Named(new ChoiceGroup(QStringLiteral(" &Droits modifications "), {"Maitre", "Utilisateur", "Aucun"},
                                     {"M", "U", "A"}, zone),
                     QStringLiteral("Radio_droits"));
    m_familyGroup = Group(QStringLiteral(" &Famille "), zone, {m_family});

    auto *layout = new QHBoxLayout(zone);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Line(zone,
                           {Group(QStringLiteral(" C&ode "), zone, {m_code}),
                            Group(QStringLiteral(" &Nom"), zone, {m_name}), m_familyGroup},
                           Qt::Vertical));
    layout->addWidget(m_duress);
    layout->addWidget(m_rights);
    // The master slots hide these two.
    KeepPlaceWhenHidden(m_familyGroup);
    KeepPlaceWhenHidden(m_rights);
    // Keeps the visible controls in step with the row the grid moves to.
    connect(&bd.Table_code, &dbase::Dataset::currentChanged, this, &TForm_code::showSlotControls);
}

void TForm_code::setUp()
{
    const ModelLimits limits = LimitsOfModel(ModelCode);
    m_family->addItems(familyItems(limits.families, 1));
    // Defaults shown before any row is loaded.
    m_duress->setCode(QStringLiteral("N"));
    m_rights->setCode(QStringLiteral("U"));

    dbase::Table &codes = m_bd.Table_code;
    codes.setTableName(CodeTableFile(ModelCode));
    codes.setDatabaseName(SiteDir);
    codes.open();
    m_family->setCurrentIndex(0);
    // Called after open, so the controls match the first row.
    showSlotControls();
    showRows();
}

bool TForm_code::isMasterSlot(int recNo) const
{
    dbase::Table &codes = m_bd.Table_code;
    // An unreadable NUM counts as slot 0, which is not a master slot.
    const int slot =
        ParseWholeNumber(codes.displayTextAt(recNo, codes.fieldByName(QStringLiteral("NUM")).position())).value_or(0);
    // With 32 user codes, slots 30, 31 and 32 are the masters.
    return slot > LimitsOfModel(ModelCode).userCodes - MasterSlots;
}

void TForm_code::showSlotControls()
{
    dbase::Table &codes = m_bd.Table_code;
    // Nothing to show while the table is closed or has no current row.
    if (!codes.isActive() || codes.recNo() < 1)
        return;
    const bool master = isMasterSlot(codes.recNo());
    m_familyGroup->setVisible(!master);
    m_rights->setVisible(!master);
    // A master row left the family at -1; an ordinary row gets the first family back.
    if (!master && m_family->currentIndex() < 0)
        m_family->setCurrentIndex(0);
}

void TForm_code::loadZone(dbase::Dataset &row)
{
    m_code->setText(ColumnText(row, QStringLiteral("CODE")));
    m_name->setText(ColumnText(row, QStringLiteral("NOM")));
    m_duress->setCode(ColumnText(row, QStringLiteral("CONT")) == QLatin1String("O") ? QStringLiteral("O")
                                                                                    : QStringLiteral("N"));
    const QString rights = ColumnText(row, QStringLiteral("DROIT"));
    // Any value other than "M" or "U" shows as "Aucun".
    m_rights->setCode(rights == QLatin1String("M") || rights == QLatin1String("U") ? rights : QStringLiteral("A"));
    // A family the list does not hold (the masters' "0") selects none.
    const int family = ParseWholeNumber(ColumnText(row, QStringLiteral("FAMILLE"))).value_or(0);
    // Stored family 3 selects index 2. The masters' "0", or a number beyond the list, selects
    // nothing.
    m_family->setCurrentIndex(family >= 1 && family <= m_family->count() ? family - 1 : -1);
}

bool TForm_code::zoneAccepted()
{
    // A master slot refuses an empty code with its own message, before the general rule is
    // applied.
    if (isMasterSlot(loadedRow()) && SlotNumberDigits(m_code).isEmpty()) {
        ErrorBox(QStringLiteral("Code obligatoire."));
        return false;
    }
    const SlotNumberRule codeRule{QStringLiteral("CODE"), ShortestCode,
                                  QStringLiteral("Code 4 à 6 chiffres obligatoires."),
                                  QStringLiteral("Ce code existe déja.")};
    return AcceptSlotNumber(m_code, m_bd.Table_code, loadedRow(), codeRule);
}

void TForm_code::storeZone(dbase::Dataset &row)
{
    row.fieldByName(QStringLiteral("CODE")).setAsString(m_code->text());
    row.fieldByName(QStringLiteral("NOM")).setAsString(m_name->text());
    StoreChosen(row, QStringLiteral("CONT"), m_duress->code());
    // Master slots ignore the hidden controls and always get family "0" and right "M".
    if (isMasterSlot(loadedRow())) {
        row.fieldByName(QStringLiteral("FAMILLE")).setAsString(QStringLiteral("0"));
        row.fieldByName(QStringLiteral("DROIT")).setAsString(QStringLiteral("M"));
        return;
    }
    if (m_family->currentIndex() >= 0)
        row.fieldByName(QStringLiteral("FAMILLE")).setAsString(QString::number(m_family->currentIndex() + 1));
    StoreChosen(row, QStringLiteral("DROIT"), m_rights->code());
}
