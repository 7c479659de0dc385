/*
 * Lays out eight check boxes, each bound to the dataset column named like its caption, in two rows
 * of four; the model code decides whether S5 to S8 can be changed.
 */
#include "config/detection/sector_boxes.h"

#include "platform/ui/db_controls.h"
#include "site/central_models.h"

#include <QGridLayout>

SectorBoxes::SectorBoxes(const QString &caption, dbase::Dataset *dataset, QWidget *parent, const QString &boxPrefix)
    : QGroupBox(caption, parent)
{
    setObjectName(QStringLiteral("GroupBox_secteur"));
    auto *layout = new QGridLayout(this);
    for (int sector = 1; sector <= 8; ++sector) {
        const QString name = QStringLiteral("S%1").arg(sector);
        auto *box = new ui::DbCheckBox(name, dataset, name, this);
        box->setObjectName(boxPrefix + QString::number(sector));
        // S6 lands at row (6-1)/4 = 1, column (6-1)%4 = 1.
        layout->addWidget(box, (sector - 1) / 4, (sector - 1) % 4);
        m_boxes[sector - 1] = box;
    }
}

void SectorBoxes::enableForModel(int modelCode)
{
    for (int sector = 5; sector <= 8; ++sector)
        m_boxes[sector - 1]->setEnabled(IsLargeModel(modelCode));
}
