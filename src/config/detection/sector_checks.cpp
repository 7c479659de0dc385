/*
 * Shows eight plain check boxes in two rows of four that hold no link to a dataset: load copies a
 * row's S1 to S8 into them and store writes them back, so the row changes only when store is
 * called.
 */
#include "config/detection/sector_checks.h"

#include "platform/dbase/dataset.h"
#include "site/central_models.h"

#include <QCheckBox>
#include <QGridLayout>

namespace {
QString sectorColumn(int sector)
{
    // Sector 3 gives "S3", which serves as both the caption and the column name.
    return QStringLiteral("S%1").arg(sector);
}
} // namespace

SectorChecks::SectorChecks(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent)
{
    auto *layout = new QGridLayout(this);
    for (int sector = 1; sector <= 8; ++sector) {
        auto *box = new QCheckBox(sectorColumn(sector), this);
        box->setObjectName(QStringLiteral("CheckBox_S%1").arg(sector));
        layout->addWidget(box, (sector - 1) / 4, (sector - 1) % 4);
        m_boxes[sector - 1] = box;
    }
}

void SectorChecks::setAllTicked(bool ticked)
{
    for (QCheckBox *box : m_boxes)
        box->setChecked(ticked);
}

void SectorChecks::enableForModel(int modelCode)
{
    // Only S5 to S8 depend on the model; S1 to S4 keep whatever enabled state they have.
    for (int sector = 5; sector <= 8; ++sector)
        m_boxes[sector - 1]->setEnabled(IsLargeModel(modelCode));
}

void SectorChecks::load(dbase::Dataset &row)
{
    for (int sector = 1; sector <= 8; ++sector)
        box(sector)->setChecked(row.fieldByName(sectorColumn(sector)).asString() == QLatin1String("O"));
}

void SectorChecks::store(dbase::Dataset &row) const
{
    for (int sector = 1; sector <= 8; ++sector)
        row.fieldByName(sectorColumn(sector))
            .setAsString(box(sector)->isChecked() ? QStringLiteral("O") : QStringLiteral("N"));
}
