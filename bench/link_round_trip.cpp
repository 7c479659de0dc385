// Round trip of one frame and its acknowledgement, over loopback TCP and
// over a pseudo-terminal. The simulated central runs in a thread of its own;
// the "raw" cases talk to it with a bare socket or port, so the difference
// between a link case and its raw case is the program's own cost per frame.
#include "link/com_rs232.h"
#include "link/lan_encryption.h"
#include "link/link_environment.h"
#include "link/link_frame.h"
#include "link/link_globals.h"
#include "link/session_link.h"
#include "sim/central_thread.h"
#include "sim/simulated_central.h"
#include "support/fake_link_environment.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

namespace {

// A sector record as the sending form would frame it.
const QByteArray Frame = SimulatedCentral::frame(0x05, LocalFrameAddress, QByteArray::fromHex("0A1611413130"));

// Runs the event loop, blocking until events arrive, and checks done after each batch; it has no
// time limit and returns only once done() is true.
void waitFor(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The TCP baseline: a bare socket with blocking waits and no event loop, so the time is the
// central's answer and the transport alone.
void RawTcp(benchmark::State &state)
{
    CentralThread central([](SimulatedCentral &c) { c.listenTcp(); });
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, central.central().tcpPort());
    if (!socket.waitForConnected(5000))
        return state.SkipWithError("no connection");
    for (auto _ : state) {
        socket.write(Frame);
        QByteArray reply;
        // Collects the reply until its last byte is 0x04; a 5 s wait with nothing read also ends
        // the loop.
        while (!reply.endsWith('\x04') && socket.waitForReadyRead(5000))
            reply += socket.readAll();
    }
}

// The same baseline over the pseudo-terminal, opened at the central's baud rate.
void RawPty(benchmark::State &state)
{
    CentralThread central([](SimulatedCentral &c) { c.listenPty(); });
    QSerialPort port;
    if (!OpenSerialPort(port, central.central().devicePath(), Com_rs232::CentraleBaudRate))
        return state.SkipWithError("no port");
    for (auto _ : state) {
        port.write(Frame);
        QByteArray reply;
        while (!reply.endsWith('\x04') && port.waitForReadyRead(5000))
            reply += port.readAll();
    }
}

void SessionLinkTcp(benchmark::State &state)
{
    // range(0) is 0 or 1, from the Arg(0) and Arg(1) registrations below.
    const bool enciphered = state.range(0) != 0;
    // The central's key, bench, is the one given as cleEncryp below, so both ends encipher alike.
    CentralThread central([enciphered](SimulatedCentral &c) {
        c.listenTcp();
        if (enciphered)
            c.setEncryption("bench", LanEncryption::CentraleVector());
    });
    FakeLinkEnvironment environment;
    environment.com = QStringLiteral("LAN");
    LanSettings lan;
    lan.connexion = QStringLiteral("L");
    lan.ipLocal = QStringLiteral("127.0.0.1");
    lan.portExt = QString::number(central.central().tcpPort());
    // An empty valEncryp leaves the link plain, while O enciphers it.
    lan.valEncryp = enciphered ? QStringLiteral("O") : QString();
    lan.cleEncryp = QStringLiteral("bench");
    environment.lan = lan;
    SessionLink link(environment, SessionProfiles::Sending());
    link.AttachSerialReader();
    if (!link.Connect({"307/xxx", 3, "123456"}))
        return state.SkipWithError("no link");
    // The access exchange is awaited before the loop, so only the frame round trips are timed.
    waitFor([&] { return link.AccessAccepted(); });
    for (auto _ : state) {
        link.SendFrame(Frame);
        // Each round turns the event loop until the link has something in received().
        waitFor([&] { return !link.received().isEmpty(); });
    }
}

void SessionLinkPty(benchmark::State &state)
{
    CentralThread central([](SimulatedCentral &c) { c.listenPty(); });
    FakeLinkEnvironment environment;
    // com names the pseudo-terminal's device instead of LAN, so the link goes over the serial
    // path.
    environment.com = central.central().devicePath();
    SessionLink link(environment, SessionProfiles::Sending());
    link.AttachSerialReader();
    if (!link.Connect({"307/xxx", 3, "123456"}))
        return state.SkipWithError("no port");
    waitFor([&] { return link.AccessAccepted(); });
    for (auto _ : state) {
        link.SendFrame(Frame);
        waitFor([&] { return !link.received().isEmpty(); });
    }
}

} // namespace

// Each raw case is registered beside its link case; real time is used because the wait on the
// central's thread does not show in this thread's CPU time.
BENCHMARK(RawTcp)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SessionLinkTcp)->Arg(0)->Arg(1)->ArgName("enciphered")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RawPty)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SessionLinkPty)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The application object exists before any benchmark runs, for the sockets, serial ports and
    // processEvents calls the benchmarks use.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
