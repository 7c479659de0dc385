#include "platform/ui/modal_form.h"

#include "platform/ui/messages.h"

#include <QPointer>

namespace ui {
namespace {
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
        if (!mayCloseUnsaved())
            return;
    }
    QDialog::done(result);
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
            form->deleteLater();
        }
        ReportCurrentException();
        return 0;
    }
}

} // namespace detail
} // namespace ui
