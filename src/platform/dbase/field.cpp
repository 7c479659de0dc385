/*
 * Reads and writes one column of a dataset at its current row, converting between the stored text
 * that the dataset hands over (dates as yyyyMMdd) and the text a user types or sees (dates as
 * dd/MM/yyyy). Every read of the column's type, width or decimals goes through def(), which checks
 * the dataset first and then looks up the file's column by m_column. Writes all end in the
 * dataset's setFieldText, so a value is validated there after any date conversion done here.
 */
#include "field.h"

#include "dataset.h"
#include "dberror.h"

#include <cmath>

namespace dbase {

namespace {

const QString kStoredDateFormat = QStringLiteral("yyyyMMdd");
const QString kShownDateFormat = QStringLiteral("dd/MM/yyyy");

} // namespace

Field::Field(Dataset *dataset, const QString &name)
    : m_dataset(dataset)
    , m_name(name)
{
}

const FieldDef &Field::def() const
{
    // m_column is only meaningful while the dataset is open, so the check must come before the
    // index is used.
    m_dataset->checkActive();
    return m_dataset->m_file.fields().at(m_column);
}

FieldType Field::type() const
{
    return def().type;
}

int Field::width() const
{
    return def().width;
}

int Field::decimals() const
{
    return def().decimals;
}

int Field::position() const
{
    return m_position;
}

QString Field::shownText(const FieldDef &def, const QString &stored)
{
    // Only a non-empty date is converted; every other type, and a blank date, shows exactly as
    // stored.
    if (def.type != FieldType::Date || stored.isEmpty())
        return stored;
    const QDate date = QDate::fromString(stored, kStoredDateFormat);
    // A stored text that is no valid date is shown unchanged rather than as an empty text, so the
    // bad value stays visible.
    return date.isValid() ? date.toString(kShownDateFormat) : stored;
}

QString Field::displayText(const FieldDef &def, const QString &stored)
{
    if (def.type == FieldType::Memo)
        return stored.isEmpty() ? QStringLiteral("(Memo)") : QStringLiteral("(MEMO)");
    return shownText(def, stored);
}

QString Field::asString() const
{
    const FieldDef &column = def();
    return shownText(column, m_dataset->fieldText(*this));
}

void Field::setAsString(const QString &value)
{
    // Non-date values, and a blank date, go to the dataset untouched; only a date with text needs
    // conversion.
    if (def().type != FieldType::Date || value.trimmed().isEmpty()) {
        m_dataset->setFieldText(*this, value);
        return;
    }
    // The typed date must match dd/MM/yyyy once its blanks are trimmed; it is then stored as
    // yyyyMMdd.
    const QDate date = QDate::fromString(value.trimmed(), kShownDateFormat);
    if (!date.isValid())
        throw DbError(DbError::Kind::BadDate, QStringLiteral("'%1' n'est pas une date correcte").arg(value));
    m_dataset->setFieldText(*this, date.toString(kStoredDateFormat));
}

int Field::asInteger() const
{
    const QString text = m_dataset->fieldText(*this).trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    // A whole number is taken as it is; otherwise a decimal is rounded, so a numeric "12.6" gives
    // 13, while "12.6" in a character column, a text that is no number, or a magnitude beyond the
    // int range throws NotANumber.
    const int whole = text.toInt(&ok);
    if (ok)
        return whole;
    const double number = text.toDouble(&ok);
    if (!ok || def().type == FieldType::Character || std::abs(number) > double(std::numeric_limits<int>::max()))
        throw DbError(DbError::Kind::NotANumber,
                      QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text));
    return int(std::lround(number));
}

void Field::setAsInteger(int value)
{
    // Goes through setAsString so the same checks apply as to typed text; on a date column the
    // number is no dd/MM/yyyy date and throws BadDate.
    setAsString(QString::number(value));
}

QDate Field::asDate() const
{
    return QDate::fromString(m_dataset->fieldText(*this), kStoredDateFormat);
}

void Field::setAsDate(const QDate &date)
{
    // An invalid date is stored as an empty text, which is the null value.
    m_dataset->setFieldText(*this, date.isValid() ? date.toString(kStoredDateFormat) : QString());
}

bool Field::isNull() const
{
    return m_dataset->fieldText(*this).isEmpty();
}

QString Field::displayText() const
{
    const FieldDef &column = def();
    return displayText(column, m_dataset->fieldText(*this));
}

} // namespace dbase
