#include "transfer/read/read_sequencer.h"

#include "link/session_link.h"
#include "platform/dbase/windows1252.h"
#include "site/site_bd.h"
#include "transfer/read/read_reply.h"
#include "transfer/send/config_frame.h"
#include "transfer/send/field_names.h"
#include "transfer/send/refused_values.h"
#include "transfer/send/send_plan.h"

namespace {

// "Title : A, B, C." after a blank line; a list that ends with a name
// ending with a full stop ("Lecteur Prox.") takes no second one.
QString Paragraph(const QString &title, const QStringList &names, const QString &separator = QStringLiteral(", "))
{
    return QStringLiteral("\n\n") + title + QStringLiteral(" : ") + WithFullStop(names.join(separator));
}

// Bytes as the installer can read them: "0x0E".
QString BytesText(const QByteArray &bytes)
{
    QStringList shown;
    for (const char byte : bytes)
        shown << QStringLiteral("0x") + QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
    return shown.join(QLatin1Char(' '));
}

// Lines under their heading after a blank line, at most eight of them,
// the rest counted; nothing for no lines.
QString NamedValues(const QString &title, const QStringList &lines)
{
    return lines.isEmpty() ? QString() : QStringLiteral("\n\n") + ValueList(title, lines);
}

// The values of one kind under their heading, one a line, in step order:
// the block, the field as its editor names it, and what `detail` says.
QString ValueParagraph(const QString &title, const QList<ReadValue> &values, ReadValue::Kind kind,
                       const std::function<QString(const ReadValue &)> &detail)
{
    QStringList lines;
    for (const ReadValue &value : values) {
        if (value.kind == kind)
            lines << value.block + QStringLiteral(", ") + EditorFieldName(value.file, value.column, value.record) +
                         QStringLiteral(" : ") + detail(value);
    }
    return NamedValues(title, lines);
}

} // namespace

QString ReadEndText(const ReadResult &result)
{
    QString text;
    switch (result.outcome) {
    case ReadOutcome::Completed:
        text = QStringLiteral("Fin de transmission");
        break;
    case ReadOutcome::Failed:
        text = QStringLiteral("Erreur transfert ") + result.block;
        if (!result.reason.isEmpty()) {
            // The central answered: its reply is refused, and the reason says why.
            text += QStringLiteral("\n\n") +
                    WithFullStop(QStringLiteral("Réponse de la centrale refusée") +
                                 (result.record.isEmpty() ? QString() : QStringLiteral(" : ") + result.record)) +
                    QStringLiteral("\n") + WithFullStop(result.reason);
        } else if (!result.record.isEmpty()) {
            text += QStringLiteral("\n\nSans réponse : ") + WithFullStop(result.record);
        }
        break;
    case ReadOutcome::OpenFailed:
    case ReadOutcome::WriteFailed:
        text = result.reason;
        break;
    case ReadOutcome::Stopped:
        text = QStringLiteral("Transmission arrêtée.");
        break;
    case ReadOutcome::LinkLost:
        text = QStringLiteral("Liaison perdue pendant la lecture.");
        break;
    }
    if (result.outcome != ReadOutcome::Completed) {
        if (!result.unread.isEmpty())
            text += Paragraph(QStringLiteral("Non lu, laissé tel quel"), result.unread);
        text += Paragraph(QStringLiteral("Lus et enregistrés"),
                          result.written.isEmpty() ? QStringList{QStringLiteral("aucun")} : result.written);
    }
    if (!result.skipped.isEmpty())
        text += Paragraph(QStringLiteral("Non lu, aucun enregistrement"), result.skipped);
    if (!result.lacking.isEmpty())
        text += Paragraph(QStringLiteral("Enregistrements absents de la centrale, laissés tels quels"), result.lacking);
    text += NamedValues(QStringLiteral("Textes coupés à la largeur de leur colonne"), result.cut);
    using Kind = ReadValue::Kind;
    const auto received = [](const ReadValue &value) {
        return QStringLiteral("reçu ") +
               (value.receivedAsText
                    ? QStringLiteral("« %1 »").arg(dbase::ShownText(dbase::fromWindows1252(value.received)))
                    : BytesText(value.received));
    };
    text += ValueParagraph(QStringLiteral("Valeurs hors des tables du programme, gardées telles quelles"),
                           result.values, Kind::Kept, [](const ReadValue &value) {
                               return QStringLiteral("« %1 »").arg(dbase::ShownText(value.stored));
                           });
    // A value the send refuses is named once, with the values refused at the
    // send, when the check after the read names it: the same field, named
    // alike (the one record of a one-row table has its name in a read, none
    // in a send).
    const auto refusedAtSend = [&result](const ReadValue &value) {
        const QString name = value.block + QStringLiteral(", ") + EditorFieldName(value.file, value.column, value.record);
        return value.sentBack.isEmpty() &&
               std::any_of(result.refusedForSend.cbegin(), result.refusedForSend.cend(), [&](const SendRefusal &r) {
                   return r.file == value.file && r.field == value.column && r.fieldName() == name;
               });
    };
    QList<ReadValue> values = result.values;
    values.removeIf(refusedAtSend);
    text += ValueParagraph(QStringLiteral("Valeurs gardées mais renvoyées autrement à la centrale"), values,
                           Kind::Changed, [&received](const ReadValue &value) {
                               return received(value) + QStringLiteral(", renvoyé ") +
                                      (value.sentBack.isEmpty() ? QStringLiteral("refusé")
                                                                : BytesText(value.sentBack));
                           });
    text += ValueParagraph(QStringLiteral("Valeurs que leur colonne ne peut pas garder, laissées telles quelles"),
                           result.values, Kind::NotKept, received);
    text += ValueParagraph(QStringLiteral("Valeurs refusées, laissées telles quelles"), result.values, Kind::Refused,
                           received);
    if (!result.refusedForSend.isEmpty())
        text += QStringLiteral("\n\n") + RefusedValuesText(result.refusedForSend);
    return WithQuotesKeptWhole(text);
}

ReadSequencer::ReadSequencer(SessionLink &link, int replyTimeoutMs, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_replyTimeoutMs(replyTimeoutMs)
{
    connect(&m_link, &SessionLink::replyArrived, this, &ReadSequencer::onReplyArrived);
    connect(&m_link, &SessionLink::transferTick, this, &ReadSequencer::onTick);
}

void ReadSequencer::start(ReadPlan plan)
{
    m_plan.emplace(std::move(plan));
    m_running = true;
    m_step = -1;
    m_inBlock = false;
    m_block = {};
    m_state = RequestState::None;
    m_lastRefusal.clear();
    m_lacking.clear();
    m_result = {};
    m_saving.clear();
    m_ending = false;
    m_saves = std::make_unique<dbase::SaveQueue>();
    connect(m_saves.get(), &dbase::SaveQueue::saved, this, &ReadSequencer::onBlockSaved);
    connect(m_saves.get(), &dbase::SaveQueue::failed, this, &ReadSequencer::onSaveFailed);
    m_link.resetSendCount();
    prepareNextBlock();
    // The reception of the last handshake reply set the pause before the
    // first request.
    m_link.Timer_txd().start();
}

void ReadSequencer::stop()
{
    if (m_running)
        end(ReadOutcome::Stopped);
}

void ReadSequencer::linkLost()
{
    if (m_running)
        end(ReadOutcome::LinkLost);
}

void ReadSequencer::waitForWrites()
{
    if (m_saves)
        m_saves->waitForAll();
}

// Judged as soon as a whole reply is in, before anything later can take
// its place in the receive buffer.
void ReadSequencer::onReplyArrived()
{
    if (!m_running || m_state != RequestState::InFlight)
        return;
    const ReadRequest &request = m_block.requests[m_request];
    const JudgedReply judged =
        JudgeReply(m_link.received(), m_link.FrameAddress(), *m_block.block->readCommand, request.payload,
                   request.letters);
    switch (judged.verdict) {
    case ReplyVerdict::Garbled:
        // The central's answer came damaged: the request goes again at the
        // tick the reception brought forward.
        return;
    case ReplyVerdict::Unrelated:
        // An answer to something else; this request's may still come.
        waitOn();
        return;
    case ReplyVerdict::Answer:
        break;
    }
    ReadTables tables = m_block.tables;
    if (const std::optional<ReplyRefusal> refusal = request.decode(judged.items, tables)) {
        m_lastRefusal = refusal->reason;
        return; // malformed: sent again, as a damaged reply
    }
    m_block.tables = std::move(tables);
    m_lastRefusal.clear();
    if (judged.items.isEmpty())
        m_lacking.insert(request.record);
    m_state = RequestState::Answered;
    m_link.resetSendCount();
    emit progressed(request.progress);
    // The block's last record: the block is written, and the next one
    // prepared, in the pause that follows the reply, not after it, so that
    // the reading of the next tables does not hold up the next request; the
    // files are committed to disk meanwhile on the save queue's thread.
    if (m_running && m_request + 1 == m_block.requests.size()) {
        writeBlock();
        if (m_running)
            prepareNextBlock();
    }
}

void ReadSequencer::writeBlock()
{
    dbase::SaveQueue::Group tables;
    try {
        tables = m_plan->writtenTables(m_block);
    } catch (const UserError &error) {
        end(ReadOutcome::WriteFailed, error.message());
        return;
    }
    BlockSave save{m_block.block->listName, {}, {}, {}};
    if (!m_lacking.isEmpty()) {
        QSet<QString> records;
        for (const ReadRequest &request : m_block.requests)
            records.insert(request.record);
        save.lacking = QStringLiteral("%1 (%2 sur %3)").arg(save.name).arg(m_lacking.size()).arg(records.size());
    }
    for (const ReadTable &table : std::as_const(m_block.tables)) {
        for (const QString &field : table.cut)
            save.cut << save.name + QStringLiteral(", ") + field;
        for (ReadValue value : table.values) {
            value.block = save.name;
            save.values << value;
        }
    }
    m_saving << save;
    m_saves->save(std::move(tables));
    m_lacking.clear();
    m_inBlock = false;
    m_block = {};
}

void ReadSequencer::onBlockSaved()
{
    const BlockSave save = m_saving.takeFirst();
    m_result.written << save.name;
    if (!save.lacking.isEmpty())
        m_result.lacking << save.lacking;
    m_result.cut << save.cut;
    m_result.values << save.values;
    finishOnceSaved();
}

// The block is as it was, and the blocks read after it are not saved: the
// read ends on the failure, naming the block.
void ReadSequencer::onSaveFailed(std::exception_ptr error)
{
    const QString block = m_saving.first().name;
    QString reason;
    try {
        std::rethrow_exception(error);
    } catch (const UserError &failure) {
        reason = failure.message();
    } catch (...) {
        // Out of memory, or a fault of this program: the read still ends,
        // naming the block.
        reason = QStringLiteral("%1 : erreur inattendue à l'enregistrement.").arg(block);
    }
    m_saving.clear();
    if (m_running)
        stopReading(ReadOutcome::WriteFailed);
    m_result.outcome = ReadOutcome::WriteFailed;
    m_result.reason = reason;
    m_result.block = block;
    m_result.record.clear();
    finishOnceSaved();
}

// The tick the reception brought forward goes back to the end of the reply
// time-out of the request in flight.
void ReadSequencer::waitOn()
{
    RearmTimer(m_link.Timer_txd(), int(std::max<qint64>(1, m_replyTimeoutMs - m_sinceSend.elapsed())));
}

void ReadSequencer::onTick()
{
    if (!m_running)
        return;
    if (m_state == RequestState::InFlight) {
        if (m_link.SendCount() >= MaxSends)
            end(ReadOutcome::Failed, m_lastRefusal);
        else
            sendCurrentRequest();
        return;
    }
    advance();
}

void ReadSequencer::advance()
{
    if (m_inBlock) {
        ++m_request;
        sendCurrentRequest();
        return;
    }
    if (!startNextBlock())
        return;
    sendCurrentRequest();
    // The block is shown once its first request is on its way, so that the
    // form's drawing (the gauge repaints at once) never holds the request up.
    if (m_running)
        emit stepStarted(*m_plan->steps()[m_step], m_block.gaugeMaximum);
}

// Prepares the next chosen block that has requests, naming those without.
void ReadSequencer::prepareNextBlock()
{
    const QList<const ReadStep *> &steps = m_plan->steps();
    PreparedBlock next{m_step, {}, {}, {}, {}};
    while (++next.step < steps.size()) {
        const ReadStep &step = *steps[next.step];
        try {
            next.block = m_plan->prepare(step);
        } catch (const UserError &error) {
            next.block = {step.block, 0, {}, {}};
            next.openFailure = error.message();
            break;
        }
        if (!next.block.requests.isEmpty())
            break;
        // A block without a table to read is one of equipment the site has not.
        (next.block.tables.isEmpty() ? next.notFitted : next.skipped) << step.block->listName;
        next.block = {};
    }
    m_next = std::move(next);
}

// Takes up the block prepared in the pause; false when the read has ended.
bool ReadSequencer::startNextBlock()
{
    PreparedBlock next = std::move(*m_next);
    m_next.reset();
    m_step = next.step;
    m_block = std::move(next.block);
    m_result.skipped << next.skipped;
    m_result.notFitted << next.notFitted;
    if (next.openFailure) {
        end(ReadOutcome::OpenFailed, *next.openFailure);
        return false;
    }
    if (m_step >= m_plan->steps().size()) {
        end(ReadOutcome::Completed);
        return false;
    }
    m_inBlock = true;
    m_request = 0;
    return true;
}

void ReadSequencer::sendCurrentRequest()
{
    if (m_state == RequestState::InFlight) {
        m_link.SendFrame(m_wire);
    } else {
        FrameBuilder &builder = m_link.frame();
        SendConfigFrame(builder, m_link, m_block.requests[m_request].payload);
        m_wire = builder.Frame().toByteArray();
    }
    m_state = RequestState::InFlight;
    m_sinceSend.start();
}

// The blocks written are checked as the sending form would send them, once
// the last reply is in: a value that a central holds and no send can carry
// back is named now, not at the next send.
void ReadSequencer::findValuesRefusedForSend()
{
    if (m_result.written.isEmpty())
        return;
    const ReadingSite &site = m_plan->site();
    TSite_Bd bd;
    try {
        m_result.refusedForSend =
            FindRefusedValues(bd, m_plan->siteDir(), {site.modelCode, site.version}, site.lists, m_result.written);
    } catch (const SendPlanError &) {
        // A table that cannot be opened now is the next send's own message.
    }
}

void ReadSequencer::end(ReadOutcome outcome, const QString &reason)
{
    m_result.outcome = outcome;
    m_result.reason = reason;
    if (outcome != ReadOutcome::Completed && m_block.block) {
        m_result.block = m_block.block->listName;
        if (outcome == ReadOutcome::Failed && m_request < m_block.requests.size())
            m_result.record = m_block.requests[m_request].record;
    }
    stopReading(outcome);
    finishOnceSaved();
}

void ReadSequencer::stopReading(ReadOutcome outcome)
{
    m_running = false;
    m_ending = true;
    m_inBlock = false;
    m_state = RequestState::None;
    m_link.Timer_txd().stop();
    if (outcome != ReadOutcome::LinkLost)
        m_link.Disconnect();
}

// The read ends once the blocks read are on disk: only then may the end box
// say what was written.
void ReadSequencer::finishOnceSaved()
{
    if (!m_ending)
        return;
    if (!m_saving.isEmpty()) {
        emit saving(m_saving.first().name, int(m_saving.size()));
        return;
    }
    m_ending = false;
    if (m_result.outcome != ReadOutcome::Completed) {
        if (m_next) {
            m_result.skipped << m_next->skipped;
            m_result.notFitted << m_next->notFitted;
        }
        for (const ReadStep *step : m_plan->steps()) {
            const QString &name = step->block->listName;
            if (!m_result.written.contains(name) && !m_result.skipped.contains(name) &&
                !m_result.notFitted.contains(name))
                m_result.unread << name;
        }
    }
    findValuesRefusedForSend();
    emit finished(m_result);
}
