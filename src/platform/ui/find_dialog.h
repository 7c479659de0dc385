#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {

// The search of a text view: a word typed in the dialog, looked for from the
// end of the selection (or the start of the text) down to the end, letter
// case counting. The match is selected; when there is none below, the caret
// goes back to the start of the text, so that the next search covers the
// whole of it. The dialog stays open beside the view until closed.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QPlainTextEdit &view, QWidget *parent = nullptr);

    QLineEdit *Edit_mot;
    QPushButton *Button_suivant;
    QPushButton *Button_annuler;

    // Shows the dialog at the view's top right corner.
    void popUp();
    // Looks for the dialog's word; false when it is not below the selection.
    bool findNext();

private:
    QPlainTextEdit &m_view;
};

// Looks for `word` in `view` as the dialog does; false when it is not below
// the selection.
bool FindInView(QPlainTextEdit &view, const QString &word);

} // namespace ui
