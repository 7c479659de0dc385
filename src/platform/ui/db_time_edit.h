#pragma once

#include <QLineEdit>

namespace dbase {
class Dataset;
}

namespace ui {

class FieldLink;

// A data-aware edit of a time of day, typed through the mask "99h99": four
// optional digits around the literal h; a digit not typed shows as a dot.
// QLineEdit::text() drops the blank positions of a mask ("12h3 " would read
// "12h3", and "  h  " "h"), so the edit reads its displayed text instead:
// timeText() keeps every position, a blank as a space, and is what the
// column receives.
class DbTimeEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class Stored {
        WithSeparator,    // "07h30", "  h  "
        WithoutSeparator, // "0730", "    "; the h only shows
    };

    DbTimeEdit(dbase::Dataset *dataset, const QString &fieldName, Stored stored, QWidget *parent = nullptr);

    FieldLink *link() const { return m_link; }

    // The time as the column stores it, blanks kept.
    QString timeText() const;
    // Blanks the four digits; the row takes the emptied time.
    void clearTime();

private:
    void showValue();
    QString shown(const QString &stored) const;

    FieldLink *m_link;
    Stored m_stored;
    bool m_showing = false;
};

} // namespace ui
