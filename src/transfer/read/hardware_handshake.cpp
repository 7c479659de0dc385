/*
 * Runs the three hardware questions one at a time over the session link. Each ask builds and sends
 * a frame and starts the link's access timer with the reply time-out. A whole reply brings that
 * timer forward to the read pause. The tick then stops it, parses the bytes received for the
 * current question, and either asks the next question or ends. m_question also serves as the
 * running flag: None means idle, so a tick or reply that comes after the end is ignored.
 */
#include "transfer/read/hardware_handshake.h"

#include "link/session_link.h"

HardwareHandshake::HardwareHandshake(SessionLink &link, QObject *parent)
    : QObject(parent)
    , m_link(link)
{
    connect(&m_link, &SessionLink::replyArrived, this, &HardwareHandshake::onReplyArrived);
    connect(&m_link, &SessionLink::accessTick, this, &HardwareHandshake::onTick);
}

void HardwareHandshake::start(Timings timings)
{
    m_timings = timings;
    // The report is cleared so that a failed run never leaves answers from an earlier run in
    // report().
    m_report = HardwareReport();
    ask(Question::Version);
}

void HardwareHandshake::stop()
{
    if (running())
        end(Outcome::Stopped);
}

void HardwareHandshake::linkLost()
{
    if (!running())
        return;
    // Unlike stop(), this emits no finished signal: the handshake just goes idle.
    m_question = Question::None;
    m_link.Timer_acces_distant().stop();
}

void HardwareHandshake::ask(Question question)
{
    m_question = question;
    FrameBuilder &frame = m_link.frame();
    frame.BeginFrame();
    switch (question) {
    case Question::Version:
        frame.AppendFrameText(VersionRequestPayload());
        break;
    case Question::Relays:
        frame.AppendFrameText(RelaysRequestPayload());
        break;
    case Question::Modules:
        frame.AppendFrameText(ModulesRequestPayload());
        break;
    case Question::None:
        // None sends no frame and starts no timer, so running() stays false.
        return;
    }
    frame.EndFrameAndSend(m_link);
    m_link.Timer_acces_distant().start(m_timings.replyTimeoutMs);
}

// The reply is in whole: it is judged after the pause the central expects
// after each reception, not at the end of the question's time-out.
void HardwareHandshake::onReplyArrived()
{
    if (running())
        HastenTimer(m_link.Timer_acces_distant(), m_timings.replyReadMs);
}

void HardwareHandshake::onTick()
{
    if (!running())
        return;
    // The timer is stopped first so that each question is judged by one tick only; ask() starts it
    // again for the next question.
    m_link.Timer_acces_distant().stop();
    const QByteArrayView received = m_link.received();
    const quint8 address = m_link.FrameAddress();
    switch (m_question) {
    case Question::Version:
        if (const std::optional<CentralVersion> version = ParseVersionReply(received, address)) {
            // A 7412 reports the code of the 7411 with its own version.
            const bool model7412 = version->modelCode == 3 && version->version.startsWith("307");
            // For example, code 3 with version "307..." is stored as 8, while code 3 with "306..."
            // stays 3.
            m_report.modelCode = model7412 ? 8 : version->modelCode;
            m_report.version = version->version;
            ask(Question::Relays);
        } else {
            end(Outcome::Failed, QStringLiteral("Erreur demande version."));
        }
        return;
    case Question::Relays:
        if (const std::optional<RelayVector> relays = ParseRelaysReply(received, address)) {
            m_report.relays = *relays;
            ask(Question::Modules);
        } else {
            end(Outcome::Failed, QStringLiteral("Erreur demande Nb relais."));
        }
        return;
    case Question::Modules:
        if (const std::optional<ModuleVector> modules = ParseModulesReply(received, address)) {
            m_report.modules = *modules;
            end(Outcome::Completed);
        } else {
            end(Outcome::Failed, QStringLiteral("Erreur demande Nb modules."));
        }
        return;
    case Question::None:
        return;
    }
}

void HardwareHandshake::end(Outcome outcome, const QString &message)
{
    // The question is cleared and the timer stopped before emitting, so handlers of finished see
    // running() false and may call start() again.
    m_question = Question::None;
    m_link.Timer_acces_distant().stop();
    emit finished(outcome, message);
}
