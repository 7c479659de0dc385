#pragma once

// The items of a block's read command in a reply and whether they answer a
// request, written apart from the program's scan: the frame's payload is cut
// at its end byte and split at every 0x0A.

#include <QByteArray>
#include <QList>

#include <algorithm>

namespace read_reply_oracle {

// Bytes from the payload's start (after SOH, second byte, address, STX) to
// the first 0x03 or NUL.
inline QByteArray PayloadRegion(const QByteArray &received)
{
    QByteArray region = received.mid(4);
    for (qsizetype i = 0; i < region.size(); ++i)
        if (region[i] == '\x03' || region[i] == '\0')
            return region.left(i);
    return region;
}

inline QList<QByteArray> Items(const QByteArray &received, quint8 command)
{
    QList<QByteArray> items;
    const QList<QByteArray> parts = PayloadRegion(received).split('\n');
    for (qsizetype n = 1; n < parts.size(); ++n)
        if (!parts[n].isEmpty() && quint8(parts[n][0]) == command)
            items << parts[n].mid(1);
    return items;
}

// Every item of the command begins as one of the request's items does after
// its command, or as one does up to the letter at `position`, followed by a
// letter not in `letters` (none when `letters` is empty), or, where `position`
// is past a record index, by a letter in `letters`; and at least one item
// begins as asked unless none has such a letter of `letters`; and there is at
// least one item; or the payload holds no item of any command.
inline bool Answers(const QByteArray &received, const QByteArray &request, quint8 command,
                    const QByteArray &letters = {}, qsizetype position = 0)
{
    const QList<QByteArray> parts = PayloadRegion(received).split('\n');
    const bool anyItem = std::any_of(parts.cbegin() + 1, parts.cend(), [](const QByteArray &p) { return !p.isEmpty(); });
    const QList<QByteArray> items = Items(received, command);
    QList<QByteArray> headings;
    const QList<QByteArray> asked = request.split('\n');
    for (qsizetype n = 1; n < asked.size(); ++n)
        if (!asked[n].isEmpty() && quint8(asked[n][0]) == command)
            headings << asked[n].mid(1);
    if (items.isEmpty())
        return !anyItem;
    bool anyAsked = false;
    bool anyOtherOfBlock = false;
    for (const QByteArray &item : items) {
        bool found = false;
        for (const QByteArray &heading : headings) {
            if (item.left(heading.size()) == heading) {
                found = true;
                anyAsked = true;
                continue;
            }
            const bool sameRecord = !letters.isEmpty() && item.size() > position && heading.size() > position &&
                                    item.left(position) == heading.left(position);
            if (!sameRecord)
                continue;
            if (!letters.contains(item[position])) {
                found = true;
            } else if (position > 0) {
                found = true;
                anyOtherOfBlock = true;
            }
        }
        if (!found)
            return false;
    }
    return anyAsked || !anyOtherOfBlock;
}

} // namespace read_reply_oracle
