/*
 * Keeps one control and one dataset column in step: the dataset's signals become changed() and
 * rowShown(), and write() pushes the control's text into the current row. m_writing mutes those
 * signals while write() runs, so the control is not told to redisplay a value it is itself
 * writing. m_writeError holds the last refused text until the next refresh or write.
 */
#include "platform/ui/field_link.h"

#include "platform/dbase/dataset.h"
#include "platform/dbase/dberror.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"

#include <QWidget>

namespace ui {

// The link is a child of the control, so it is deleted with it.
FieldLink::FieldLink(dbase::Dataset *dataset, const QString &fieldName, QObject *control)
    : QObject(control)
    , m_dataset(dataset)
    , m_fieldName(fieldName)
{
    // The control's own write is not echoed back to it.
    const auto refresh = [this] {
        if (m_writing)
            return;
        m_writeError.clear();
        emit changed();
    };
    const auto showRow = [this, refresh] {
        if (m_writing)
            return;
        refresh();
        emit rowShown();
    };
    connect(dataset, &dbase::Dataset::activeChanged, this, showRow);
    connect(dataset, &dbase::Dataset::currentChanged, this, showRow);
    // A cancelled edit shows the stored value again.
    connect(dataset, &dbase::Dataset::stateChanged, this, refresh);
    connect(dataset, &dbase::Dataset::fieldChanged, this, [this, refresh](const QString &name) {
        // Column names match without regard to letter case.
        if (name.compare(m_fieldName, Qt::CaseInsensitive) == 0)
            refresh();
    });
}

dbase::Field *FieldLink::field() const
{
    // There is no field while the dataset is gone, closed or without a current record.
    if (!m_dataset || !m_dataset->isActive() || m_dataset->recNo() == 0)
        return nullptr;
    return m_dataset->findField(m_fieldName);
}

QString FieldLink::value() const
{
    const dbase::Field *f = field();
    return f ? f->asString() : QString();
}

void FieldLink::write(const QString &value)
{
    m_writeError.clear();
    dbase::Field *f = field();
    // An unchanged text writes nothing, so the row is not put into edit state for it.
    if (!f || f->asString() == value)
        return;
    m_writing = true;
    try {
        if (m_dataset->state() == dbase::Dataset::State::Browse)
            m_dataset->edit();
        f->setAsString(value);
    } catch (const dbase::BadCharacterError &error) {
        // Named as the user sees the field, not by its column.
        const auto *control = qobject_cast<const QWidget *>(parent());
        const QString caption = control ? CaptionOf(control) : QString();
        m_writeError = error.messageFor(caption.isEmpty() ? error.field() : caption);
    } catch (const dbase::DbError &error) {
        m_writeError = error.message();
    } catch (...) {
        // Any other exception is reported at once instead of being kept: writeError() stays empty,
        // and the flag is reset before returning.
        m_writing = false;
        ReportCurrentException();
        return;
    }
    m_writing = false;
}

} // namespace ui
