/*
 * Restricts a line edit's input to a key set. KeyAllowed judges each character, and KeyFilter
 * watches the edit (and, for typed text only, an optional key source) as an event filter. Typed
 * keys and input-method commits are refused whole when any character fails. Pasted, middle-clicked
 * and dropped text goes through insertFiltered, which keeps only the allowed characters and
 * inserts them itself. Each refusal calls refused(), which beeps unless the filter is silent.
 */
#include "platform/ui/key_filter.h"

#include "platform/ui/messages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace ui {

namespace {

constexpr char16_t Backspace = 8;

bool IsControl(char16_t c)
{
    // C0 codes below space plus DEL. insertFiltered drops these even where KeyAllowed passes them,
    // so a Backspace (8) inside pasted text never reaches the edit.
    return c < 32 || c == 127;
}

} // namespace

bool KeyAllowed(KeySet set, char16_t key)
{
    // Backspace passes before the switch, so every set lets it edit: under Digits, 8 returns true
    // though it is no digit.
    if (key == Backspace)
        return true;
    switch (set) {
    case KeySet::Label:
        // Printable ASCII 32 to 126 minus the nine listed characters: 'A' (65) passes, '$' (36)
        // fails, and anything above 126, accented letters included, fails.
        return key >= 32 && key <= 126 && !QStringView(u"$+[\\]^`|~").contains(QChar(key));
    case KeySet::Digits:
        return key >= '0' && key <= '9';
    case KeySet::Integer:
        return (key >= '0' && key <= '9') || key == '+' || key == '-';
    case KeySet::Address:
        return (key >= '0' && key <= '9') || key == '.';
    case KeySet::Telephone:
        return (key >= '0' && key <= '9') || key == '+' || key == '.';
    case KeySet::Dialling:
        return (key >= '0' && key <= '9') || key == ',';
    }
    return false;
}

KeyFilter::KeyFilter(KeySet set, QLineEdit *edit, Refusal refusal, QWidget *keySource)
    : QObject(edit)
    , m_set(set)
    , m_refusal(refusal)
    , m_edit(edit)
    , m_keySource(keySource)
{
    edit->installEventFilter(this);
    if (keySource)
        keySource->installEventFilter(this);
}

bool KeyFilter::refuseText(const QString &text)
{
    // True as soon as one character fails, so "12a" under Digits is refused as a whole.
    for (QChar c : text) {
        if (!KeyAllowed(m_set, c.unicode()))
            return true;
    }
    return false;
}

void KeyFilter::insertFiltered(const QString &text)
{
    QString kept;
    for (QChar c : text) {
        if (KeyAllowed(m_set, c.unicode()) && !IsControl(c.unicode()))
            kept += c;
    }
    // One beep for the whole text however many characters went, while the rest still goes in:
    // "1a2" under Digits inserts "12".
    if (kept.size() != text.size())
        refused();
    if (!kept.isEmpty() && !m_edit->isReadOnly())
        m_edit->insert(kept);
}

void KeyFilter::refused() const
{
    if (m_refusal == Refusal::Beep)
        Beep();
}

bool KeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    const bool typed = event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod;
    // Every event of the edit is examined, but only key presses and input-method events of the key
    // source; its other events pass untouched.
    if (watched != m_edit && !(watched == m_keySource && typed))
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // The paste shortcut is swallowed here and replaced by a filtered insert, so the edit
        // never pastes the clipboard unchecked.
        if (key->matches(QKeySequence::Paste)) {
            insertFiltered(QApplication::clipboard()->text());
            return true;
        }
        // Delete edits like Backspace, whatever character X11 gives it (0x7F).
        if (key->key() == Qt::Key_Delete)
            return false;
        // Shortcuts (copy, select all, undo...) insert nothing.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString text = key->text();
        if (text.isEmpty())
            return false;
        // Tab and Escape belong to the dialog (focus chain, cancel button).
        const char16_t first = text.at(0).unicode();
        if (first == u'\t' || first == 27 || key->key() == Qt::Key_Backtab)
            return false;
        if (refuseText(text)) {
            refused();
            return true;
        }
        return false;
    }
    case QEvent::InputMethod: {
        auto *im = static_cast<QInputMethodEvent *>(event);
        if (refuseText(im->commitString())) {
            refused();
            return true;
        }
        return false;
    }
    case QEvent::ContextMenu: {
        auto *cm = static_cast<QContextMenuEvent *>(event);
        // The edit's standard menu is built here so that its action named edit-paste, when found,
        // loses its connections and pastes through insertFiltered instead; the menu is deleted
        // once exec returns.
        QMenu *menu = m_edit->createStandardContextMenu();
        if (QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
            paste->disconnect();
            connect(paste, &QAction::triggered, this, [this] { insertFiltered(QApplication::clipboard()->text()); });
        }
        menu->exec(cm->globalPos());
        delete menu;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Middle-click pastes the selection clipboard only where the platform has one; elsewhere
        // the release goes on to the edit.
        if (mouse->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
            insertFiltered(QApplication::clipboard()->text(QClipboard::Selection));
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // The drop is accepted as a copy even without text, so the edit never handles a drop
        // itself.
        if (drop->mimeData()->hasText()) {
            m_edit->setFocus(Qt::OtherFocusReason);
            insertFiltered(drop->mimeData()->text());
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        return false;
    }
}

} // namespace ui
