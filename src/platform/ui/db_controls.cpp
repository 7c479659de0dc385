/*
 * Binds Qt input widgets to one field each of a dataset through their own FieldLink. The link's
 * changed signal calls the widget's show method, and the widget's user signals call write on the
 * link. The line edit and the memo raise the same signal for program-set text as for typing, so
 * they set m_showing while showing; a value read from the row is then not written back. The check
 * box, radio group and combo box listen instead to signals that only user actions raise.
 */
#include "platform/ui/db_controls.h"

#include "platform/dbase/dataset.h"
#include "platform/ui/choice_group.h"
#include "platform/ui/field_link.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace ui {

namespace {

// QLineEdit keeps this many pixels between its frame and its text on each side.
constexpr int FrameTextMargin = 2;

// Runs `show` with `showing` set, so that what it puts into the control is
// not written back to the row.
template <class Show>
void ShowQuietly(bool &showing, Show show)
{
    showing = true;
    show();
    showing = false;
}

} // namespace

DbEdit::DbEdit(dbase::Dataset *dataset, const QString &fieldName, QWidget *parent)
    : QLineEdit(parent)
    , m_link(new FieldLink(dataset, fieldName, this))
{
    connect(m_link, &FieldLink::changed, this, &DbEdit::showValue);
    // Once a row is shown, isModified starts from false, so it reflects only what was typed since.
    connect(m_link, &FieldLink::rowShown, this, [this] { setModified(false); });
    // Writes the edit's text as it stands: a handler of textEdited may have
    // replaced the text that the signal carries.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_showing)
            m_link->write(storedText());
    });
    connect(dataset, &dbase::Dataset::activeChanged, this, [this](bool active) {
        // Only on opening is the field's type known. A character field bounds the length. A
        // numeric one gets a number filter, unless one is already installed, as after
        // restrictToDigits.
        const dbase::Field *f = active ? m_link->dataset()->findField(m_link->fieldName()) : nullptr;
        if (!f)
            return;
        if (f->type() == dbase::FieldType::Character) {
            applyLengthLimit();
        } else if (!m_numberFilter && f->type() == dbase::FieldType::Numeric) {
            m_numberFilter = new KeyFilter(KeySet::Integer, this);
        }
    });
    showValue();
}

void DbEdit::limitLength(int characters)
{
    m_lengthLimit = characters;
    applyLengthLimit();
}

void DbEdit::applyLengthLimit()
{
    dbase::Dataset *dataset = m_link->dataset();
    const dbase::Field *f = dataset && dataset->isActive() ? dataset->findField(m_link->fieldName()) : nullptr;
    // Uses the character field's width when the table is open, otherwise the last length kept,
    // first 32767. With a limit of 20, a 30-wide field allows 20 and a 10-wide field allows 10.
    int length = f && f->type() == dbase::FieldType::Character ? f->width() : m_typedLength;
    if (m_lengthLimit >= 0)
        length = std::min(length, m_lengthLimit);
    m_typedLength = length;
    // Refits the maximum length around the current text under the guard, so any text change this
    // causes is not written to the row.
    ShowQuietly(m_showing, [&] { fitLengthTo(text()); });
}

// A stored value longer than what may be typed shows whole; the limit
// comes back with the next value shown.
void DbEdit::fitLengthTo(const QString &value)
{
    // A 10-character limit with a 14-character value sets 14; the next value of 5 characters sets
    // 10 again.
    const int length = std::max<int>(m_typedLength, value.size());
    if (maxLength() != length)
        setMaxLength(length);
}

QSize DbEdit::minimumSizeHint() const
{
    QSize hint = QLineEdit::minimumSizeHint();
    if (inputMask().isEmpty())
        return hint;
    // Room for every position of the mask and the cursor after the last.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QMargins margins = textMargins();
    // Counts one '0' per displayed position plus one (six for a five-position mask), and adds the
    // text margins and the inner margin on both sides; the style then adds its frame.
    const int text = fontMetrics().horizontalAdvance(QString(displayText().size() + 1, QLatin1Char('0'))) +
                     margins.left() + margins.right() + 2 * FrameTextMargin;
    const QSize needed = style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, hint.height()), this);
    hint.setWidth(std::max(hint.width(), needed.width()));
    return hint;
}

QSize DbEdit::sizeHint() const
{
    QSize hint = QLineEdit::sizeHint();
    hint.setWidth(std::max(hint.width(), minimumSizeHint().width()));
    return hint;
}

void DbEdit::restrictToDigits()
{
    // Replaces any filter already installed. Any installed filter also stops the numeric-field
    // filter from being added on opening.
    delete m_numberFilter;
    m_numberFilter = new KeyFilter(KeySet::Digits, this);
}

void DbEdit::storeWithoutBlanks()
{
    m_withoutBlanks = true;
}

QString DbEdit::storedText() const
{
    QString stored = text();
    if (m_withoutBlanks)
        stored.remove(u' ');
    return stored;
}

void DbEdit::showValue()
{
    const QString value = m_link->value();
    // Compares with what the edit would write, so a value the edit just wrote, coming back through
    // changed, leaves the text and cursor as typed.
    if (value == storedText())
        return;
    ShowQuietly(m_showing, [&] {
        fitLengthTo(value);
        setText(value);
    });
}

DbText::DbText(dbase::Dataset *dataset, const QString &fieldName, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    auto *link = new FieldLink(dataset, fieldName, this);
    connect(link, &FieldLink::changed, this, [this, link] { setText(link->value()); });
    setText(link->value());
}

DbCheckBox::DbCheckBox(const QString &caption, dbase::Dataset *dataset, const QString &fieldName, QWidget *parent,
                       const QString &ticked, const QString &clear)
    : QCheckBox(caption, parent)
    , m_link(new FieldLink(dataset, fieldName, this))
    , m_ticked(ticked)
    , m_clear(clear)
{
    // Any value other than the ticked one, the clear one included, shows unticked.
    const auto show = [this] { setChecked(m_link->value() == m_ticked); };
    connect(m_link, &FieldLink::changed, this, show);
    // clicked comes from user actions and not from setChecked, so showing a value writes nothing
    // back.
    connect(this, &QCheckBox::clicked, this, [this](bool checked) { m_link->write(checked ? m_ticked : m_clear); });
    show();
}

DbRadioGroup::DbRadioGroup(const QString &caption, const QStringList &items, const QStringList &codes,
                           dbase::Dataset *dataset, const QString &fieldName, QWidget *parent, int columns)
    : QGroupBox(caption, parent)
    , m_link(new FieldLink(dataset, fieldName, this))
    , m_buttons(new QButtonGroup(this))
    , m_codes(codes)
{
    auto *layout = new QGridLayout(this);
    // Buttons fill column by column: 5 items in 2 columns give 3 rows, with item 3 in row 0 of
    // column 1. Each button's id is its item's index, which picks its code.
    const int rows = (items.size() + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        m_buttons->addButton(button, i);
        layout->addWidget(button, i % rows, i / rows);
    }
    connect(m_link, &FieldLink::changed, this, &DbRadioGroup::showValue);
    connect(m_buttons, &QButtonGroup::idClicked, this, [this](int id) { m_link->write(m_codes.at(id)); });
    showValue();
}

void DbRadioGroup::showValue()
{
    const int id = m_codes.indexOf(m_link->value());
    // Passes on the stored value only when no code matches, and an empty text otherwise.
    ShowOutsideChoices(this, id < 0 ? m_link->value() : QString());
    if (id >= 0) {
        m_buttons->button(id)->setChecked(true);
        return;
    }
    // An exclusive group cannot clear its checked button.
    m_buttons->setExclusive(false);
    for (QAbstractButton *button : m_buttons->buttons())
        button->setChecked(false);
    m_buttons->setExclusive(true);
}

DbComboBox::DbComboBox(const QStringList &items, dbase::Dataset *dataset, const QString &fieldName, QWidget *parent)
    : QComboBox(parent)
    , m_link(new FieldLink(dataset, fieldName, this))
{
    addItems(items);
    setCurrentIndex(-1);
    connect(m_link, &FieldLink::changed, this, &DbComboBox::showValue);
    // activated is raised only by the user's choice, so the setCurrentIndex calls in showValue
    // write nothing.
    connect(this, &QComboBox::activated, this, [this](int index) { m_link->write(itemText(index)); });
    showValue();
}

void DbComboBox::showValue()
{
    // A stored text that no entry carries selects none and is shown as it
    // is; it stays stored until the user picks an entry.
    const QString value = m_link->value();
    // Matches the whole text exactly, case included.
    const int index = findText(value, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    setCurrentIndex(index);
    ShowOutsideList(this, index < 0 ? value : QString());
}

DbMemo::DbMemo(dbase::Dataset *dataset, const QString &fieldName, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_link(new FieldLink(dataset, fieldName, this))
{
    connect(m_link, &FieldLink::changed, this, &DbMemo::showValue);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_link->write(toPlainText());
    });
    showValue();
}

void DbMemo::showValue()
{
    const QString value = m_link->value();
    // The same echo guard as DbEdit applies: a text equal to the widget's own keeps its cursor.
    if (value != toPlainText())
        ShowQuietly(m_showing, [&] { setPlainText(value); });
}

} // namespace ui
