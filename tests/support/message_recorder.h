#pragma once

#include "platform/ui/messages.h"

#include <QList>
#include <QStringList>

#include <functional>

// Records every message and beep while it lives, and answers the questions
// from a script, so that no test waits on a modal box.
class MessageRecorder final : public ui::MessageSink {
public:
    MessageRecorder()
        : previous_(ui::SetMessageSink(this))
    {
    }
    ~MessageRecorder() override { ui::SetMessageSink(previous_); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    void beep() override { ++beeps; }

    // Takes the next scripted answer; without one, answers as a closed box
    // does (its last button).
    ui::Answer show(const ui::Message &message) override
    {
        messages.append(message);
        if (whileShown)
            whileShown(message);
        if (!answers.isEmpty())
            return answers.takeFirst();
        switch (message.buttons) {
        case ui::Buttons::YesNo:
            return ui::Answer::No;
        case ui::Buttons::YesAbort:
            return ui::Answer::Abort;
        case ui::Buttons::Yes:
        case ui::Buttons::Ok:
            break;
        }
        return ui::Answer::Yes;
    }

    QStringList texts() const
    {
        QStringList result;
        for (const ui::Message &m : messages)
            result << m.text;
        return result;
    }

    void clear()
    {
        messages.clear();
        answers.clear();
        beeps = 0;
    }

    QList<ui::Answer> answers;
    QList<ui::Message> messages;
    // Runs while each box is up, to look at what the user sees behind it.
    std::function<void(const ui::Message &)> whileShown;
    int beeps = 0;

private:
    ui::MessageSink *previous_;
};
