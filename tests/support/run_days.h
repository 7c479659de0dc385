#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

// The days a test has run on, from its start to now. A run that crosses
// midnight sees the program date what it writes with either day, so such a
// date is checked against these rather than against today alone.
class RunDays {
public:
    // `day` if the test has run on it, else today, for a wrong day to show
    // beside today's in the comparison.
    QDate expected(QDate day) const
    {
        const QDate today = QDate::currentDate();
        return day >= m_first && day <= today ? day : today;
    }

    // The same for a day written as `format` gives it.
    QString expected(const QString &text, QStringView format) const
    {
        return expected(QDate::fromString(text, format)).toString(format);
    }

private:
    QDate m_first = QDate::currentDate();
};
