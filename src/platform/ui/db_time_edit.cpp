#include "platform/ui/db_time_edit.h"

#include "platform/ui/field_link.h"

namespace ui {

namespace {

// What a position without a digit shows while the mask is on.
constexpr QChar Blank = u'.';
// Where the h stands in the displayed text.
constexpr int SeparatorPosition = 2;

} // namespace

DbTimeEdit::DbTimeEdit(dbase::Dataset *dataset, const QString &fieldName, Stored stored, QWidget *parent)
    : QLineEdit(parent)
    , m_link(new FieldLink(dataset, fieldName, this))
    , m_stored(stored)
{
    setInputMask(QStringLiteral("00\\h00;") + Blank);
    setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00h00")) + 16);
    connect(m_link, &FieldLink::changed, this, &DbTimeEdit::showValue);
    connect(m_link, &FieldLink::rowShown, this, [this] { setModified(false); });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_showing)
            m_link->write(timeText());
    });
    showValue();
}

QString DbTimeEdit::timeText() const
{
    QString time = displayText();
    time.replace(Blank, u' ');
    if (m_stored == Stored::WithoutSeparator)
        time.remove(SeparatorPosition, 1);
    return time;
}

void DbTimeEdit::clearTime()
{
    setText(shown(QString()));
}

// The mask places a text's characters one by one, a blank only where it reads
// its blank character: spaces become dots first.
QString DbTimeEdit::shown(const QString &stored) const
{
    const int width = m_stored == Stored::WithSeparator ? 5 : 4;
    QString time = stored.leftJustified(width, u' ');
    if (m_stored == Stored::WithoutSeparator)
        time.insert(SeparatorPosition, u'h');
    time.replace(u' ', Blank);
    return time;
}

void DbTimeEdit::showValue()
{
    const QString value = shown(m_link->value());
    if (value == displayText())
        return;
    m_showing = true;
    setText(value);
    m_showing = false;
}

} // namespace ui
