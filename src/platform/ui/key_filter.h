#pragma once

#include <QObject>

class QLineEdit;

namespace ui {

// The key sets of the editor forms' text fields.
enum class KeySet {
    // Names, labels and banners: space and the printable ASCII characters
    // except $ + [ \ ] ^ ` | ~ (the central's display cannot show them).
    Label,
    // Number edits without a spin button: the digits 0 to 9.
    Digits,
    // Edits bound to a numeric column: the digits and the two signs.
    Integer,
    // Network addresses typed as dotted quads: the digits and the dot.
    Address,
    // Telephone numbers of the network settings: the digits, "+" and ".".
    Telephone,
    // Telephone numbers that a modem dials: the digits and the comma (a pause).
    Dialling,
};

// Backspace (8) passes every key set.
bool KeyAllowed(KeySet set, char16_t key);

// Restricts what reaches a line edit to a key set: typed keys, input-method
// text, pasted text (shortcut, context menu, middle click) and dropped text.
// A refused character is dropped with a beep; the rest of a pasted text
// still goes in. Text set by the program is never filtered, so a
// stored value keeps whatever it holds.
class KeyFilter : public QObject {
    Q_OBJECT
public:
    // Whether a refused character beeps; some forms drop it silently.
    enum class Refusal { Beep, Silent };

    // `keySource` is the widget that receives the typed text in the edit's
    // place and hands it on past the edit's event filters (a spin box).
    KeyFilter(KeySet set, QLineEdit *edit, Refusal refusal = Refusal::Beep, QWidget *keySource = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Inserts the allowed characters of a pasted or dropped text.
    void insertFiltered(const QString &text);
    bool refuseText(const QString &text);
    void refused() const;

    KeySet m_set;
    Refusal m_refusal;
    QLineEdit *m_edit;
    QWidget *m_keySource;
};

} // namespace ui
