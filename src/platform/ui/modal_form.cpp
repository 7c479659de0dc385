/*
 * Holds the owner of the menu forms and gives modal forms their close and Return handling. done
 * runs formClose first; when it throws, the error is reported and the form closes only if
 * mayCloseUnsaved agrees. RunModal creates, runs and destroys a form, clearing its instance
 * pointer on either path.
 */
#include "platform/ui/modal_form.h"

#include "platform/ui/messages.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace ui {
namespace {
// A QPointer, so FormOwner returns null once the owner is destroyed.
QPointer<QWidget> formOwner;
}

void SetFormOwner(QWidget *owner)
{
    formOwner = owner;
}

QWidget *FormOwner()
{
    return formOwner;
}

void ModalForm::done(int result)
{
    try {
        formClose();
    } catch (...) {
        ReportCurrentException();
        // Returning skips QDialog::done, so the form stays open and exec keeps running.
        if (!mayCloseUnsaved())
            return;
    }
    QDialog::done(result);
}

void ModalForm::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QWidget *focused = focusWidget();
    const bool inField = qobject_cast<const QLineEdit *>(focused) || qobject_cast<const QAbstractSpinBox *>(focused) ||
                         qobject_cast<const QComboBox *>(focused);
    // Return in an edit, spin box or combo box stops here and never reaches the default button;
    // setReturnAnswers(true) lets it through.
    if (enter && inField && !m_returnAnswers) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ModalForm::ConfirmCloseUnsaved()
{
    return ConfirmBox(QStringLiteral("Les modifications ne peuvent pas être enregistrées.\n"
                                     "Fermer sans les enregistrer ?"));
}

namespace detail {

int RunModal(const std::function<QDialog *()> &create, const std::function<void()> &forget)
{
    QDialog *form = nullptr;
    try {
        form = create();
        const int result = form->exec();
        forget();
        delete form;
        return result;
    } catch (...) {
        forget();
        if (form) {
            form->hide();
            // On failure the form is hidden and handed to deleteLater, and 0 is returned.
            form->deleteLater();
        }
        ReportCurrentException();
        return 0;
    }
}

} // namespace detail
} // namespace ui
