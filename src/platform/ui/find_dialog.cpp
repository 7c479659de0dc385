/*
 * Searches a plain text view for the word typed in a small non-modal dialog. FindInView does the
 * search, so callers without the dialog can repeat it; the dialog only places itself, holds the
 * word and calls it.
 */
#include "platform/ui/find_dialog.h"

#include "platform/ui/form_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace ui {

bool FindInView(QPlainTextEdit &view, const QString &word)
{
    // An empty word moves nothing.
    if (word.isEmpty())
        return false;
    QTextDocument &document = *view.document();
    const QTextCursor current = view.textCursor();
    // A caret without a selection searches from the start. For example, with "abc abc" and the
    // first "abc" selected, the search starts at 3 and selects the second one, from 4 to 7.
    const int from = current.hasSelection() ? current.selectionEnd() : 0;
    const QTextCursor found = document.find(word, from, QTextDocument::FindCaseSensitively);
    // A miss puts the caret at position 0 with no selection, so the next search starts from the
    // top.
    view.setTextCursor(found.isNull() ? QTextCursor(&document) : found);
    view.ensureCursorVisible();
    view.setFocus();
    return !found.isNull();
}

FindDialog::FindDialog(QPlainTextEdit &view, QWidget *parent)
    : QDialog(parent)
    , m_view(view)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Rechercher"));
    Edit_mot = Named(new QLineEdit(this), QStringLiteral("Edit_mot"));
    Button_suivant = Named(new QPushButton(QStringLiteral("&Suivant"), this), QStringLiteral("Button_suivant"));
    Button_annuler = Named(new QPushButton(QStringLiteral("Annuler"), this), QStringLiteral("Button_annuler"));
    // Enter in the word's edit presses Suivant.
    Button_suivant->setDefault(true);

    auto *word = new QHBoxLayout;
    word->addWidget(Caption(QStringLiteral("Rechercher :"), this));
    word->addWidget(Edit_mot, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(word);
    layout->addLayout(ButtonRow({Button_suivant, Button_annuler}));

    connect(Button_suivant, &QPushButton::clicked, this, [this] { findNext(); });
    connect(Button_annuler, &QPushButton::clicked, this, &QDialog::close);
}

void FindDialog::popUp()
{
    // The size is settled first, so width() gives the final width used to line the dialog's right
    // edge up with the view's.
    adjustSize();
    const QPoint corner = m_view.mapToGlobal(QPoint(m_view.width(), 0));
    move(corner.x() - width(), corner.y());
    show();
    raise();
    Edit_mot->setFocus();
    // The previous word is selected, so typing replaces it.
    Edit_mot->selectAll();
}

bool FindDialog::findNext()
{
    return FindInView(m_view, Edit_mot->text());
}

} // namespace ui
