// A whole read of the largest site (a 7441 at 307: eight sectors, all
// fifteen modules with their relay cards, eight keypads, eight readers,
// every block) through the reading form, as the installer runs it: every
// offered block chosen, Connexion, the hardware questions, the received
// configuration's OK and the replacement confirmed, the end box closed.
// The form's serial port is a pseudo-terminal whose far end is paced at
// 19200 baud 8N1, the central answering at once from what a send of the
// site left in it. The read runs with the program's own delays (a 100 ms
// pause after each reception), so the time beyond the line's and the
// pauses' is the program's overhead: preparing each block, judging and
// decoding each reply, writing each block back to the site, the form's
// drawing of each block and of the gauge.
//
// With --sync-ms=N every file sync of the process takes N ms more, as on a
// disk that another program keeps busy: the blocks are saved while the read
// goes on, so the pauses at the block starts must not grow with it; the
// total, up to the end box, waits for the last blocks' saves.
//
//     build/bench/bench_read_site
//     build/bench/bench_read_site --sync-ms=200
#include "transfer_timing.h"

#include "link/link_frame.h"
#include "link/link_globals.h"
#include "platform/ui/application.h"
#include "platform/ui/list_chooser.h"
#include "sim/central_thread.h"
#include "site/central_models.h"
#include "site/site_bd.h"
#include "site/site_state.h"
#include "support/fake_link_environment.h"
#include "support/largest_site.h"
#include "support/message_recorder.h"
#include "transfer/read/form_cent_pc.h"
#include "transfer/read/form_receive_config.h"
#include "transfer/send/send_plan.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <thread>

#include <dlfcn.h>

namespace {

// The slowed disk: every sync of the process (the program's saves call
// fsync) takes this much longer. The benchmark's own fsync and fdatasync
// take the place of the C library's.
std::atomic<int> SyncDelayMs = 0;
std::atomic<int> Syncs = 0;
std::atomic<qint64> SyncNs = 0;

template <typename Sync>
int SlowedSync(const char *name, int fd)
{
    static const auto real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, name));
    const auto start = std::chrono::steady_clock::now();
    const int result = real(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(SyncDelayMs.load()));
    ++Syncs;
    SyncNs += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    return result;
}

constexpr int Patience = 10 * 60 * 1000;
constexpr int HandshakeFrames = 4; // the access request and the three hardware questions

// The central's hardware as the site row has it, so that the received
// configuration shows no difference.
SimulatedCentral::Hardware HardwareOf(const LargestSiteRoot &fixture)
{
    const ModelLimits limits = LimitsOfModel(fixture.modelCode);
    SimulatedCentral::Hardware hardware;
    // A 7412 reports the code of the 7411.
    hardware.modelCode = quint8(fixture.modelCode == 8 ? 3 : fixture.modelCode);
    hardware.version = fixture.fixture.version.left(3).toLatin1() + "A01";
    for (int n = 0; n <= limits.lastKeypadAddress; ++n)
        hardware.present[size_t(n)] = true;
    for (int n = 1; n <= limits.lastModuleAddress; ++n)
        hardware.present[size_t(8 + n)] = hardware.relayCard[size_t(8 + n)] = true;
    for (int n = 0; n <= limits.lastReaderAddress; ++n)
        hardware.present[size_t(24 + n)] = true;
    return hardware;
}

} // namespace

extern "C" int fsync(int fd)
{
    return SlowedSync<int (*)(int)>("fsync", fd);
}

extern "C" int fdatasync(int fd)
{
    return SlowedSync<int (*)(int)>("fdatasync", fd);
}

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--sync-ms="))
            SyncDelayMs = QByteArray(argv[i]).mid(10).toInt();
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

    // The central holds what a send of every block left in it.
    const QStringList blocks = OfferedReadBlocks(fixture.fixture.version, fixture.modelCode);
    const SendPlan sent = BuildSendPlan(bd, fixture.folder, {fixture.modelCode, fixture.fixture.version},
                                        fixture.lists, blocks);
    QList<QByteArray> payloads;
    for (const PlannedBlock &block : sent.blocks)
        for (const PlannedFrame &frame : block.frames)
            payloads << frame.payload;
    const SimulatedCentral::Hardware hardware = HardwareOf(fixture);
    CentralThread central([&](SimulatedCentral &c) {
        c.listenPty();
        c.setBaudRate(Baud);
        c.holdConfiguration(payloads);
        c.setHardware(hardware);
    });
    FakeLinkEnvironment environment;
    environment.com = central.central().devicePath();
    MessageRecorder messages;
    messages.answers = {ui::Answer::Yes}; // the replacement of the site's tables
    TForm_Cent_PC form(nullptr, environment);
    form.show();
    form.Chooser->IncAllBtn->click();

    // The read starts when the received configuration's OK is clicked.
    QElapsedTimer reading;
    qint64 handshakeReplyBytes = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, &form, [&] {
        auto *dialog = form.findChild<TForm_receive_config *>();
        if (!dialog || !dialog->isVisible())
            return;
        watch.stop();
        central.run([&] { handshakeReplyBytes = central.central().bytesWritten(); });
        reading.start();
        dialog->BitBtn_OK->click();
    });
    watch.start();
    double totalMs = 0;
    QEventLoop loop;
    QObject::connect(&form.sequencer(), &ReadSequencer::finished, &loop, [&] {
        totalMs = reading.nsecsElapsed() / 1e6;
        loop.quit();
    });
    QObject::connect(&form, &TForm_Cent_PC::sessionEnded, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(Patience, &loop, &QEventLoop::quit);
    form.Button_connect->click();
    if (form.link().state() != SessionLink::State::Idle)
        loop.exec();
    const ReadResult result = form.sequencer().result();
    form.reject();
    if (result.outcome != ReadOutcome::Completed || !reading.isValid()) {
        std::fprintf(stderr, "the read did not complete: %s\n", qPrintable(ReadEndText(result)));
        for (const QString &text : messages.texts())
            std::fprintf(stderr, "  box: %s\n", qPrintable(text));
        return 1;
    }

    QList<SimulatedCentral::FrameTiming> timings;
    QList<QByteArray> frames;
    qint64 replyBytes = 0;
    central.run([&] {
        timings = central.central().timings();
        frames = central.central().receivedFrames().mid(HandshakeFrames);
        replyBytes = central.central().bytesWritten() - handshakeReplyBytes;
    });
    const int requests = int(frames.size());
    const int syncs = Syncs;
    const double syncMs = double(SyncNs) / 1e6;
    qint64 requestBytes = 0;
    for (const QByteArray &frame : frames)
        requestBytes += frame.size();
    const double wireMs = WireMs(requestBytes + replyBytes);
    // A pause after the last handshake reply and after each reply.
    const double pausesMs = double(requests + 1) * LinkDelays::ReplyRead;
    const double overheadMs = totalMs - wireMs - pausesMs;
    // The simulated line's own lateness: from a request's first byte read to
    // its reply written, less the wire time of both.
    double centralLateMs = 0;
    for (qsizetype i = 0; i < timings.size() && i < frames.size(); ++i)
        centralLateMs +=
            (timings[i].replyNs - timings[i].firstByteNs) / 1e6 - WireMs(frames[i].size() + timings[i].replyBytes);
    // A block's first request: its read command differs from the request's before.
    const auto readCommand = [&frames](qsizetype i) { return frames[i].mid(FrameHeaderLength + 1, 1); };

    std::printf("site                       %s %s, every block (%lld read, %lld without a row), through the form\n",
                qPrintable(reference), qPrintable(fixture.fixture.version), qlonglong(result.written.size()),
                qlonglong(result.skipped.size()));
    std::printf("requests                   %d\n", requests);
    std::printf("bytes                      %lld sent, %lld received\n", qlonglong(requestBytes),
                qlonglong(replyBytes));
    std::printf("wire time at %d 8N1     %.1f ms\n", Baud, wireMs);
    std::printf("documented pauses          %.1f ms (%d x %d ms)\n", pausesMs, requests + 1, LinkDelays::ReplyRead);
    std::printf("total                      %.1f ms = %.4f x (wire + pauses), from the received configuration's OK\n",
                totalMs, totalMs / (wireMs + pausesMs));
    std::printf("program's overhead         %.3f ms per request (total - wire - pauses - line's lateness) / requests\n",
                (overheadMs - centralLateMs) / std::max(1, requests));
    std::printf("simulated line's lateness  %.3f ms per request (not the program's)\n",
                centralLateMs / std::max(1, requests));
    std::printf("overhead with the line's   %.3f ms per request (total - wire - pauses) / requests\n",
                overheadMs / std::max(1, requests));
    std::printf("file syncs                 %d, %.1f ms each on average (%d ms added to each)\n", syncs,
                syncs ? syncMs / syncs : 0.0, SyncDelayMs.load());
    const OwnTimes own = ProgramOwnTimes(timings, [&](qsizetype i) {
        return i < frames.size() && readCommand(i) != readCommand(i - 1);
    });
    PrintOwnTimes("request", own);
    const auto late = std::count_if(own.blockStarts.cbegin(), own.blockStarts.cend(), [](double ms) { return ms > 10; });
    std::printf("block starts past the pause + 10 ms: %lld of %lld\n", qlonglong(late),
                qlonglong(own.blockStarts.size()));
    return 0;
}
