#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every message the program shows to the user goes through one sink, so that
// tests can record the messages and answer the questions from a script.
namespace ui {

enum class MessageKind { Warning, Error, Information, Confirmation };
enum class Buttons { Yes, YesNo, YesAbort, Ok };
enum class Answer { Yes, No, Abort };

struct Message {
    MessageKind kind;
    QString text;
    Buttons buttons;
    QString title = {}; // empty: the kind's title
    Answer defaultAnswer = Answer::Yes; // the button Enter presses
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void beep() = 0;
    // Shows the message and returns the button the user pressed; closing
    // the box answers with its last button ("&Non", "&Abandonner").
    virtual Answer show(const Message &message) = 0;
};

// Installs a sink (nullptr restores the message boxes) and returns the one
// it replaces.
MessageSink *SetMessageSink(MessageSink *sink);

// The box's title and its buttons' captions, as the user sees them.
QString MessageTitle(MessageKind kind);
QString ButtonCaption(Answer answer);

void Beep();
Answer ShowMessage(MessageKind kind, const QString &text, Buttons buttons = Buttons::Yes);
Answer ShowMessage(const Message &message);

// A rejected value: beep, error box with the single "&Oui", then the focus
// goes back to the field (when one is given).
void ErrorBox(const QString &text, QWidget *field = nullptr);

// A report with a title of its own and a single "OK" button (the link
// tests and the port errors).
void NoticeBox(MessageKind kind, const QString &title, const QString &text);

// A question: beep, "&Oui" and "&Non"; only "&Oui" goes on.
bool ConfirmBox(const QString &text);

// A question with a title of its own, the question icon, "&Oui" and "&Non";
// true for "&Oui".
bool QuestionBox(const QString &title, const QString &text);

// The text of the exception being handled (call it inside a catch block): a
// UserError's French text; for any other exception, whose text is not meant
// for the user, the same general French text.
QString CurrentExceptionText();

// Shows CurrentExceptionText() in an error box.
void ReportCurrentException();

// The text shown for a failure that carries no French text of its own.
QString UnexpectedFailureText();

// Runs a command of the user (a menu item, a button, any slot): an exception
// it lets escape is reported and goes no further, since none may leave a
// slot through Qt's event dispatch.
void RunCommand(const std::function<void()> &command);

} // namespace ui
