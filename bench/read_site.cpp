// A whole read of the largest site (a 7441 at 307: eight sectors, all
// fifteen modules with their relay cards, eight keypads, eight readers,
// every block) over a pseudo-terminal whose far end is paced at 19200 baud
// 8N1, the central answering at once from what a send of the site left in
// it. The read runs with the program's own delays (a 100 ms pause after
// each reception), so the time beyond the line's and the pauses' is the
// program's overhead: preparing each block, judging and decoding each
// reply, writing each block back to the site.
//
//     build/bench/bench_read_site
#include "link/com_rs232.h"
#include "link/link_delays.h"
#include "link/link_frame.h"
#include "link/session_link.h"
#include "sim/central_thread.h"
#include "site/central_models.h"
#include "site/site_bd.h"
#include "support/fake_link_environment.h"
#include "support/largest_site.h"
#include "transfer/read/read_sequencer.h"
#include "transfer/send/send_plan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Baud = Com_rs232::CentraleBaudRate;
constexpr int BitsPerByte = 10;

double WireMs(qint64 bytes)
{
    return bytes * BitsPerByte * 1000.0 / Baud;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString reference = QStringLiteral("7441");
    const LargestSiteRoot fixture(reference);
    const QString &folder = fixture.folder;
    const ReadingSite site{fixture.modelCode, fixture.fixture.version, fixture.lists};

    // The central holds what a send of every block left in it.
    TSite_Bd bd;
    const QStringList blocks = OfferedReadBlocks(site.version, site.modelCode);
    const SendPlan sent = BuildSendPlan(bd, folder, {site.modelCode, site.version}, site.lists, blocks);
    QList<QByteArray> payloads;
    for (const PlannedBlock &block : sent.blocks)
        for (const PlannedFrame &frame : block.frames)
            payloads << frame.payload;
    CentralThread central([&payloads](SimulatedCentral &c) {
        c.listenPty();
        c.setBaudRate(Baud);
        c.holdConfiguration(payloads);
    });
    FakeLinkEnvironment environment;
    environment.com = central.central().devicePath();
    SessionLink link(environment, SessionProfiles::ReadBack());
    link.AttachSerialReader();
    ReadSequencer sequencer(link, LinkDelays::ReplyTimeout);

    QElapsedTimer reading;
    qint64 accessReplyBytes = 0;
    QEventLoop loop;
    ReadResult result;
    result.outcome = ReadOutcome::Failed;
    QObject::connect(&link, &SessionLink::accessGranted, [&] {
        central.run([&] { accessReplyBytes = central.central().bytesWritten(); });
        reading.start();
        sequencer.start(ReadPlan(folder, site, blocks));
    });
    QObject::connect(&link, &SessionLink::accessRefused, &loop, &QEventLoop::quit);
    QObject::connect(&sequencer, &ReadSequencer::finished, [&](const ReadResult &r) {
        result = r;
        loop.quit();
    });
    if (!link.Connect({site.version.toLatin1(), site.modelCode, "123456"})) {
        std::fprintf(stderr, "the link did not open\n");
        return 1;
    }
    loop.exec();
    const double totalMs = reading.nsecsElapsed() / 1e6;
    if (result.outcome != ReadOutcome::Completed) {
        std::fprintf(stderr, "the read did not complete: %s\n", qPrintable(ReadEndText(result)));
        return 1;
    }

    QList<SimulatedCentral::FrameTiming> timings;
    QList<QByteArray> frames;
    qint64 replyBytes = 0;
    central.run([&] {
        timings = central.central().timings();
        frames = central.central().receivedFrames().mid(1); // the access request left out
        replyBytes = central.central().bytesWritten() - accessReplyBytes;
    });
    const int requests = int(frames.size());
    qint64 requestBytes = 0;
    for (const QByteArray &frame : frames)
        requestBytes += frame.size();
    const double wireMs = WireMs(requestBytes + replyBytes);
    // A pause after the access reply and after each reply.
    const double pausesMs = double(requests + 1) * LinkDelays::ReplyRead;
    const double overheadMs = totalMs - wireMs - pausesMs;

    // The program's reaction: from a reply written to the next request's
    // first byte, less the pause; apart for the first request of a block
    // (its read command differs from the request before), which follows
    // the writing of the block before and the preparing of its own.
    QList<double> reactions;
    QList<double> blockStarts;
    const auto readCommand = [&frames](qsizetype i) { return frames[i].mid(FrameHeaderLength + 1, 1); };
    for (qsizetype i = 0; i + 1 < timings.size() && i + 1 < frames.size(); ++i) {
        const double reaction = (timings[i + 1].firstByteNs - timings[i].replyNs) / 1e6 - LinkDelays::ReplyRead;
        (readCommand(i + 1) != readCommand(i) ? blockStarts : reactions) << reaction;
    }
    const auto summary = [](QList<double> values) {
        std::sort(values.begin(), values.end());
        double sum = 0;
        for (double v : values)
            sum += v;
        return QStringLiteral("mean %1 ms, median %2 ms, max %3 ms over %4")
            .arg(sum / values.size(), 0, 'f', 3)
            .arg(values[values.size() / 2], 0, 'f', 3)
            .arg(values.last(), 0, 'f', 3)
            .arg(values.size());
    };
    // The simulated line's own lateness: from a request's first byte read to
    // its reply written, less the wire time of both.
    double centralLateMs = 0;
    for (qsizetype i = 0; i < timings.size() && i < frames.size(); ++i)
        centralLateMs +=
            (timings[i].replyNs - timings[i].firstByteNs) / 1e6 - WireMs(frames[i].size() + timings[i].replyBytes);

    std::printf("site                       %s %s, every block (%lld read, %lld without a row)\n",
                qPrintable(reference), qPrintable(site.version), qlonglong(result.written.size()),
                qlonglong(result.skipped.size()));
    std::printf("requests                   %d\n", requests);
    std::printf("bytes                      %lld sent, %lld received\n", qlonglong(requestBytes),
                qlonglong(replyBytes));
    std::printf("wire time at %d 8N1     %.1f ms\n", Baud, wireMs);
    std::printf("documented pauses          %.1f ms (%d x %d ms)\n", pausesMs, requests + 1, LinkDelays::ReplyRead);
    std::printf("total                      %.1f ms = %.4f x (wire + pauses)\n", totalMs,
                totalMs / (wireMs + pausesMs));
    std::printf("program's overhead         %.3f ms per request (total - wire - pauses - line's lateness) / requests\n",
                (overheadMs - centralLateMs) / std::max(1, requests));
    std::printf("simulated line's lateness  %.3f ms per request (not the program's)\n",
                centralLateMs / std::max(1, requests));
    std::printf("overhead with the line's   %.3f ms per request (total - wire - pauses) / requests\n",
                overheadMs / std::max(1, requests));
    if (!reactions.isEmpty())
        std::printf("program's reaction         %s, within a block\n", qPrintable(summary(reactions)));
    if (!blockStarts.isEmpty())
        std::printf("                           %s, a block's first request\n", qPrintable(summary(blockStarts)));
    return 0;
}
