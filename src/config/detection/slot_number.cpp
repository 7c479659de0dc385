/*
 * Normalises and checks a typed code or badge number before it is stored, using the column,
 * shortest length and messages of a SlotNumberRule.
 */
#include "config/detection/slot_number.h"

#include "platform/ui/grid_edit_form.h"
#include "platform/ui/messages.h"

#include <QLineEdit>
#include <QRegularExpression>

QString SlotNumberDigits(const QLineEdit *edit)
{
    return edit->text().remove(QRegularExpression(QStringLiteral("\\s")));
}

bool AcceptSlotNumber(QLineEdit *edit, dbase::Dataset &table, int recNo, const SlotNumberRule &rule)
{
    if (!edit->isModified())
        return true;
    const QString number = SlotNumberDigits(edit);
    // The blank-free text is written back even when the number is then refused.
    edit->setText(number);
    if (number.isEmpty())
        return true;
    if (number.size() < rule.shortest) {
        ui::ErrorBox(rule.tooShort, edit);
        return false;
    }
    if (ui::HeldByAnotherRow(table, rule.column, number, recNo)) {
        ui::ErrorBox(rule.held);
        return false;
    }
    return true;
}
