// A whole send of the largest site (a 7441 at 307: eight sectors, all
// fifteen modules with their relay cards, eight keypads, eight readers,
// every block) over a pseudo-terminal whose far end is paced at 19200 baud
// 8N1, the central acknowledging at once. The send runs with the program's
// own delays (a 100 ms pause after each reception), so the time beyond the
// line's and the pauses' is the program's overhead.
//
//     build/bench/bench_send_site
#include "link/com_rs232.h"
#include "link/link_delays.h"
#include "link/link_frame.h"
#include "link/session_link.h"
#include "sim/central_thread.h"
#include "site/central_models.h"
#include "site/site_bd.h"
#include "support/fake_link_environment.h"
#include "support/largest_site.h"
#include "transfer/send/send_sequencer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr int Baud = Com_rs232::CentraleBaudRate;
constexpr int BitsPerByte = 10;
constexpr int AckBytes = 7;

double WireMs(qint64 bytes)
{
    return bytes * BitsPerByte * 1000.0 / Baud;
}

// The acknowledgement spoilt in the faulty sends: a frame of the first block.
constexpr int ResentFrame = 3;

// Sends the plan once to a fresh central paced at the line's speed, whose
// acknowledgement of frame ResentFrame (counted from 0, the access request
// left out) misbehaves as asked. The time from the access granted to the
// end; nothing when the send did not complete.
std::optional<double> SendOnce(const SendPlan &plan, const SendingSite &sending,
                               SimulatedCentral::Misbehaviour misbehaviour,
                               QList<SimulatedCentral::FrameTiming> *timings)
{
    CentralThread central([misbehaviour](SimulatedCentral &c) {
        c.listenPty();
        c.setBaudRate(Baud);
        c.setMisbehaviourAt(ResentFrame + 1, misbehaviour);
    });
    FakeLinkEnvironment environment;
    environment.com = central.central().devicePath();
    SessionLink link(environment, SessionProfiles::Sending());
    link.AttachSerialReader();
    SendSequencer sequencer(link);

    QElapsedTimer elapsed;
    QEventLoop loop;
    SendSequencer::Outcome outcome = SendSequencer::Outcome::Failed;
    QObject::connect(&link, &SessionLink::accessGranted, [&] {
        elapsed.start();
        sequencer.start(plan);
    });
    QObject::connect(&link, &SessionLink::accessRefused, &loop, &QEventLoop::quit);
    QObject::connect(&sequencer, &SendSequencer::finished, [&](SendSequencer::Outcome o) {
        outcome = o;
        loop.quit();
    });
    if (!link.Connect({sending.version.toLatin1(), sending.modelCode, "123456"}))
        return std::nullopt;
    loop.exec();
    if (outcome != SendSequencer::Outcome::Completed)
        return std::nullopt;
    const double ms = elapsed.nsecsElapsed() / 1e6;
    if (timings)
        central.run([&] { *timings = central.central().timings(); });
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString reference = QStringLiteral("7441");
    const LargestSiteRoot fixture(reference);
    const QString &folder = fixture.folder;
    const SelectionLists &lists = fixture.lists;
    const SendingSite sending{fixture.modelCode, fixture.fixture.version};

    TSite_Bd bd;
    QElapsedTimer preparing;
    preparing.start();
    const SendPlan plan =
        BuildSendPlan(bd, folder, sending, lists, OfferedSendBlocks({sending.version, sending.modelCode, lists}));
    const qint64 preparingMs = preparing.elapsed();

    QList<SimulatedCentral::FrameTiming> timings;
    const std::optional<double> totalMs = SendOnce(plan, sending, SimulatedCentral::Misbehaviour::None, &timings);
    if (!totalMs) {
        std::fprintf(stderr, "the send did not complete\n");
        return 1;
    }
    const int frames = plan.frameCount();
    qint64 bytesSent = 0;
    for (const PlannedBlock &block : plan.blocks)
        for (const PlannedFrame &frame : block.frames)
            bytesSent += frame.payload.size() + FrameHeaderLength + FrameTrailerLength;
    const qint64 bytesReceived = qint64(frames) * AckBytes;
    const double wireMs = WireMs(bytesSent + bytesReceived);
    // A pause after the access reply and after each acknowledgement.
    const double pausesMs = double(frames + 1) * LinkDelays::ReplyRead;
    const double overheadMs = *totalMs - wireMs - pausesMs;

    // The program's reaction: from the acknowledgement written to the next
    // frame's first byte, less the pause.
    QList<double> reactions;
    for (qsizetype i = 0; i + 1 < timings.size(); ++i)
        reactions << (timings[i + 1].firstByteNs - timings[i].replyNs) / 1e6 - LinkDelays::ReplyRead;
    std::sort(reactions.begin(), reactions.end());
    // The simulated line's own lateness: from a frame's first byte read to
    // its acknowledgement written, less the wire time of both.
    QList<qint64> frameBytes;
    for (const PlannedBlock &block : plan.blocks)
        for (const PlannedFrame &frame : block.frames)
            frameBytes << frame.payload.size() + FrameHeaderLength + FrameTrailerLength;
    double centralLateMs = 0;
    for (qsizetype i = 0; i < timings.size() && i < frameBytes.size(); ++i)
        centralLateMs += (timings[i].replyNs - timings[i].firstByteNs) / 1e6 - WireMs(frameBytes[i] + AckBytes);
    double reactionSum = 0;
    for (double r : reactions)
        reactionSum += r;

    std::printf("site                       %s %s, every block (%lld blocks)\n", qPrintable(reference),
                qPrintable(sending.version), qlonglong(plan.blocks.size()));
    std::printf("frames                     %d (central took %lld)\n", frames, qlonglong(timings.size()));
    std::printf("bytes                      %lld sent, %lld received\n", qlonglong(bytesSent),
                qlonglong(bytesReceived));
    std::printf("preparation (before link)  %lld ms\n", qlonglong(preparingMs));
    std::printf("wire time at %d 8N1     %.1f ms\n", Baud, wireMs);
    std::printf("documented pauses          %.1f ms (%d x %d ms)\n", pausesMs, frames + 1, LinkDelays::ReplyRead);
    std::printf("total                      %.1f ms = %.4f x (wire + pauses)\n", *totalMs,
                *totalMs / (wireMs + pausesMs));
    std::printf("overhead per frame         %.3f ms (total - wire - pauses) / frames\n", overheadMs / frames);
    std::printf("simulated line's lateness  %.3f ms per frame (in the overhead above)\n",
                centralLateMs / std::max(1, frames));
    if (!reactions.isEmpty())
        std::printf("program's reaction         mean %.3f ms, median %.3f ms, max %.3f ms per frame\n",
                    reactionSum / reactions.size(), reactions[reactions.size() / 2], reactions.last());

    // One frame's acknowledgement spoilt, then lost: what each costs, read
    // on the central's clock from that frame's first send to the next
    // frame, against the same span of the clean send. Beyond the resend's
    // own wire time and pause, a corrupted acknowledgement should cost
    // nothing more and a lost one the reply time-out that notices it.
    const double resendMs = WireMs(frameBytes[ResentFrame] + AckBytes) + LinkDelays::ReplyRead;
    const auto span = [](const QList<SimulatedCentral::FrameTiming> &t, int from, int to) {
        return (t[to].firstByteNs - t[from].firstByteNs) / 1e6;
    };
    const double cleanMs = span(timings, ResentFrame, ResentFrame + 1);
    SendPlan firstBlock = plan; // the faulty sends stop after the first block
    firstBlock.blocks.resize(1);
    for (const auto &[name, misbehaviour] :
         {std::pair{"one corrupted acknowledgement", SimulatedCentral::Misbehaviour::BadCheckByte},
          std::pair{"one lost acknowledgement", SimulatedCentral::Misbehaviour::Silence}}) {
        QList<SimulatedCentral::FrameTiming> faulty;
        if (!SendOnce(firstBlock, sending, misbehaviour, &faulty) || faulty.size() < ResentFrame + 3) {
            std::fprintf(stderr, "the send with %s did not complete\n", name);
            return 1;
        }
        const double extraMs = span(faulty, ResentFrame, ResentFrame + 2) - cleanMs;
        std::printf("%-26s %.1f ms more for that frame; %.1f ms beyond the resend's wire and pause\n", name,
                    extraMs, extraMs - resendMs);
    }
    std::printf("reply time-out             %d ms\n", LinkDelays::ReplyTimeout);
    return 0;
}
