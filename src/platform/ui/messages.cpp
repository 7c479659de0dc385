#include "platform/ui/messages.h"

#include "platform/dbase/user_error.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace ui {
namespace {

// Room that a box's title bar, margins and buttons take beside its text.
constexpr int BoxRoom = 200;

// A text too tall for the screen (the list of a long read) scrolls, so that
// the box and its buttons stand inside the screen's available area. The box
// shows it in a label of its own, the one it owns hidden with the same text.
void FitTextToScreen(QMessageBox &box, const QString &text)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (!label || !grid || !screen)
        return;
    const QRect area = screen->availableGeometry();
    auto *shown = new QLabel(text);
    shown->setObjectName(QStringLiteral("Label_texte"));
    shown->setTextFormat(Qt::PlainText);
    shown->setTextInteractionFlags(label->textInteractionFlags());
    shown->setWordWrap(true);
    const int width = std::min(shown->sizeHint().width(), std::min(area.width() / 2, 500));
    const int height = shown->heightForWidth(width);
    if (height <= area.height() - BoxRoom) {
        delete shown;
        return;
    }
    auto *scroll = new QScrollArea(&box);
    scroll->setObjectName(QStringLiteral("ScrollBox_texte"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(shown);
    scroll->setWidgetResizable(true);
    scroll->setFixedSize(width + scroll->verticalScrollBar()->sizeHint().width(), area.height() - BoxRoom);
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    label->hide();
    grid->addWidget(scroll, row, column, rows, columns);
}

class MessageBoxSink final : public MessageSink {
public:
    void beep() override { QApplication::beep(); }

    Answer show(const Message &message) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(message.title.isEmpty() ? MessageTitle(message.kind) : message.title);
        // Messages carry stored values and what the central or a service sent.
        box.setTextFormat(Qt::PlainText);
        box.setText(message.text);
        box.setIcon(icon(message.kind));
        FitTextToScreen(box, message.text);
        QPushButton *yes = box.addButton(
            message.buttons == Buttons::Ok ? QStringLiteral("OK") : ButtonCaption(Answer::Yes), QMessageBox::YesRole);
        QPushButton *last = yes;
        Answer lastAnswer = Answer::Yes;
        if (message.buttons == Buttons::YesNo) {
            last = box.addButton(ButtonCaption(Answer::No), QMessageBox::NoRole);
            lastAnswer = Answer::No;
        } else if (message.buttons == Buttons::YesAbort) {
            last = box.addButton(ButtonCaption(Answer::Abort), QMessageBox::RejectRole);
            lastAnswer = Answer::Abort;
        }
        box.setDefaultButton(message.defaultAnswer == Answer::Yes ? yes : last);
        box.setEscapeButton(last);
        box.exec();
        return box.clickedButton() == yes ? Answer::Yes : lastAnswer;
    }

private:
    static QMessageBox::Icon icon(MessageKind kind)
    {
        switch (kind) {
        case MessageKind::Warning:
            return QMessageBox::Warning;
        case MessageKind::Error:
            return QMessageBox::Critical;
        case MessageKind::Information:
            return QMessageBox::Information;
        case MessageKind::Confirmation:
            return QMessageBox::Question;
        }
        return QMessageBox::NoIcon;
    }
};

MessageBoxSink messageBoxes;
MessageSink *currentSink = &messageBoxes;

} // namespace

MessageSink *SetMessageSink(MessageSink *sink)
{
    MessageSink *previous = currentSink;
    currentSink = sink ? sink : &messageBoxes;
    return previous;
}

QString MessageTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QStringLiteral("Avertissement");
    case MessageKind::Error:
        return QStringLiteral("Erreur");
    case MessageKind::Information:
        return QStringLiteral("Information");
    case MessageKind::Confirmation:
        return QStringLiteral("Confirmation");
    }
    return {};
}

QString ButtonCaption(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return QStringLiteral("&Oui");
    case Answer::No:
        return QStringLiteral("&Non");
    case Answer::Abort:
        return QStringLiteral("&Abandonner");
    }
    return {};
}

void Beep()
{
    currentSink->beep();
}

Answer ShowMessage(MessageKind kind, const QString &text, Buttons buttons)
{
    return currentSink->show({kind, text, buttons});
}

Answer ShowMessage(const Message &message)
{
    return currentSink->show(message);
}

void ErrorBox(const QString &text, QWidget *field)
{
    Beep();
    ShowMessage(MessageKind::Error, text);
    if (field)
        field->setFocus();
}

void NoticeBox(MessageKind kind, const QString &title, const QString &text)
{
    currentSink->show({kind, text, Buttons::Ok, title});
}

bool ConfirmBox(const QString &text)
{
    Beep();
    return ShowMessage(MessageKind::Confirmation, text, Buttons::YesNo) == Answer::Yes;
}

bool QuestionBox(const QString &title, const QString &text)
{
    return currentSink->show({MessageKind::Confirmation, text, Buttons::YesNo, title}) == Answer::Yes;
}

QString UnexpectedFailureText()
{
    return QStringLiteral("Erreur inattendue : l'opération est interrompue.");
}

QString CurrentExceptionText()
{
    try {
        throw;
    } catch (const UserError &error) {
        return error.message();
    } catch (...) {
        return UnexpectedFailureText();
    }
}

void ReportCurrentException()
{
    ErrorBox(CurrentExceptionText());
}

void RunCommand(const std::function<void()> &command)
{
    try {
        command();
    } catch (...) {
        ReportCurrentException();
    }
}

} // namespace ui
