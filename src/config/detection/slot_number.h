#pragma once

#include <QString>

class QLineEdit;

namespace dbase {
class Dataset;
}

// The number of a user code or badge slot, as its edit zone checks it
// before a store.
struct SlotNumberRule {
    QString column;   // the column of the numbers ("CODE", "BADGE")
    int shortest;     // digits of the shortest number
    QString tooShort; // messages of the error box
    QString held;
};

// The edit's text without its blanks.
QString SlotNumberDigits(const QLineEdit *edit);

// Accepts a number the user did not enter (as loaded, read from a central
// perhaps) as it is. Of one entered, removes the blanks, then accepts an empty number (a
// free slot, as many as wanted) or one long enough that no row of `table` but `recNo`
// holds. A short number shows its error box and takes the focus to the
// edit; one held by another slot shows its error box and leaves the focus
// where it is.
bool AcceptSlotNumber(QLineEdit *edit, dbase::Dataset &table, int recNo, const SlotNumberRule &rule);
