// Which reception answers a block request: the frame's own checks, then
// items of the read command that each begin as one of the request's items.

#include "link/link_frame.h"
#include "read_reply_oracle.h"
#include "sim/simulated_central.h"
#include "transfer/read/read_reply.h"

#include <QRandomGenerator>
#include <QTest>

// Checks how JudgeReply classes a reply frame to a block read request. A frame whose start byte,
// address or check byte fails is Garbled. Otherwise the items carrying the read command decide
// whether the frame answers the request (Answer) or belongs to another exchange (Unrelated).
// judge_data builds frames with Reply and judge runs each one against a single fixed request,
// comparing both the verdict and the items kept. ReplyVerdict is registered here so it can be a
// data column. Two further tests pin where ExtractReplyItems ends an item, and check it and
// JudgeReply against a separately written oracle on seeded mutations.
Q_DECLARE_METATYPE(ReplyVerdict)

namespace {

// Sector 2's request: its name and its state.
const QByteArray Request = QByteArray("\n\x7A\x11"
                                      "d\n\x7A\x11"
                                      "v");

// The letters of the sectors' items, after the record index.
const ItemLetters SectorLetters{"vdesc", 1};

// Wraps a payload in a whole frame through SimulatedCentral::frame, so every row gets its header
// and check byte the way the simulator makes them. The default address is the one the tests pass
// to JudgeReply. Passing ModemFrameAddress instead gives a frame that fails the address check.
QByteArray Reply(const QByteArray &payload, quint8 address = LocalFrameAddress)
{
    return SimulatedCentral::frame(0x06, address, payload);
}

} // namespace

// Each private slot runs as one test; judge runs once for each row that judge_data adds.
class TestReadReply : public QObject {
    Q_OBJECT
private slots:
    void judge_data();
    void judge();
    void itemsEndAtTheFrameEnd();
    void oracleAgreesOnMutatedReplies();
};

void TestReadReply::judge_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<ReplyVerdict>("verdict");
    QTest::addColumn<QList<QByteArray>>("items");
    using V = ReplyVerdict;
    // The central's reply carrying both asked items for the same record byte. Each item is the
    // '\n' marker, the read command byte, the record byte and a letter, then the value. As the
    // expected lists show, a kept item loses its marker and command byte.
    const QByteArray answer("\n\x7A\x11"
                            "dGarage\n\x7A\x11"
                            "vO");
    QTest::newRow("answer") << Reply(answer) << V::Answer
                            << QList<QByteArray>{"\x11"
                                                 "dGarage",
                                                 "\x11"
                                                 "vO"};
    // A reply missing one asked item still answers: kept items need only begin as one of the
    // request's items, not cover them all.
    QTest::newRow("answer, one item missing") << Reply("\n\x7A\x11"
                                                       "vO")
                                              << V::Answer
                                              << QList<QByteArray>{"\x11"
                                                                   "vO"};
    // Items under a different command byte are skipped and never appear in the kept list, while
    // the read command's items after them still answer.
    QTest::newRow("another command's items left aside") << Reply("\n\x16\x12"
                                                                 "vN" +
                                                                 answer)
                                                        << V::Answer
                                                        << QList<QByteArray>{"\x11"
                                                                             "dGarage",
                                                                             "\x11"
                                                                             "vO"};
    // A byte trailing a well-formed frame still passes the frame checks and leaves the kept items
    // unchanged.
    QTest::newRow("answer followed by a modem's line end") << Reply(answer) + '\r' << V::Answer
                                                           << QList<QByteArray>{"\x11"
                                                                                "dGarage",
                                                                                "\x11"
                                                                                "vO"};
    // An item holding only the record byte and letter, with no value, counts as an answer and is
    // kept as it is.
    QTest::newRow("item without value") << Reply("\n\x7A\x11"
                                                 "v")
                                        << V::Answer
                                        << QList<QByteArray>{"\x11"
                                                             "v"};
    // The same letters under another record byte: no item begins as a request item, so the reply
    // is Unrelated. Every Unrelated or Garbled row expects an empty item list.
    QTest::newRow("previous record") << Reply("\n\x7A\x10"
                                              "dBureau\n\x7A\x10"
                                              "vO")
                                     << V::Unrelated << QList<QByteArray>{};
    // One item for another record is enough to make the whole reply Unrelated, even though the
    // other item matches.
    QTest::newRow("one item of another record") << Reply("\n\x7A\x11"
                                                         "dGarage\n\x7A\x12"
                                                         "vO")
                                                << V::Unrelated << QList<QByteArray>{};
    // A letter of the block that this request did not ask for: the answer
    // to another request.
    QTest::newRow("letter not asked") << Reply("\n\x7A\x11"
                                               "eX")
                                      << V::Unrelated << QList<QByteArray>{};
    // A letter of the block that this request did not ask, beside the items
    // asked for the same record: more of the record, taken with the answer.
    QTest::newRow("a letter of the block not asked, beside the answer") << Reply(answer + "\n\x7A\x11"
                                                                                          "eX")
                                                                        << V::Answer
                                                                        << QList<QByteArray>{"\x11"
                                                                                             "dGarage",
                                                                                             "\x11"
                                                                                             "vO",
                                                                                             "\x11"
                                                                                             "eX"};
    // A block letter that was not asked rides along only for the asked record; for another record
    // it turns the reply Unrelated again.
    QTest::newRow("a letter of the block not asked, another record") << Reply(answer + "\n\x7A\x12"
                                                                                       "eX")
                                                                     << V::Unrelated << QList<QByteArray>{};
    // A letter the block does not read, for the record asked: the central
    // has one item more, which is passed over.
    QTest::newRow("a letter the block does not read") << Reply(answer + "\n\x7A\x11"
                                                                        "xZ")
                                                      << V::Answer
                                                      << QList<QByteArray>{"\x11"
                                                                           "dGarage",
                                                                           "\x11"
                                                                           "vO",
                                                                           "\x11"
                                                                           "xZ"};
    // A letter outside SectorLetters is passed over even when it is the only item, so the reply is
    // an Answer that keeps that item.
    QTest::newRow("only a letter the block does not read") << Reply("\n\x7A\x11"
                                                                    "x")
                                                           << V::Answer
                                                           << QList<QByteArray>{"\x11"
                                                                                "x"};
    // Passing over an unread letter does not reach across records: for another record byte the
    // reply is Unrelated.
    QTest::newRow("a letter the block does not read, another record") << Reply(answer + "\n\x7A\x12"
                                                                                        "xZ")
                                                                      << V::Unrelated << QList<QByteArray>{};
    // The asked record and letter under another command byte do not count. With no read-command
    // item left, the reply is Unrelated, unlike the empty frame just below.
    QTest::newRow("only the write command's items") << Reply("\n\x16\x11"
                                                             "dGarage")
                                                    << V::Unrelated << QList<QByteArray>{};
    // A central without the record answers with no item: the row stays.
    QTest::newRow("empty frame") << Reply({}) << V::Answer << QList<QByteArray>{};
    // A lone marker with no command byte after it yields no item and so answers like the empty
    // frame.
    QTest::newRow("no item, a marker at the end") << Reply("\n") << V::Answer << QList<QByteArray>{};
    // The marker and command byte with nothing after them form an item that begins with no request
    // item, so the reply is Unrelated.
    QTest::newRow("index byte alone") << Reply("\n\x7A") << V::Unrelated << QList<QByteArray>{};
    // An empty buffer, or a bare header with no end byte and check byte, fails the frame checks
    // before any item is looked at.
    QTest::newRow("nothing") << QByteArray() << V::Garbled << QList<QByteArray>{};
    QTest::newRow("header only") << QByteArray("\x01\x06\x10\x02") << V::Garbled << QList<QByteArray>{};
    // In a frame built by Reply the check byte sits second from the end; raising it by one leaves
    // every other byte as built.
    QByteArray badCheck = Reply(answer);
    badCheck[badCheck.size() - 2] = char(badCheck[badCheck.size() - 2] + 1);
    QTest::newRow("bad check byte") << badCheck << V::Garbled << QList<QByteArray>{};
    // The same payload under another address is Garbled, because the address byte must equal the
    // one passed to JudgeReply.
    QTest::newRow("modem address") << Reply(answer, ModemFrameAddress) << V::Garbled << QList<QByteArray>{};
    // Dropping the start byte, or cutting off the last two bytes (which include the check byte),
    // fails the frame checks.
    QTest::newRow("no start byte") << Reply(answer).mid(1) << V::Garbled << QList<QByteArray>{};
    QTest::newRow("cut before the check byte") << Reply(answer).chopped(2) << V::Garbled << QList<QByteArray>{};
}

void TestReadReply::judge()
{
    QFETCH(QByteArray, received);
    QFETCH(ReplyVerdict, verdict);
    QFETCH(QList<QByteArray>, items);
    // Every row is judged against the same request and letters, with 0x7A as the read command byte
    // and the local address as the only one accepted.
    const JudgedReply judged = JudgeReply(received, LocalFrameAddress, 0x7A, Request, SectorLetters);
    QCOMPARE(judged.verdict, verdict);
    // Items are compared too, so a Garbled or Unrelated verdict must come with an empty list.
    QCOMPARE(judged.items, items);
}

// An item ends at the next item, at the frame's end byte or at a NUL; the
// scan stops at the first end byte.
void TestReadReply::itemsEndAtTheFrameEnd()
{
    // Items under command 0x7C, the second followed by the end byte. The item after the end byte
    // must not be returned. Returned items start at the letter, without marker and command byte.
    const QByteArray frame = QByteArray("\x01\x06\x10\x02\n\x7C"
                                        "bAB\n\x7C"
                                        "tC\x03\n\x7C"
                                        "bZ",
                                        17);
    QCOMPARE(ExtractReplyItems(frame, 0x7C), (QList<QByteArray>{"bAB", "tC"}));
    const QByteArray withNul = QByteArray("\x01\x06\x10\x02\n\x7C"
                                          "bA\0B\n\x7C"
                                          "tC",
                                          15);
    // A NUL inside the first value ends that item and also the scan, so the item after it is not
    // returned.
    QCOMPARE(ExtractReplyItems(withNul, 0x7C), QList<QByteArray>{"bA"});
    // A marker and command byte at the very end of the data still yield one empty item from
    // ExtractReplyItems.
    QCOMPARE(ExtractReplyItems(QByteArray("\x01\x06\x10\x02\n\x7C", 6), 0x7C), QList<QByteArray>{""});
}

// The long fuzz run's comparison on mutated replies, in every build: the
// program's scan and an oracle written apart agree on the items and on
// whether they answer the request.
void TestReadReply::oracleAgreesOnMutatedReplies()
{
    // The fixed seed makes every run draw the same mutations, so any failure repeats.
    QRandomGenerator random(28);
    const QByteArray answer = Reply("\n\x7A\x11"
                                    "dGarage\n\x7A\x11"
                                    "vO");
    for (int run = 0; run < 50000; ++run) {
        QByteArray received = answer;
        // One to three changes per copy, since bounded's upper bound is exclusive.
        const int changes = int(random.bounded(1, 4));
        for (int n = 0; n < changes; ++n) {
            const qsizetype at = random.bounded(received.size());
            // Each change overwrites a byte with any value, deletes a byte, or inserts one of nine
            // bytes that the frame and item scans react to. The explicit length of 9 keeps the NUL
            // among them.
            switch (random.bounded(3)) {
            case 0:
                received[at] = char(random.bounded(256));
                break;
            case 1:
                received.remove(at, 1);
                break;
            default:
                received.insert(at, char(QByteArrayView("\n\x7A\x11\x10\x03\x00dvx", 9)[random.bounded(9)]));
            }
        }
        // Keep the check byte right half of the time, so that most replies
        // get past the frame's own checks.
        if (run % 2 && received.size() > 7 && received.indexOf('\x03', 4) == received.size() - 3)
            received = Reply(received.mid(4, received.size() - 7));
        // On odd runs, a frame whose first end byte after the header still sat third from the end
        // was rebuilt by Reply from the bytes between header and end byte. That rebuild recomputes
        // the check byte and also restores the header. The oracle then gives the expected items
        // for the same bytes.
        const QList<QByteArray> items = read_reply_oracle::Items(received, 0x7A);
        QCOMPARE(ExtractReplyItems(received, 0x7A), items);
        const JudgedReply judged = JudgeReply(received, LocalFrameAddress, 0x7A, Request, SectorLetters);
        // Mirrors the frame checks: at least the four header bytes, the start byte first, the
        // local address at offset 2, and a matching check byte.
        const bool valid = received.size() >= 4 && received[0] == '\x01' && quint8(received[2]) == LocalFrameAddress &&
                           CheckReplyChecksum(received, LocalFrameAddress);
        // The verdict is Garbled exactly when those checks fail, in both directions.
        QCOMPARE(judged.verdict == ReplyVerdict::Garbled, !valid);
        // The verdict is Answer exactly when the frame passes and the oracle finds that its items
        // answer the request. With the line above, this leaves Unrelated for every other valid
        // frame.
        QCOMPARE(judged.verdict == ReplyVerdict::Answer,
                 valid && read_reply_oracle::Answers(received, Request, 0x7A, SectorLetters.letters,
                                                     SectorLetters.position));
    }
}

// Runs the tests without a GUI application object, as none of them needs one.
QTEST_GUILESS_MAIN(TestReadReply)
#include "test_read_reply.moc"
