/*
 * Implements the base editor dialog: its close button and every other way of leaving go through
 * done(), which keeps the form open while checkFields() finds a fault. Checks are kept in m_checks
 * in the order they are added. Those marked onLeave also run, one event-loop turn later, when the
 * focus leaves their control, and each navigator runs checkFields() before a move. On closing,
 * formClose() stores and posts the active writable datasets in one batch and then closes every
 * dataset, while mayCloseUnsaved() closes them once the user confirms. setUp() and the first focus
 * happen on the first show only.
 */
#include "platform/ui/editor_form.h"

#include "platform/dbase/dataset.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/field_link.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

// The window hints keep only the title, so the title bar offers no close box of its own.
EditorForm::EditorForm(QWidget *owner, const QString &caption, CloseKind closeKind)
    : ModalForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_closeKind(closeKind)
    , m_body(new QVBoxLayout)
    , m_closeButton(new QPushButton(QStringLiteral("&Fermer"), this))
{
    setWindowTitle(caption);
    m_closeButton->setObjectName(closeKind == CloseKind::Abort ? QStringLiteral("Button_abandon")
                                                               : QStringLiteral("CancelBtn"));
    // reject() reaches the overridden done(), so the close button is held back too while a check
    // fails.
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    QHBoxLayout *buttons = ui::ButtonRow({m_closeButton});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_body);
    layout->addLayout(buttons);
    // The dialog takes the size its contents ask for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void EditorForm::addDataset(dbase::Dataset *dataset)
{
    m_datasets.append(dataset);
}

BoundedNumberField *EditorForm::addNumberField(dbase::Dataset *dataset, const QString &fieldName,
                                               const BoundedNumberField::Rule &rule, QWidget *parent)
{
    auto *field = new BoundedNumberField(dataset, fieldName, rule, parent);
    // A rule without a check adds nothing, so the form never checks that field.
    if (rule.check != BoundedNumberField::Check::None) {
        const bool onLeave = rule.check == BoundedNumberField::Check::OnLeave;
        m_checks.append({field->edit(), [field] { return field->problem(); }, {}, onLeave});
        if (onLeave)
            field->edit()->installEventFilter(this);
    }
    return field;
}

void EditorForm::addFieldCheck(QWidget *field, std::function<QString()> problem)
{
    m_checks.append({field, std::move(problem), {}, false});
}

void EditorForm::addLeavingCheck(QWidget *control, std::function<QString()> problem, std::function<void()> refused)
{
    m_checks.append({control, std::move(problem), std::move(refused), true});
    control->installEventFilter(this);
}

DbNavigator *EditorForm::addNavigator(dbase::Dataset *dataset, QWidget *parent)
{
    auto *navigator = new DbNavigator(dataset, parent);
    // The navigator asks the form before each move, so a faulty field stops the move to another
    // record.
    navigator->setMayLeave([this] { return checkFields(); });
    m_navigators.append(navigator);
    return navigator;
}

bool EditorForm::checkFields()
{
    // Checks run in the order they were added, and the first fault stops the rest, so only one
    // error box shows at a time.
    for (const FieldCheck &check : std::as_const(m_checks)) {
        if (!passes(check))
            return false;
    }
    // After the checks come the bound edits below the form: an edit whose last text its column
    // refused also keeps the form open.
    for (DbEdit *edit : findChildren<DbEdit *>()) {
        const QString problem = edit->link()->writeError();
        if (!problem.isEmpty()) {
            ErrorBox(problem, edit);
            return false;
        }
    }
    return true;
}

void EditorForm::done(int result)
{
    // Any result, accept or reject, is held back while a field fails.
    if (!checkFields())
        return;
    ModalForm::done(result);
}

void EditorForm::formClose()
{
    // A kill leaves the form's tables all as they were or all as it left them.
    QList<dbase::Dataset *> open;
    for (dbase::Dataset *dataset : std::as_const(m_datasets)) {
        // Only active, writable datasets join the save, but every dataset is closed afterwards.
        if (dataset->isActive() && !dataset->isReadOnly())
            open.append(dataset);
    }
    {
        dbase::PostBatch batch(open);
        storeOnClose();
        batch.commit();
    }
    for (dbase::Dataset *dataset : std::as_const(m_datasets))
        dataset->close();
}

bool EditorForm::mayCloseUnsaved()
{
    if (!ConfirmCloseUnsaved())
        return false;
    // Closing drops whatever is still pending.
    for (dbase::Dataset *dataset : std::as_const(m_datasets))
        dataset->close();
    return true;
}

void EditorForm::showEvent(QShowEvent *event)
{
    ModalForm::showEvent(event);
    // Later shows, after a hide, skip the set-up.
    if (m_setUpDone)
        return;
    m_setUpDone = true;
    // Enter never presses a button of an editor form.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // A failing set-up is reported, but the form still opens and still gets its first focus.
    try {
        setUp();
    } catch (...) {
        ReportCurrentException();
    }
    // Runs after setUp(), so the controls it enables or shows can take the focus.
    focusFirstControl();
}

// Returns at once when a widget already holds the focus, such as one that setUp() focused.
void EditorForm::focusFirstControl()
{
    // The close button, made before the form's own controls, stands first in
    // the focus chain: the form opens on its first control instead, and the
    // Tab key reaches the button after the last one, as the layout reads.
    if (focusWidget())
        return;
    // Walks the chain once round, from the button back to it, and takes the first enabled, visible
    // control of this form that accepts Tab; when there is none, nothing is focused.
    for (QWidget *widget = m_closeButton->nextInFocusChain(); widget != m_closeButton;
         widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
            widget->isVisibleTo(this)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void EditorForm::keyPressEvent(QKeyEvent *event)
{
    // With the abort kind, Escape is swallowed; with the cancel kind, the base turns it into
    // reject(), which goes through done() and its checks.
    if (event->key() == Qt::Key_Escape && m_closeKind == CloseKind::Abort) {
        event->accept();
        return;
    }
    ModalForm::keyPressEvent(event);
}

bool EditorForm::checksOnItsOwn(const QWidget *widget) const
{
    if (!widget)
        return false;
    // The close button and the navigators run checkFields() themselves, through done() and the
    // navigator's guard. A focus moving onto them therefore skips the leave check, so the fault is
    // not shown twice.
    if (widget == m_closeButton)
        return true;
    for (const QWidget *navigator : m_navigators) {
        if (navigator->isAncestorOf(widget))
            return true;
    }
    return false;
}

bool EditorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Another window taking the focus (the error box itself) is no leaving.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !checksOnItsOwn(QApplication::focusWidget())) {
            // The check is copied into the timer's lambda, and with the control as the timer's
            // context the call is dropped if the control is destroyed first; only the first
            // matching check runs.
            for (const FieldCheck &check : std::as_const(m_checks)) {
                if (check.onLeave && check.control == watched) {
                    // Checked once the focus has settled on its new widget.
                    QTimer::singleShot(0, check.control, [check] { passes(check); });
                    break;
                }
            }
        }
    }
    // The event always goes on to the control, because the filter only watches.
    return ModalForm::eventFilter(watched, event);
}

bool EditorForm::passes(const FieldCheck &check)
{
    const QString problem = check.problem();
    // An empty text means the value is good.
    if (problem.isEmpty())
        return true;
    ErrorBox(problem, check.control);
    // refused, when set, runs after ErrorBox returns.
    if (check.refused)
        check.refused();
    return false;
}

} // namespace ui
