#pragma once

#include <QGroupBox>

namespace dbase {
class Dataset;
}

namespace ui {
class DbCheckBox;
}

// The group of the eight sector boxes "S1" to "S8" (named after a prefix,
// DBCheckBox_Sect1 to DBCheckBox_Sect8 by default) bound to the columns S1
// to S8: ticked "O", clear "N". On a 4-sector model the boxes S5 to S8 show
// their values but cannot change.
class SectorBoxes : public QGroupBox {
    Q_OBJECT
public:
    SectorBoxes(const QString &caption, dbase::Dataset *dataset, QWidget *parent = nullptr,
                const QString &boxPrefix = QStringLiteral("DBCheckBox_Sect"));

    ui::DbCheckBox *box(int sector) const { return m_boxes[sector - 1]; }
    void enableForModel(int modelCode);

private:
    ui::DbCheckBox *m_boxes[8];
};
