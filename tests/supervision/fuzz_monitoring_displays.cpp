// libFuzzer entry for the four supervision displays' handling of the
// central's replies (built only with clang; see CMakeLists.txt). The input is
// a run of records: an action byte, a length byte and that many bytes of a
// reply payload. The action byte chooses ticks and the installer's commands
// between the replies. After every step each display must hold only what
// its ranges allow, keep its cycle going, and show what the last reply naming
// a sector, a page or an input's description told, and each output what the
// installer last asked.
// A display that asks the same thing again and again with no answer between
// must say that the central does not answer, and must not once answered.
// Every line goes from a tick, one at most a tick, and follows the line
// before only after a reply or once the reply time-out has passed since it:
// each display's ticks keep a clock of their own, as its timer would. The
// session may end (told to some displays, found by the others at their tick)
// and the displays may be closed: a closing display sends only its waiting
// commands, at that pace, counting down those that remain, and stops after
// the last; with the central silent or the session ended none takes a
// command or shows one on its way. Each run ends with the displays closed.

#include "supervision/input_display.h"
#include "supervision/module_display.h"
#include "supervision/output_display.h"
#include "supervision/sector_display.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

template <class List>
bool Rising(const List &list)
{
    for (qsizetype i = 1; i < list.size(); ++i)
        if (!(list[i - 1] < list[i]))
            return false;
    return true;
}

// The texts built for the form (captions, hints' names) are checked at the
// end of a run only: under the sanitizers they cost most of it.
void Check(const InputDisplay &d, bool texts)
{
    Require(d.PollStep() >= InputDisplay::Identify && d.PollStep() <= InputDisplay::Idle);
    const QList<int> &panels = d.PanelList();
    Require(panels.isEmpty() || (panels.first() == 0 && panels.last() <= 15 && Rising(panels)));
    Require(d.InputList().size() == panels.size() * InputDisplay::InputsPerPanel);
    for (int input : d.InputList())
        Require(input >= 0 && input < InputDisplay::Inputs);
    for (int i = 0; i < InputDisplay::Inputs; ++i) {
        const InputDisplay::Input &input = d.input(i);
        Require(input.stateClass >= 0 && input.stateClass <= InputDisplay::Tamper);
        Require(input.wiring >= 0 && input.wiring <= 4);
        Require(input.label.size() <= 19);
        // The description's four lines; the central's label may hold line breaks of its own.
        Require(input.hint.isEmpty() || input.hint.count('\n') >= 3);
        if (texts) {
            Require(!d.caption(i).isEmpty());
            (void)InputDisplay::StateName(input.stateClass);
        }
    }
}

void Check(const ModuleDisplay &d)
{
    Require(d.PollStep() >= ModuleDisplay::Identify && d.PollStep() <= ModuleDisplay::Pause);
    Require(d.ModuleSubStep() >= 1 && d.ModuleSubStep() <= 5);
    const QList<int> &panels = d.PanelList();
    Require(panels.isEmpty() || (panels.contains(ModuleDisplay::CentralPosition) && panels.first() >= 0
                                 && panels.last() < 35 && Rising(panels)));
}

const QString ClosingText = QStringLiteral("Envoi des commandes en attente : %1.");

// The commands that a closing display tells remain; 0 when it does not close.
int CommandsLeft(const MonitoringPoll &d)
{
    if (!d.closing())
        return 0;
    for (int left = 1; left <= SectorDisplay::Sectors + OutputDisplay::Outputs; ++left)
        if (d.linkText() == ClosingText.arg(left))
            return left;
    return -1;
}

// Where the display stands with its link, and what it then takes.
void CheckLink(const MonitoringPoll &d, bool stopped)
{
    const bool cutOff = d.sessionLost() || d.centralSilent();
    Require(!d.takesCommands() || (!cutOff && !d.closing() && !stopped));
    if (d.sessionLost())
        Require(!d.running() && d.linkText() == QStringLiteral("Connexion perdue."));
    else if (d.closing())
        Require(d.running() && CommandsLeft(d) > 0);
    else if (!stopped && d.centralSilent())
        Require(d.linkText() == QStringLiteral("La centrale ne répond pas."));
    if (stopped)
        Require(!d.running() && !d.closing());
}

void Check(const SectorDisplay &d, bool texts, bool stopped)
{
    CheckLink(d, stopped);
    Require(d.PollStep() >= 1 && d.PollStep() <= SectorDisplay::AllAsked);
    for (int s = 0; s < SectorDisplay::Sectors; ++s) {
        const SectorDisplay::Sector &sector = d.sector(s);
        Require(sector.name.size() <= 16 && sector.alarm.size() <= 16);
        Require(!texts || d.sectorName(s).size() <= 16);
        // No row claims a command on its way to a central that is not heard.
        if (d.sessionLost() || d.centralSilent())
            Require(sector.stage == SectorDisplay::CommandStage::None);
        // Arming for a disarmed sector, the disarming for any other state;
        // nothing before it is reported, while its command is on its way, or
        // while the display takes no command.
        const int command = d.ChooseSectorCommand(s, SectorDisplay::Arming::Partial);
        if (!sector.reported || sector.stage != SectorDisplay::CommandStage::None || !d.takesCommands())
            Require(command == SectorDisplay::NoCommand);
        else
            Require(command == (sector.state == SectorDisplay::Disarmed ? SectorDisplay::ArmPartial : SectorDisplay::Disarm));
    }
}

void Check(const OutputDisplay &d, const std::array<bool, OutputDisplay::Outputs + 1> &asked, bool stopped)
{
    CheckLink(d, stopped);
    QList<int> modules;
    for (const OutputDisplay::Panel &panel : d.PanelList())
        modules << panel.module;
    Require(modules.isEmpty() || (modules.first() == 0 && modules.last() <= 15 && Rising(modules)));
    Require(d.laidOut() == !modules.isEmpty());
    for (int k = 1; k <= OutputDisplay::Outputs; ++k) {
        Require(d.output(k).on == asked[size_t(k)]);
        Require(!d.output(k).queued || (!d.sessionLost() && !d.centralSilent()));
    }
}

quint8 At(const QByteArray &payload, qsizetype i)
{
    return quint8(payload[i]);
}

// A sector state reply read from its layout: the sector it names is shown
// with the state and open points it gives.
void CheckSectorReply(const SectorDisplay &d, const QByteArray &payload)
{
    if (payload.size() < 21 || At(payload, 1) != 0xD4 || At(payload, 2) < 0x10 || At(payload, 2) > 0x17)
        return;
    const SectorDisplay::Sector &sector = d.sector(At(payload, 2) - 0x10);
    Require(sector.reported);
    Require(sector.state == At(payload, 19) - 0x10);
    Require(sector.pointsOpen == (At(payload, 20) == 0x11));
}

// A state page read from its layout: its first input, whatever page was
// asked, shows the state the page's letter gives; inaccessible for a letter
// of no view, or when the page ends before it.
void CheckStatePage(const InputDisplay &d, const QByteArray &payload)
{
    if (payload.size() < 2 || (At(payload, 1) != 0xC8 && At(payload, 1) != 0xC9))
        return;
    const int first = At(payload, 1) == 0xC8 ? 0 : 64;
    const int stateClass = d.input(first).stateClass;
    if (payload.size() < 6) {
        Require(stateClass == InputDisplay::Inaccessible);
        return;
    }
    const bool fault = (At(payload, 5) & 0x0F) != 0;
    switch (payload[2]) {
    case 'e':
        break;
    case 't':
        Require(stateClass == (fault ? InputDisplay::Tamper : InputDisplay::NoFault));
        break;
    case 'a':
        Require(stateClass == (fault ? InputDisplay::Alarm : InputDisplay::NoFault));
        break;
    default:
        Require(stateClass == InputDisplay::Inaccessible);
        break;
    }
}

// A description reply read from its layout, come while a description is
// awaited: the input it names 0-127 shows the sector its byte gives, below
// the offset too, and reads its states by the wiring its byte names.
void CheckDescription(const InputDisplay &d, const QByteArray &payload)
{
    if (payload.size() < 6 || At(payload, 1) != 0xDA || At(payload, 2) < 0x10 || At(payload, 2) >= 0x90)
        return;
    const InputDisplay::Input &input = d.input(At(payload, 2) - 0x10);
    Require(input.hint.contains(QStringLiteral("\nSECTEUR %1\n").arg(At(payload, 3) - 0x10)));
    const int wiring = At(payload, 5) - 0x10;
    Require(input.wiring == (wiring >= 1 && wiring <= 4 ? wiring : 0));
}

bool IsReply(const QByteArray &payload, quint8 type, char subType = 0)
{
    return payload.size() >= 2 && At(payload, 1) == type
        && (subType == 0 || (payload.size() > 2 && payload[2] == subType));
}

enum class Display { Inputs, Modules, Sectors, Outputs };

// Whether a reply answers the polling request `body` a display sent, read
// from the reply layouts: what each display takes for the answer to each of
// its requests, whatever input, page, sector or kind the reply names.
bool Answers(Display display, const QByteArray &body, const QByteArray &payload)
{
    if (body == "18150000000")
        return IsReply(payload, 0xD0) && payload.size() >= 9 && At(payload, 2) >= 0x10;
    if (body == "18153101001")
        return IsReply(payload, 0xCC, 'p');
    if (body.startsWith("18161000"))
        return IsReply(payload, 0xDA);
    if (body.startsWith("18160"))
        return IsReply(payload, 0xC8) || IsReply(payload, 0xC9);
    if (body.startsWith("1814070"))
        return IsReply(payload, 0xD4);
    if (display == Display::Outputs)
        return IsReply(payload, 0xCD, 'a');
    // The five module state requests: any state reply, by its own kind.
    return IsReply(payload, 0xCC, 't') || IsReply(payload, 0xCD, 't') || IsReply(payload, 0xCD, 'a')
        || IsReply(payload, 0xCD, 's') || IsReply(payload, 0xCD, 'b');
}

bool IsCommand(const QByteArray &body)
{
    static const QByteArrayList commands{"181402", "183402", "183456", "183408", "18152000", "18352000"};
    return std::any_of(commands.begin(), commands.end(), [&](const QByteArray &c) { return body.startsWith(c); });
}

bool IsPollingRequest(const QByteArray &body)
{
    // Test lines and commands draw no reply.
    return body != "18160201001" && !IsCommand(body);
}

// The line's pace: every line goes from a display's tick, at most one a tick,
// and none once the session has ended; a closing display sends only commands,
// one fewer left at each. A line follows the one before only once a reply has
// come since, or the reply time-out has passed: a tick comes when the
// display's timer would fire, its clock moved on by the timer's interval.
struct Pace {
    struct Clock {
        qint64 now = 0;
        qint64 lineAt = -1; // when its last line went, -1 once a reply has come since
    };
    bool loggedIn = true;
    const MonitoringPoll *ticking = nullptr; // the display whose tick runs
    int sentThisTick = 0;
    std::array<Clock, 4> clocks{};

    qint64 unansweredFor(size_t display) const
    {
        const Clock &c = clocks[display];
        return c.lineAt < 0 ? -1 : c.now - c.lineAt;
    }
    void onSend(size_t index, const MonitoringPoll *display, const QByteArray &body)
    {
        Require(loggedIn && ticking == display && ++sentThisTick == 1);
        Require(!display->closing() || IsCommand(body));
        Clock &c = clocks[index];
        Require(c.lineAt < 0 || c.now - c.lineAt >= MonitoringPollDelays{}.replyTimeout);
        c.lineAt = c.now;
    }
    void onReply(size_t index) { clocks[index].lineAt = -1; }
    void tick(size_t index, MonitoringPoll *display)
    {
        if (display->running())
            clocks[index].now += display->Timer_Demande.interval();
        const int left = CommandsLeft(*display);
        ticking = display;
        sentThisTick = 0;
        display->Timer_DemandeTimer();
        ticking = nullptr;
        if (left > 0 && !display->sessionLost())
            Require(sentThisTick == 0 ? CommandsLeft(*display) == left
                                      : (left == 1 ? !display->closing() : CommandsLeft(*display) == left - 1));
    }
};

// The polling requests of one display, and their answers.
struct RequestRun {
    MonitoringPoll *display = nullptr;
    Display kind = Display::Inputs;
    QByteArray body;       // the last polling request sent
    int sent = 0;          // how many times in a row, with no answer between
    bool awaiting = false; // no reply has answered its last sending yet

    void restart()
    {
        body.clear();
        sent = 0;
        awaiting = false;
    }

    void onSend(const QByteArray &line)
    {
        if (!IsPollingRequest(line)) {
            awaiting = false;
            return;
        }
        sent = line == body && sent > 0 ? sent + 1 : 1;
        body = line;
        awaiting = true;
        // The tick counts the time-out before it sends again: from the
        // fourth sending in a row the display says so.
        if (sent > MonitoringPoll::MaxUnanswered)
            Require(display->centralSilent());
    }

    void onReply(const QByteArray &payload)
    {
        if (!awaiting || !Answers(kind, body, payload))
            return;
        awaiting = false;
        sent = 0;
        Require(!display->centralSilent());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    // The displays' timers need an application object.
    static int argc = 1;
    static char name[] = "fuzz_monitoring_displays";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    std::array<RequestRun, 4> runs{};
    Pace pace;
    std::array<bool, OutputDisplay::Outputs + 1> asked{}; // by output position: on last asked
    std::array<bool, OutputDisplay::Outputs + 1> sent{};  // ... and last sent
    const auto channel = [&runs, &pace, &sent](size_t display) {
        return MonitoringChannel{[&runs, &pace, &sent, display](const QByteArray &body) {
                                     pace.onSend(display, runs[display].display, body);
                                     runs[display].onSend(body);
                                     if (body.startsWith("18152000") || body.startsWith("18352000"))
                                         sent[size_t(body.mid(8).toInt())] = body.startsWith("181");
                                 },
                                 [&pace] { return pace.loggedIn; },
                                 [&pace, display] { return pace.unansweredFor(display); }};
    };
    InputDisplay inputs(channel(0));
    ModuleDisplay modules(channel(1));
    SectorDisplay sectors(channel(2));
    OutputDisplay outputs(channel(3));
    const std::array<MonitoringPoll *, 4> displays{&inputs, &modules, &sectors, &outputs};
    std::array<bool, 4> stopped{};
    for (size_t d = 0; d < displays.size(); ++d) {
        runs[d].display = displays[d];
        runs[d].kind = Display(d);
        QObject::connect(displays[d], &MonitoringPoll::stopped, [&stopped, d] { stopped[d] = true; });
        displays[d]->start();
    }
    // Outputs whose commands never went show again what was last sent.
    QObject::connect(&outputs, &MonitoringPoll::commandsNotSent, [&asked, &sent] { asked = sent; });
    const auto check = [&](bool texts) {
        Check(inputs, texts);
        CheckLink(inputs, stopped[0]);
        Check(modules);
        CheckLink(modules, stopped[1]);
        Check(sectors, texts, stopped[2]);
        Check(outputs, asked, stopped[3]);
    };

    size_t at = 0;
    while (at + 2 <= size) {
        const quint8 action = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        // The session cuts a line at its first NUL.
        QByteArray payload(reinterpret_cast<const char *>(data) + at + 2, qsizetype(length));
        if (const qsizetype nul = payload.indexOf('\0'); nul >= 0)
            payload.truncate(nul);
        at += 2 + length;

        for (int tick = 0; tick < (action & 0x03); ++tick)
            for (size_t d = 0; d < displays.size(); ++d)
                pace.tick(d, displays[d]);
        const bool rare = ((action >> 2) & 0x07) == 0x07;
        switch (action >> 5) {
        case 1:
            inputs.setView(InputDisplay::View((action >> 2) % 3));
            runs[0].restart();
            break;
        case 2:
            inputs.requestRefresh();
            break;
        case 3: {
            const int sector = (action >> 2) & 0x07;
            sectors.queueCommand(sector, sectors.ChooseSectorCommand(sector, SectorDisplay::Arming::Total));
            break;
        }
        case 4: {
            const int position = 1 + (action >> 2) % OutputDisplay::Outputs;
            if (outputs.mayCommand(position))
                asked[size_t(position)] = action & 0x04;
            outputs.queueCommand(position, action & 0x04);
            break;
        }
        case 5:
            modules.SpeedButton_RafraichirClick();
            sectors.SpeedButton_RafraichirClick();
            runs[1].restart();
            runs[2].restart();
            break;
        case 6:
            // The session ends: two displays are told, the others find it at their tick.
            if (rare) {
                pace.loggedIn = false;
                inputs.OnSessionEnded();
                sectors.OnSessionEnded();
            }
            break;
        case 7:
            if (rare)
                for (MonitoringPoll *display : displays)
                    display->stop();
            break;
        default:
            break;
        }
        const bool describing = runs[0].awaiting && runs[0].body.startsWith("18161000");
        for (size_t d = 0; d < displays.size(); ++d) {
            // A display that has stopped or closes takes no reply.
            const bool takesReplies = !displays[d]->sessionLost() && !displays[d]->closing() && !stopped[d];
            displays[d]->OnReply(payload);
            pace.onReply(d);
            if (takesReplies)
                runs[d].onReply(payload);
        }
        // Only the session's end or the close stops a display.
        for (size_t d = 0; d < displays.size(); ++d)
            Require(displays[d]->running() || displays[d]->sessionLost() || stopped[d]);
        check(false);
        // A display that goes on takes every reply.
        if (!sectors.sessionLost() && !sectors.closing() && !stopped[2])
            CheckSectorReply(sectors, payload);
        if (!inputs.sessionLost() && !stopped[0]) {
            CheckStatePage(inputs, payload);
            if (describing)
                CheckDescription(inputs, payload);
        }
    }
    // The displays closed: each sends what still waits, at the lines' pace
    // (a tick may first wait out the time-out of the line before), then stops.
    for (MonitoringPoll *display : displays)
        display->stop();
    const auto allStopped = [&stopped] { return std::all_of(stopped.begin(), stopped.end(), [](bool s) { return s; }); };
    for (int tick = 0; tick < 2 * (SectorDisplay::Sectors + OutputDisplay::Outputs) && !allStopped(); ++tick) {
        for (size_t d = 0; d < displays.size(); ++d)
            pace.tick(d, displays[d]);
        check(false);
    }
    Require(allStopped());
    for (MonitoringPoll *display : displays)
        Require(!display->running());
    check(true);
    return 0;
}
