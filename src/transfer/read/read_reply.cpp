#include "transfer/read/read_reply.h"

#include "link/link_frame.h"

namespace {

bool EndsPayload(char c)
{
    return c == char(FrameEtx) || c == '\0';
}

bool EndsItem(char c)
{
    return c == char(ItemMarker) || EndsPayload(c);
}

// The headings the request asks for: the bytes of each of its items after
// the command byte.
QList<QByteArrayView> RequestHeadings(QByteArrayView payload, quint8 command)
{
    QList<QByteArrayView> headings;
    for (qsizetype i = 0; i + 1 < payload.size(); ++i) {
        if (payload[i] != char(ItemMarker) || quint8(payload[i + 1]) != command)
            continue;
        qsizetype end = i + 2;
        while (end < payload.size() && payload[end] != char(ItemMarker))
            ++end;
        headings << payload.sliced(i + 2, end - i - 2);
        i = end - 1;
    }
    return headings;
}

// Whether the frame's payload, up to its first 0x03 or NUL, holds an item
// of any command: a 0x0A followed by a command byte.
bool HoldsAnyItem(QByteArrayView received)
{
    for (qsizetype i = FrameHeaderLength; i + 1 < received.size() && !EndsPayload(received[i]); ++i)
        if (received[i] == char(ItemMarker) && !EndsItem(received[i + 1]))
            return true;
    return false;
}

// What an item of the command is to the request.
enum class ItemFit {
    Asked,      // it begins as one of the request's items
    Extra,      // for the record asked, of a letter the block reads that this request did not ask
    PassedOver, // for the record asked, of a letter the block does not read
    Elsewhere,  // for another record, or another request of a block without records
};

ItemFit Fit(QByteArrayView item, const QList<QByteArrayView> &headings, const ItemLetters &letters)
{
    ItemFit fit = ItemFit::Elsewhere;
    for (QByteArrayView heading : headings) {
        if (item.startsWith(heading))
            return ItemFit::Asked;
        const qsizetype at = letters.position;
        if (letters.letters.isEmpty() || item.size() <= at || heading.size() <= at ||
            item.first(at) != heading.first(at))
            continue;
        if (!letters.letters.contains(item[at]))
            fit = ItemFit::PassedOver;
        else if (at > 0 && fit == ItemFit::Elsewhere)
            fit = ItemFit::Extra; // the record index matches: the central sent more of the record asked
    }
    return fit;
}

} // namespace

ReplyItems ExtractReplyItems(QByteArrayView received, quint8 command)
{
    ReplyItems items;
    qsizetype i = FrameHeaderLength;
    while (i < received.size() && !EndsPayload(received[i])) {
        if (received[i] == char(ItemMarker) && i + 1 < received.size() && quint8(received[i + 1]) == command) {
            qsizetype end = i + 2;
            while (end < received.size() && !EndsItem(received[end]))
                ++end;
            items << received.sliced(i + 2, end - i - 2).toByteArray();
            i = end; // the byte that ended the item may start the next one
        } else {
            ++i;
        }
    }
    return items;
}

JudgedReply JudgeReply(QByteArrayView received, quint8 frameAddress, quint8 readCommand, QByteArrayView requestPayload,
                       const ItemLetters &letters)
{
    JudgedReply judged;
    if (received.size() < FrameHeaderLength || quint8(received[0]) != FrameSoh || quint8(received[2]) != frameAddress ||
        !CheckReplyChecksum(received, frameAddress))
        return judged;
    judged.verdict = ReplyVerdict::Unrelated;
    ReplyItems items = ExtractReplyItems(received, readCommand);
    if (items.isEmpty()) {
        // A central without the record asked answers with no item at all:
        // that is its answer, and the row stays as it was. Items of another
        // command answer another request.
        if (!HoldsAnyItem(received))
            judged.verdict = ReplyVerdict::Answer;
        return judged;
    }
    const QList<QByteArrayView> headings = RequestHeadings(requestPayload, readCommand);
    bool asked = false;
    bool extra = false;
    for (const QByteArray &item : items) {
        switch (Fit(item, headings, letters)) {
        case ItemFit::Asked:
            asked = true;
            break;
        case ItemFit::Extra:
            extra = true;
            break;
        case ItemFit::PassedOver:
            break;
        case ItemFit::Elsewhere:
            return judged;
        }
    }
    // Items of the record that this request did not ask, and none that it
    // did: the late answer to the record's other request.
    if (extra && !asked)
        return judged;
    judged.verdict = ReplyVerdict::Answer;
    judged.items = std::move(items);
    return judged;
}
