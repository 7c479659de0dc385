// Random and mutated replies through the checks of received frames and the
// access reply parser: none may crash or read past the received bytes, and
// every verdict must agree with a plain reading of the frame rules.

#include "reply_checks_oracle.h"
#include "support/frame_mutation.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

constexpr int Iterations = 200000;

// Valid replies to start the mutations from.
QByteArrayList seeds()
{
    QByteArrayList frames;
    for (quint8 address : {LocalFrameAddress, ModemFrameAddress}) {
        FrameBuilder builder(address);
        for (char letter : QByteArray("afrvmA")) {
            builder.BeginFrame();
            builder.AppendFrameText(QByteArray("\n\xFF", 2) + letter);
            builder.EndRemoteFrame(); // closes the frame without sending it
            frames << builder.Frame().toByteArray();
        }
        frames << EmptyFrame(address);
    }
    return frames;
}

// The bytes a mutation favours.
constexpr char Interesting[] = {'\x00', '\x01', '\x02', '\x03', '\x04', '\x0A', '\x10', '\x9E', '\xFF', 'a'};

} // namespace

class TestReplyFuzz : public QObject {
    Q_OBJECT

private slots:
    void randomAndMutatedReplies();
};

void TestReplyFuzz::randomAndMutatedReplies()
{
    GuardedBuffer buffer;
    QVERIFY(buffer.isReady());
    QRandomGenerator random(0xF022);
    const QByteArrayList starts = seeds();
    for (const QByteArray &frame : starts)
        QVERIFY(ReplyChecksAgree(buffer.place(frame.constData(), size_t(frame.size()))));

    int granted = 0;
    for (int i = 0; i < Iterations; ++i) {
        QByteArray input;
        if (i % 4 == 0) {
            input.resize(random.bounded(0, 300));
            for (char &c : input)
                c = char(random.bounded(256));
        } else {
            input = MutateFrame(starts[random.bounded(int(starts.size()))], random, Interesting);
        }
        input.truncate(qsizetype(buffer.capacity()));
        const QByteArrayView received = buffer.place(input.constData(), size_t(input.size()));
        if (!ReplyChecksAgree(received))
            QFAIL(qPrintable(QStringLiteral("checks disagree on %1").arg(QString::fromLatin1(input.toHex(' ')))));
        granted += ParseAccessReply(received, LocalFrameAddress) == AccessReply::Granted;
    }
    // The mutations keep some replies valid, so the accepting path is exercised too.
    QVERIFY(granted > 0);
}

QTEST_GUILESS_MAIN(TestReplyFuzz)
#include "test_reply_fuzz.moc"
