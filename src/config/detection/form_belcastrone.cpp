/*
 * Builds the Belcastrone reporting form over a single table. Each control is bound to one column:
 * a validation radio group stored as "O"/"N", the masked customer code, and twelve event check
 * boxes. setUp only points the table at the site folder and opens it; the data-aware controls then
 * read and write the current row.
 */
#include "config/detection/form_belcastrone.h"

#include "platform/ui/db_controls.h"
#include "platform/ui/form_layout.h"
#include "site/site_bd.h"
#include "site/site_state.h"

#include <QGridLayout>
#include <QVBoxLayout>

using namespace ui;

TForm_belcastrone *Form_belcastrone = nullptr;

TForm_belcastrone::TForm_belcastrone(QWidget *owner, TSite_Bd &bd)
    : EditorForm(owner, QStringLiteral(" Belcastrone."), CloseKind::Abort)
    , m_bd(bd)
{
    dbase::Table *table = &m_bd.Table_belcrone;
    addDataset(table);
    auto *panel = Named(new QWidget(this), QStringLiteral("Panel_belcrone"));

    // Shows OUI/NON but stores "O"/"N" in VALIDE.
    auto *valid = Named(new DbRadioGroup(QStringLiteral(" Validation "), {"OUI", "NON"}, {"O", "N"}, table,
                                         QStringLiteral("VALIDE"), panel, 2),
                        QStringLiteral("DBRadioGroup_valide"));
    auto *customer = Named(new DbEdit(table, QStringLiteral("NUM_CLIENT"), panel), QStringLiteral("DBEdit_CodClient"));
    // Eight optional digits, a point in each empty place; only the digits are stored.
    customer->setInputMask(QStringLiteral("00000000;."));

    struct Event {
        const char *field;
        const char *caption;
    };
    // Each entry pairs a column with its caption; the box's object name is numbered from 1 in this
    // order.
    static const Event events[12] = {
        {"ALARME", "Alarme Totale"},
        {"INCENDIE", "Incendie"},
        {"ASSISTANCE", "Assistance"},
        {"BATTERIE", "Batterie basse"},
        {"ELECTRIQUE", "Electrique"},
        {"AUTOSURV", "Autosurveillance"},
        {"DEF_RTC", "Défaut RTC"},
        {"MA_TOTAL", "M/A total"},
        {"MA_PARTIEL", "Marche partielle"},
        {"EXCLUSION", "Exclusion"},
        {"ACCES_INST", "Accés installateur"},
        {"ACCES_DIST", "Accés distant"},
    };
    auto *transmitted = new QGroupBox(QStringLiteral(" Transmission événements "), panel);
    auto *grid = new QGridLayout(transmitted);
    for (int i = 0; i < 12; ++i) {
        auto *box = Named(new DbCheckBox(QString::fromUtf8(events[i].caption), table,
                                         QString::fromLatin1(events[i].field), transmitted),
                          QStringLiteral("DBCheckBox_cod%1").arg(i + 1));
        // Six rows per column: entries 0 to 5 fill the first column, and entry 7 goes to row 1 of
        // the second.
        grid->addWidget(box, i % 6, i / 6);
    }

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Line(panel, {valid, Group(QStringLiteral(" Code client "), panel, {customer})}));
    layout->addWidget(transmitted);
    body()->addWidget(panel);
}

void TForm_belcastrone::setUp()
{
    // Left in browse state: the user's first change starts the edit, so a
    // form opened and closed without a change writes nothing.
    dbase::Table &table = m_bd.Table_belcrone;
    // The folder must be set before open, or the table is looked for elsewhere.
    table.setDatabaseName(SiteDir);
    table.open();
}
