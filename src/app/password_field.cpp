/*
 * Creates masked line edits with a validator that turns the text to capitals in place and never
 * refuses it, plus an optional length limit.
 */
#include "app/password_field.h"

#include <QLineEdit>
#include <QValidator>

namespace {

class UpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // The input is rewritten as it is typed: "abc" becomes "ABC". Acceptable is always
        // returned, so no keystroke is refused.
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

QLineEdit *NewPasswordField(QWidget *parent, int maxLength)
{
    auto *field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    field->setValidator(new UpperCaseValidator(field));
    // 0 or a negative value leaves the QLineEdit default limit.
    if (maxLength > 0)
        field->setMaxLength(maxLength);
    return field;
}
