// A whole send of the largest site (a 7441 at 307: eight sectors, all
// fifteen modules with their relay cards, eight keypads, eight readers,
// every block) through the sending form, as the installer runs it: every
// offered block chosen, Connexion, the end box closed. The form's serial
// port is a pseudo-terminal whose far end is paced at 19200 baud 8N1, the
// central acknowledging at once. The send runs with the program's own
// delays (a 100 ms pause after each reception), so the time beyond the
// line's and the pauses' is the program's overhead, the form's drawing of
// each block and of the gauge included.
//
//     build/bench/bench_send_site
#include "transfer_timing.h"

#include "link/link_frame.h"
#include "link/link_globals.h"
#include "platform/ui/application.h"
#include "platform/ui/list_chooser.h"
#include "sim/central_thread.h"
#include "site/site_bd.h"
#include "site/site_state.h"
#include "support/fake_link_environment.h"
#include "support/largest_site.h"
#include "support/message_recorder.h"
#include "transfer/send/form_pc_cent.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <optional>

namespace {

constexpr int AckBytes = 7;
constexpr int Patience = 10 * 60 * 1000;

// The acknowledgement spoilt in the faulty sends: a frame of the first block.
constexpr int ResentFrame = 3;

struct SendRun {
    double totalMs = 0;  // from the access granted to the end
    double clickMs = 0;  // the click on Connexion: the plan built, the link opened
    SendPlan plan;
    QList<SimulatedCentral::FrameTiming> timings;
};

// Sends the open site through a fresh form to a fresh central paced at the
// line's speed, whose acknowledgement of frame ResentFrame (counted from
// 0, the access request left out) misbehaves as asked: every offered block,
// or the first one only. Nothing when the send did not complete.
std::optional<SendRun> SendOnce(bool firstBlockOnly, SimulatedCentral::Misbehaviour misbehaviour)
{
    CentralThread central([misbehaviour](SimulatedCentral &c) {
        c.listenPty();
        c.setBaudRate(Baud);
        c.setMisbehaviourAt(ResentFrame + 1, misbehaviour);
    });
    FakeLinkEnvironment environment;
    environment.com = central.central().devicePath();
    MessageRecorder messages; // the end box
    TForm_PC_Cent form(nullptr, environment);
    form.show();
    if (firstBlockOnly) {
        form.SrcList->item(0)->setSelected(true);
        form.Chooser->IncludeBtn->click();
    } else {
        form.Chooser->IncAllBtn->click();
    }

    SendRun run;
    QElapsedTimer elapsed;
    QEventLoop loop;
    SendSequencer::Outcome outcome = SendSequencer::Outcome::Failed;
    QObject::connect(&form.link(), &SessionLink::accessGranted, &loop, [&] { elapsed.start(); });
    QObject::connect(&form.link(), &SessionLink::accessRefused, &loop, &QEventLoop::quit);
    QObject::connect(&form.sequencer(), &SendSequencer::finished, &loop, [&](SendSequencer::Outcome o) {
        run.totalMs = elapsed.nsecsElapsed() / 1e6;
        outcome = o;
        loop.quit();
    });
    QTimer::singleShot(Patience, &loop, &QEventLoop::quit);
    QElapsedTimer clicking;
    clicking.start();
    form.Button_connect->click();
    run.clickMs = clicking.nsecsElapsed() / 1e6;
    if (form.link().state() != SessionLink::State::Idle)
        loop.exec();
    form.reject();
    if (outcome != SendSequencer::Outcome::Completed)
        return std::nullopt;
    run.plan = form.sequencer().plan();
    central.run([&] { run.timings = central.central().timings(); });
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    const QString reference = QStringLiteral("7441");
    const LargestSiteRoot fixture(reference);
    AppDir = fixture.root.path() + QLatin1Char('/');
    SiteCode = LargestSiteRoot::Code;
    SiteDir = SiteFolder(SiteCode);
    ModelCode = fixture.modelCode;
    TSite_Bd bd;
    Site_Bd = &bd;

    const std::optional<SendRun> clean = SendOnce(false, SimulatedCentral::Misbehaviour::None);
    if (!clean) {
        std::fprintf(stderr, "the send did not complete\n");
        return 1;
    }
    const SendPlan &plan = clean->plan;
    const QList<SimulatedCentral::FrameTiming> &timings = clean->timings;
    const int frames = plan.frameCount();
    QList<qint64> frameBytes;
    QList<qsizetype> blockStarts;
    for (const PlannedBlock &block : plan.blocks) {
        blockStarts << frameBytes.size();
        for (const PlannedFrame &frame : block.frames)
            frameBytes << frame.payload.size() + FrameHeaderLength + FrameTrailerLength;
    }
    qint64 bytesSent = 0;
    for (qint64 bytes : frameBytes)
        bytesSent += bytes;
    const qint64 bytesReceived = qint64(frames) * AckBytes;
    const double wireMs = WireMs(bytesSent + bytesReceived);
    // A pause after the access reply and after each acknowledgement.
    const double pausesMs = double(frames + 1) * LinkDelays::ReplyRead;
    const double overheadMs = clean->totalMs - wireMs - pausesMs;
    // The simulated line's own lateness: from a frame's first byte read to
    // its acknowledgement written, less the wire time of both.
    double centralLateMs = 0;
    for (qsizetype i = 0; i < timings.size() && i < frameBytes.size(); ++i)
        centralLateMs += (timings[i].replyNs - timings[i].firstByteNs) / 1e6 - WireMs(frameBytes[i] + AckBytes);

    std::printf("site                       %s %s, every block (%lld blocks), through the form\n",
                qPrintable(reference), qPrintable(fixture.fixture.version), qlonglong(plan.blocks.size()));
    std::printf("frames                     %d (central took %lld)\n", frames, qlonglong(timings.size()));
    std::printf("bytes                      %lld sent, %lld received\n", qlonglong(bytesSent),
                qlonglong(bytesReceived));
    std::printf("Connexion's click          %.1f ms (the plan built, the link opened)\n", clean->clickMs);
    std::printf("wire time at %d 8N1     %.1f ms\n", Baud, wireMs);
    std::printf("documented pauses          %.1f ms (%d x %d ms)\n", pausesMs, frames + 1, LinkDelays::ReplyRead);
    std::printf("total                      %.1f ms = %.4f x (wire + pauses)\n", clean->totalMs,
                clean->totalMs / (wireMs + pausesMs));
    std::printf("overhead per frame         %.3f ms (total - wire - pauses) / frames\n", overheadMs / frames);
    std::printf("simulated line's lateness  %.3f ms per frame (in the overhead above)\n",
                centralLateMs / std::max(1, frames));
    PrintOwnTimes("frame", ProgramOwnTimes(timings, [&](qsizetype i) { return blockStarts.contains(i); }));

    // One frame's acknowledgement spoilt, then lost, in a send of the first
    // block: what each costs, read on the central's clock from that frame's
    // first send to the next frame, against the same span of the clean
    // send. A corrupted acknowledgement should cost the resend's own wire
    // time and pause, nothing more; a lost one the reply time-out that
    // notices it, after which the resend takes the place of the clean send.
    const int replyTimeoutMs = TForm_PC_Cent::Profile.serialReplyTimeoutMs;
    const double resendMs = WireMs(frameBytes[ResentFrame] + AckBytes) + LinkDelays::ReplyRead;
    const auto span = [](const QList<SimulatedCentral::FrameTiming> &t, int from, int to) {
        return (t[to].firstByteNs - t[from].firstByteNs) / 1e6;
    };
    const double cleanMs = span(timings, ResentFrame, ResentFrame + 1);
    for (const auto &[name, misbehaviour, expectedMs, against] :
         {std::tuple{"one corrupted acknowledgement", SimulatedCentral::Misbehaviour::BadCheckByte, resendMs,
                     QStringLiteral("the resend's wire and pause")},
          std::tuple{"one lost acknowledgement", SimulatedCentral::Misbehaviour::Silence, double(replyTimeoutMs),
                     QStringLiteral("the %1 ms reply time-out").arg(replyTimeoutMs)}}) {
        const std::optional<SendRun> faulty = SendOnce(true, misbehaviour);
        if (!faulty || faulty->timings.size() < ResentFrame + 3) {
            std::fprintf(stderr, "the send with %s did not complete\n", name);
            return 1;
        }
        const double extraMs = span(faulty->timings, ResentFrame, ResentFrame + 2) - cleanMs;
        std::printf("%-26s %.1f ms more for that frame; %.1f ms beyond %s\n", name, extraMs, extraMs - expectedMs,
                    qPrintable(against));
    }
    return 0;
}
