/*
 * Edits the badge table through the grid-and-zone cycle of GridEditForm: setUp fills the families
 * and opens the table, loadZone copies a row into the controls, zoneAccepted checks them, and
 * storeZone writes them back. The expiry date moves as a two-digit "dd/MM/yy" text. The stored
 * date read by loadZone is kept in m_loadedExpiry, so that ExpiryDate can recover the century when
 * the form is validated and when the row is stored.
 */
#include "config/detection/form_badge.h"

#include "config/detection/slot_number.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/key_filter.h"
#include "platform/ui/messages.h"
#include "platform/ui/whole_number.h"
#include "platform/ui/window_placement.h"
#include "site/central_models.h"
#include "site/site_state.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

using namespace ui;

TForm_Badge *Form_Badge = nullptr;

namespace {

constexpr int ShortestBadge = 4;
constexpr int LongestBadge = 16;
// Day, month and two-digit year, each digit optional, the separators kept.
const QString ExpiryMask = QStringLiteral("00/00/00;_");
const QString ExpiryFormat = QStringLiteral("dd/MM/yy");
constexpr int Century = 2000;

} // namespace

std::optional<QDate> TForm_Badge::ExpiryDate(const QString &text, const QDate &stored)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    // With the mask's blanks dropped, an untouched field is only the separators, and this test
    // turns it into a null date before the parts are counted.
    if (QString(text).remove(QLatin1Char('/')).trimmed().isEmpty())
        return QDate();
    if (parts.size() != 3)
        return std::nullopt;
    const std::optional<int> day = ParseWholeNumber(parts.at(0));
    const std::optional<int> month = ParseWholeNumber(parts.at(1));
    const std::optional<int> year = ParseWholeNumber(parts.at(2));
    if (!day || !month || !year || *year < 0 || *year > 99)
        return std::nullopt;
    // Stored 15/03/1999 and typed "15/03/99" keep 1999; with no stored date, or with typed "30",
    // the year is 2030.
    const bool storedYear = stored.isValid() && stored.year() % 100 == *year;
    const QDate date(storedYear ? stored.year() : Century + *year, *month, *day);
    // Day and month are checked only here: "31/02/25" makes an invalid QDate and so gives nothing.
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

TForm_Badge::TForm_Badge(QWidget *owner, TSite_Bd &bd)
    : GridEditForm(owner, QStringLiteral("Détail des badges."), &bd.Table_badge,
                   {QStringLiteral("DBGrid_badge"), QStringLiteral("Grille de visualisation des badges"),
                    QStringLiteral("Button_modif"),
                    QStringLiteral("Copie du code dans la grille vers la zone de saisie"),
                    QStringLiteral("Modifie le code selectionné dans la grille")})
    , m_bd(bd)
{
    SetCentring(this, Centring::Owner);
    QWidget *zone = this->zone();
    m_badge = Named(new QLineEdit(zone), QStringLiteral("Edit_Badge"));
    m_badge->setMaxLength(LongestBadge);
    new KeyFilter(KeySet::Digits, m_badge);
    // Room for sixteen digits plus two more, so the widest badge number fits.
    m_badge->setMinimumWidth(m_badge->fontMetrics().horizontalAdvance(QString(LongestBadge + 2, QLatin1Char('0'))));
    m_name = Named(new QLineEdit(zone), QStringLiteral("Edit_nom"));
    m_name->setMaxLength(16);
    new KeyFilter(KeySet::Label, m_name);
    m_name->setMinimumWidth(m_name->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMMMM")));
    m_family = Named(new QComboBox(zone), QStringLiteral("ComboBox_famille"));
    m_expiry = Named(new QLineEdit(zone), QStringLiteral("MaskEdit_Expire"));
    m_expiry->setInputMask(ExpiryMask);

    auto *layout = new QHBoxLayout(zone);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Group(QStringLiteral("Numéro badge"), zone, {m_badge}, Qt::Vertical,
                            QStringLiteral("Choix d'un code utilisateur")));
    layout->addWidget(
        Group(QStringLiteral(" &Nom"), zone, {m_name}, Qt::Vertical, QStringLiteral("Choix d'un nom utilisateur")));
    layout->addWidget(Group(QStringLiteral(" &Famille "), zone, {m_family}, Qt::Vertical,
                            QStringLiteral("Choix d'une famille utilisateur")));
    layout->addWidget(Group(QStringLiteral("Expire le : "), zone, {m_expiry}));
}

void TForm_Badge::setUp()
{
    // The bound is inclusive, so a model limit of 8 gives nine items, "Famille 0" to "Famille 8".
    // The item index equals the stored family number.
    for (int family = 0; family <= LimitsOfModel(ModelCode).families; ++family)
        m_family->addItem(QStringLiteral("Famille %1").arg(family));
    dbase::Table &badges = m_bd.Table_badge;
    // The table's file depends on the central model, and it must be named along with its folder
    // before open.
    badges.setTableName(BadgeTableFile(ModelCode));
    badges.setDatabaseName(SiteDir);
    badges.open();
    m_family->setCurrentIndex(0);
    showRows();
}

void TForm_Badge::loadZone(dbase::Dataset &row)
{
    m_badge->setText(ColumnText(row, QStringLiteral("BADGE")));
    m_name->setText(ColumnText(row, QStringLiteral("NOM")));
    // Kept for ExpiryDate, which reuses its century when the shown year is unchanged.
    m_loadedExpiry = row.fieldByName(QStringLiteral("EXPIRE")).asDate();
    m_expiry->setText(m_loadedExpiry.isValid() ? m_loadedExpiry.toString(ExpiryFormat) : QString());
    // A family the list does not hold selects none.
    const int family = ParseWholeNumber(ColumnText(row, QStringLiteral("FAMILLE"))).value_or(-1);
    // An empty or unreadable FAMILLE column gives -1 and so also selects none.
    m_family->setCurrentIndex(family >= 0 && family < m_family->count() ? family : -1);
}

bool TForm_Badge::zoneAccepted()
{
    const SlotNumberRule badgeRule{QStringLiteral("BADGE"), ShortestBadge,
                                   QStringLiteral("N° badge 4 à 16 chiffres obligatoires."),
                                   QStringLiteral("Ce badge existe déja.")};
    // The badge number is checked first; a refused number stops before the date is looked at.
    if (!AcceptSlotNumber(m_badge, m_bd.Table_badge, loadedRow(), badgeRule))
        return false;
    if (!ExpiryDate(m_expiry->text(), m_loadedExpiry)) {
        // The error shows what the user sees, with the mask's blanks turned into spaces.
        const QString typed = m_expiry->displayText().replace(QLatin1Char('_'), QLatin1Char(' '));
        ErrorBox(QStringLiteral("'%1' n'est pas une date correcte").arg(typed), m_expiry);
        return false;
    }
    return true;
}

void TForm_Badge::storeZone(dbase::Dataset &row)
{
    // Runs only after zoneAccepted returned true, so the ExpiryDate below always holds a value.
    row.fieldByName(QStringLiteral("BADGE")).setAsString(m_badge->text());
    row.fieldByName(QStringLiteral("NOM")).setAsString(m_name->text());
    // With no family chosen, the column keeps whatever it held.
    if (m_family->currentIndex() >= 0)
        row.fieldByName(QStringLiteral("FAMILLE")).setAsString(QString::number(m_family->currentIndex()));
    row.fieldByName(QStringLiteral("EXPIRE")).setAsDate(*ExpiryDate(m_expiry->text(), m_loadedExpiry));
}
