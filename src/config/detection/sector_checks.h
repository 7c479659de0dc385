#pragma once

#include <QGroupBox>

class QCheckBox;

namespace dbase {
class Dataset;
}

// The eight sector boxes "S1" to "S8" (CheckBox_S1 to CheckBox_S8) of an
// edit zone, loaded from and stored into the columns S1 to S8 of a row:
// "O" ticks a box, anything else clears it; a ticked box stores "O", a
// clear one "N". On a 4-sector model S5 to S8 cannot change, yet they are
// loaded and stored like the others, so a row keeps their values.
class SectorChecks : public QGroupBox {
    Q_OBJECT
public:
    SectorChecks(const QString &caption, QWidget *parent = nullptr);

    QCheckBox *box(int sector) const { return m_boxes[sector - 1]; }
    void setAllTicked(bool ticked);
    void enableForModel(int modelCode);

    void load(dbase::Dataset &row);
    void store(dbase::Dataset &row) const;

private:
    QCheckBox *m_boxes[8];
};
