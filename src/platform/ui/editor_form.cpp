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
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

EditorForm::EditorForm(QWidget *owner, const QString &caption, CloseKind closeKind)
    : ModalForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_closeKind(closeKind)
    , m_body(new QVBoxLayout)
    , m_closeButton(new QPushButton(QStringLiteral("&Fermer"), this))
{
    setWindowTitle(caption);
    m_closeButton->setObjectName(closeKind == CloseKind::Abort ? QStringLiteral("Button_abandon")
                                                               : QStringLiteral("CancelBtn"));
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    QHBoxLayout *buttons = ui::ButtonRow({m_closeButton});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_body);
    layout->addLayout(buttons);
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
    if (rule.check != BoundedNumberField::Check::None)
        m_fields.append(field);
    if (rule.check == BoundedNumberField::Check::OnLeave)
        field->edit()->installEventFilter(this);
    return field;
}

void EditorForm::addFieldCheck(QWidget *field, std::function<QString()> problem)
{
    m_fieldChecks.append({field, std::move(problem)});
}

DbNavigator *EditorForm::addNavigator(dbase::Dataset *dataset, QWidget *parent)
{
    auto *navigator = new DbNavigator(dataset, parent);
    navigator->setMayLeave([this] { return checkFields(); });
    m_navigators.append(navigator);
    return navigator;
}

bool EditorForm::checkFields()
{
    for (BoundedNumberField *field : std::as_const(m_fields)) {
        const QString problem = field->problem();
        if (!problem.isEmpty()) {
            ErrorBox(problem, field->edit());
            return false;
        }
    }
    for (const auto &[field, check] : std::as_const(m_fieldChecks)) {
        const QString problem = check();
        if (!problem.isEmpty()) {
            ErrorBox(problem, field);
            return false;
        }
    }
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
    if (!checkFields())
        return;
    ModalForm::done(result);
}

void EditorForm::formClose()
{
    for (dbase::Dataset *dataset : std::as_const(m_datasets)) {
        const auto state = dataset->state();
        if (state == dbase::Dataset::State::Edit || state == dbase::Dataset::State::Insert)
            dataset->post();
    }
    for (dbase::Dataset *dataset : std::as_const(m_datasets))
        dataset->close();
}

void EditorForm::showEvent(QShowEvent *event)
{
    ModalForm::showEvent(event);
    if (m_setUpDone)
        return;
    m_setUpDone = true;
    // Enter never presses a button of an editor form.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    try {
        setUp();
    } catch (...) {
        ReportCurrentException();
    }
    // Centred at the size its set-up gave it (a grid fitted to its columns).
    layout()->activate();
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void EditorForm::keyPressEvent(QKeyEvent *event)
{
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
            for (BoundedNumberField *field : std::as_const(m_fields)) {
                if (field->edit() == watched) {
                    // Checked once the focus has settled on its new widget.
                    QTimer::singleShot(0, field, [this, field] { checkLeftField(field); });
                    break;
                }
            }
        }
    }
    return ModalForm::eventFilter(watched, event);
}

void EditorForm::checkLeftField(BoundedNumberField *field)
{
    const QString problem = field->problem();
    if (!problem.isEmpty())
        ErrorBox(problem, field->edit());
}

} // namespace ui
