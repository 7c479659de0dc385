/*
 * Edits the GSM interface settings held in the single table Table_sarbonel. The constructor builds
 * controls bound to its fields, except the fault-delay spin box, which setUp fills from RET_GSM
 * and storeOnClose writes back. setUp must run first: it opens the table from SiteDir and puts it
 * in edit mode. done keeps the dialog open while the cyclic-test group reports a fault.
 */
#include "config/transmission/form_sarbonel.h"

#include "config/transmission/cyclic_test_group.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/spin_edit.h"
#include "site/site_state.h"

#include <QGridLayout>
#include <QVBoxLayout>

using namespace ui;

TForm_sarbonel *Form_sarbonel = nullptr;

namespace {

// Bounds of the GSM fault delay in seconds, matching the "1..3600s" caption shown beside the spin
// box.
constexpr int MinFaultDelay = 1;
constexpr int MaxFaultDelay = 3600;

// Builds a two-choice group that shows OUI or NON and stores "O" or "N" in the given field.
DbRadioGroup *YesNoGroup(const QString &caption, dbase::Dataset *table, const QString &fieldName, QWidget *parent)
{
    return new DbRadioGroup(caption, {"OUI", "NON"}, {"O", "N"}, table, fieldName, parent, 2);
}

} // namespace

TForm_sarbonel::TForm_sarbonel(QWidget *owner, TSite_Bd &bd)
    : EditorForm(owner, QStringLiteral("Interface GSM."), CloseKind::Abort)
    , m_bd(bd)
{
    dbase::Table *table = &m_bd.Table_sarbonel;
    addDataset(table);
    setSizeGripEnabled(true);

    m_cyclicTest = new CyclicTestGroup(QStringLiteral(" Test cyclique GSM "), table, table, this);

    // Not bound to a field: setUp loads it from RET_GSM and storeOnClose writes it back, so the
    // value reaches the table only through those two calls.
    SpinEdit_retard = Named(new SpinEdit(this), QStringLiteral("SpinEdit_retard"));
    SpinEdit_retard->setMinimum(MinFaultDelay);
    SpinEdit_retard->setMaximum(MaxFaultDelay);
    auto *delayGroup = Group(QStringLiteral(" &Retard défaut GSM"), this,
                             {SpinEdit_retard, Caption(QStringLiteral("Valeur de 1..3600s"), this)}, Qt::Horizontal);

    auto *backup = Named(YesNoGroup(QStringLiteral(" &Secours RTC par GSM "), table, QStringLiteral("SECOURS"), this),
                         QStringLiteral("DBRadioGroup_ParaGen"));

    auto *number = Named(new DbEdit(table, QStringLiteral("NUM_TEL"), this), QStringLiteral("DBEdit_Num_tel"));
    // Sixteen optional digits shown in pairs; only the digits are stored.
    number->setInputMask(QStringLiteral("00 00 00 00 00 00 00 00;."));
    number->storeWithoutBlanks();
    auto *numberGroup = Group(QStringLiteral(" Numéro téléphone GSM "), this,
                              {Caption(QStringLiteral("N° tél."), this), number}, Qt::Horizontal);

    auto *wrongNumber =
        Named(YesNoGroup(QStringLiteral(" Numéro incorrect RTC "), table, QStringLiteral("NUM_INCOR"), this),
              QStringLiteral("DBRadioGroup_Num_incorrect"));
    auto *substitute =
        Named(YesNoGroup(QStringLiteral(" Numéro substitution RTC "), table, QStringLiteral("NUM_SUBST"), this),
              QStringLiteral("DBRadioGroup_Num_subst"));

    // Builds the choices "10" through "16", seven entries, stored as text in NUM_LG.
    QStringList lengths;
    for (int length = 10; length <= 16; ++length)
        lengths << QString::number(length);
    auto *length =
        Named(new DbComboBox(lengths, table, QStringLiteral("NUM_LG"), this), QStringLiteral("DBComboBox_Num_lg"));
    auto *prefix = Named(new DbComboBox({"0", "1", "2", "3", "4"}, table, QStringLiteral("NUM_PREF"), this),
                         QStringLiteral("DBComboBox_Num_pref"));
    auto *format = new QGroupBox(QStringLiteral(" Format numéro téléphone RTC "), this);
    auto *formatLayout = new QGridLayout(format);
    QLabel *lengthCaption = Caption(QStringLiteral("Longueur numéro"), format);
    lengthCaption->setBuddy(length);
    QLabel *prefixCaption = Caption(QStringLiteral("Suppression préfixe"), format);
    prefixCaption->setBuddy(prefix);
    formatLayout->addWidget(lengthCaption, 0, 0);
    formatLayout->addWidget(length, 0, 1);
    formatLayout->addWidget(prefixCaption, 1, 0);
    formatLayout->addWidget(prefix, 1, 1);

    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    // The cyclic-test group spans the first two rows of column 0, so the delay and backup groups
    // stack beside it.
    grid->addWidget(m_cyclicTest, 0, 0, 2, 1);
    grid->addWidget(delayGroup, 0, 1);
    grid->addWidget(backup, 1, 1);
    grid->addWidget(numberGroup, 2, 0, 1, 2);
    grid->addWidget(Line(panel, {wrongNumber, substitute}), 3, 0, 1, 2);
    grid->addWidget(format, 4, 0, 1, 2);
    body()->addWidget(panel);
}

void TForm_sarbonel::setUp()
{
    dbase::Table &table = m_bd.Table_sarbonel;
    // The table is located in the site directory and opened here rather than in the constructor,
    // and it is put in edit mode so the bound controls can write to it.
    table.setDatabaseName(SiteDir);
    table.open();
    table.edit();
    SpinEdit_retard->setText(table.fieldByName(QStringLiteral("RET_GSM")).asString());
    // Runs after the table is open, so the cyclic-test group's controls follow the period choice
    // that was just loaded.
    m_cyclicTest->applyPeriodChoice();
}

void TForm_sarbonel::done(int result)
{
    // Any fault other than None is reported and the close is refused, so only a valid cyclic-test
    // setup reaches the base class.
    const CyclicTestFault fault = m_cyclicTest->check();
    if (fault != CyclicTestFault::None) {
        m_cyclicTest->reportFault(fault);
        return;
    }
    EditorForm::done(result);
}

void TForm_sarbonel::storeOnClose()
{
    dbase::Table &table = m_bd.Table_sarbonel;
    // Writes only when the table is open, and puts it back into edit mode if it has returned to
    // browsing, since a field can only be set while the table is being edited.
    if (table.isActive()) {
        if (table.state() == dbase::Dataset::State::Browse)
            table.edit();
        table.fieldByName(QStringLiteral("RET_GSM")).setAsString(SpinEdit_retard->committedText());
    }
}
