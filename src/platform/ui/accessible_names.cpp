/*
 * Gives screen readers spoken names. Captions lose their shortcut ampersands. A combo box is named
 * through a hidden buddy label. A factory, installed once, gives each group box without a check
 * box an interface named by its own title.
 */
#include "platform/ui/accessible_names.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace ui {

namespace {

class GroupBoxAccessible final : public QAccessibleWidget {
public:
    explicit GroupBoxAccessible(QGroupBox *box)
        : QAccessibleWidget(box, QAccessible::Grouping)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // A name set explicitly on the box wins. Otherwise the title without its shortcut marks
        // names it, and an empty title falls back to Qt's own name.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            const QString title = SpokenCaption(static_cast<const QGroupBox *>(widget())->title());
            if (!title.isEmpty())
                return title;
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *GroupBoxInterface(const QString &, QObject *object)
{
    auto *box = qobject_cast<QGroupBox *>(object);
    // A group box with a check box of its own keeps Qt's interface, which
    // tells its state.
    if (!box || box->isCheckable())
        return nullptr;
    return new GroupBoxAccessible(box);
}

} // namespace

QString SpokenCaption(const QString &caption)
{
    QString spoken;
    spoken.reserve(caption.size());
    // A lone "&" is dropped and "&&" keeps one: "&Fichier" becomes "Fichier", "A && B" becomes "A
    // & B", and a trailing "&" disappears.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            spoken += caption.at(i);
        else if (i + 1 < caption.size() && caption.at(i + 1) == u'&')
            spoken += caption.at(++i);
    }
    return spoken.trimmed();
}

void SetSpokenName(QWidget *control, const QString &name)
{
    control->setAccessibleName(name);
    if (!qobject_cast<QComboBox *>(control))
        return;
    // The hidden label, owned by the control's parent, exists only to name the list as its buddy;
    // plain text keeps the name from being read as markup.
    auto *label = new QLabel(name, control->parentWidget());
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(control);
    label->hide();
}

void InstallAccessibleNames()
{
    // The static flag makes any later call a no-op, so the factory is installed only once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(GroupBoxInterface);
}

} // namespace ui
