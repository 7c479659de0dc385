#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QComboBox;

namespace ui {

// A framed group of radio buttons, one per item, each standing for a code
// (the text a table stores). Not bound to a dataset: the edit zones of the
// grid forms load and store it themselves. A code that no item stands for
// checks none, so that a value the group cannot show is never replaced by
// another one unless the user picks an item.
class ChoiceGroup : public QGroupBox {
    Q_OBJECT
public:
    ChoiceGroup(const QString &caption, const QStringList &items, const QStringList &codes, QWidget *parent = nullptr,
                int columns = 1);

    // Checks the item of a code; any other code checks none.
    void setCode(const QString &code);
    // The code of the checked item; empty when none is checked.
    QString code() const;
    int index() const; // -1 when none is checked
    void setIndex(int index);

    QButtonGroup *buttons() const { return m_buttons; }

signals:
    // The user or the program checked an item.
    void chosen(int index);

private:
    QButtonGroup *m_buttons;
    QStringList m_codes;
};

// Selects the entry of a list whose text equals `text`; with none, the list
// selects no entry (index -1) and shows the text itself, greyed, as a value
// the central holds outside the list stays until the user picks an entry.
// Returns whether an entry was found.
bool SelectItemText(QComboBox *list, const QString &text);

// What a list that selects no entry for its stored text shows of it: the
// text greyed (a control character by its code), and what it is in the
// list's hint. `outside` is the text, or empty once an entry is selected.
void ShowOutsideList(QComboBox *list, const QString &outside);
// The same for a group of choices that checks none for its stored code:
// the code in its hint.
void ShowOutsideChoices(QGroupBox *group, const QString &outside);

} // namespace ui
