#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {

// The search of a text view: a word typed in the dialog, looked for from the
// end of the selection (or the start of the text) downwards, letter case
// counting; past the end the search goes on from the start. The match is
// selected; a word found nowhere is said so and the caret stays where it was.
// The dialog stays open beside the view until closed.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QPlainTextEdit &view, QWidget *parent = nullptr);

    QLineEdit *Edit_mot;
    QPushButton *Button_suivant;
    QPushButton *Button_annuler;

    // Shows the dialog at the view's top right corner.
    void popUp();
    // Looks for the dialog's word; false when it is nowhere in the text.
    bool findNext();

private:
    QPlainTextEdit &m_view;
};

// Looks for `word` in `view` as the dialog does; false when it is nowhere.
bool FindInView(QPlainTextEdit &view, const QString &word);

} // namespace ui
