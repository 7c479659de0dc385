#pragma once

#include <QString>

#include <stdexcept>

// A failure whose text is plain French, ready to be shown to the user as it
// stands. Every error of the program meant for the user derives from it; the
// message boxes show the text of no other exception.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};
