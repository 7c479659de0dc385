#pragma once

#include "platform/ui/key_filter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

class QButtonGroup;

namespace dbase {
class Dataset;
}

namespace ui {

class FieldLink;

// The data-aware controls of the editor forms. Each shows one column of a
// dataset at its current row and writes the user's changes into the row as
// they are made (the row goes into edit state by itself).

// A text edit. Text set by the program is written to the row as well, as a
// handler's write of a bound edit must be. On a character column it takes
// the column's width as its maximum length; on a numeric column it lets only
// digits and signs through. A stored value is shown whole, even one longer
// than what may be typed. isModified() tells whether the user has changed
// the text since the edit showed its row: only such a text is the user's to
// check.
class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    DbEdit(dbase::Dataset *dataset, const QString &fieldName, QWidget *parent = nullptr);
    FieldLink *link() const { return m_link; }
    // Lets only the digits through, also on a numeric column (no sign).
    void restrictToDigits();
    // The row takes the text without its blanks: for masks that show the
    // digits of a telephone number in pairs.
    void storeWithoutBlanks();
    // At most `characters` may be typed, fewer when the column is narrower.
    // The column's width is only known once its table is open, and the limit
    // then follows it; this one holds whatever opens the table. A longer
    // stored value still shows whole: the limit binds what is typed.
    void limitLength(int characters);

    // A masked edit is wide enough for its whole mask.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

private:
    void showValue();
    void applyLengthLimit();
    void fitLengthTo(const QString &value);
    FieldLink *m_link;
    QString storedText() const;
    KeyFilter *m_numberFilter = nullptr;
    bool m_showing = false;
    bool m_withoutBlanks = false;
    int m_lengthLimit = -1;    // none
    int m_typedLength = 32767; // QLineEdit's own
};

// A read-only title showing a column (a record's name).
class DbText : public QLabel {
    Q_OBJECT
public:
    DbText(dbase::Dataset *dataset, const QString &fieldName, QWidget *parent = nullptr);
};

// A check box storing one flag value when ticked and another when clear.
class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    DbCheckBox(const QString &caption, dbase::Dataset *dataset, const QString &fieldName, QWidget *parent = nullptr,
               const QString &ticked = QStringLiteral("O"), const QString &clear = QStringLiteral("N"));

private:
    FieldLink *m_link;
    QString m_ticked;
    QString m_clear;
};

// A framed group of radio buttons, one per item, each storing its own code;
// a stored value that is no item's code checks none.
class DbRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    DbRadioGroup(const QString &caption, const QStringList &items, const QStringList &codes, dbase::Dataset *dataset,
                 const QString &fieldName, QWidget *parent = nullptr, int columns = 1);

    QButtonGroup *buttons() const { return m_buttons; }

private:
    void showValue();
    FieldLink *m_link;
    QButtonGroup *m_buttons;
    QStringList m_codes;
};

// A drop-down list storing the chosen entry's text. A stored text is shown
// by selecting the entry with the same text; one that no entry carries
// selects none, is shown as it is, and stays stored until the user picks an
// entry.
class DbComboBox : public QComboBox {
    Q_OBJECT
public:
    DbComboBox(const QStringList &items, dbase::Dataset *dataset, const QString &fieldName, QWidget *parent = nullptr);

private:
    void showValue();
    FieldLink *m_link;
};

// A multi-line text.
class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    DbMemo(dbase::Dataset *dataset, const QString &fieldName, QWidget *parent = nullptr);

private:
    void showValue();
    FieldLink *m_link;
    bool m_showing = false;
};

} // namespace ui
