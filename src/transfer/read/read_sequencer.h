#pragma once

// Reads the chosen blocks of a plan from a central over a session link
// once the hardware handshake has given the go-ahead: one request in
// flight at a time, in step order; the next request goes at the link's
// tick after the reply (the link's pause after each reception). A reply is
// judged as soon as it is whole, and counts only when it answers the
// request in flight (read command and record asked) or holds no item at all
// (the central lacks the record, whose row stays as it was); a request
// without its reply is sent again with the same bytes, and the third send
// without one ends the read in failure.
//
// A block's replies are decoded into a copy of its tables, which is
// written to the site in one change once every request of the block has
// been answered: a failure, a Stop or a lost link leaves the block being
// read as it was, and the blocks read before it written whole. The change
// is saved on a thread of its own while the read goes on (the next blocks
// are read from the tables as changed), so that neither the next request
// nor the window waits for the disk; the read ends, and says so, once
// every block read is saved.

#include "transfer/read/read_plan.h"
#include "transfer/send/block_payload.h"

#include "platform/dbase/save_queue.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>

class SessionLink;

enum class ReadOutcome {
    Completed,   // every chosen block read and written (blocks without a row skipped)
    Failed,      // a request went MaxSends times without its reply
    OpenFailed,  // a block's tables could not be read
    WriteFailed, // a block's tables could not be written (`block` names it)
    Stopped,     // the user stopped the read
    LinkLost,    // the connection or the modem session ended under it
};

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::Completed;
    QString block;       // list name of the block being read when the read ended; empty after a complete read
    QStringList unread;  // chosen blocks left as they were by a read that ended early, in step order
    QString record;      // Failed: the record whose request went unanswered ("SECTEUR 2"); may be empty
    QString reason;      // OpenFailed, WriteFailed: the message; Failed: why the last reply was refused, if one was
    QStringList written; // blocks written to the site, in step order
    QStringList skipped; // chosen blocks without a row to read
    // Chosen blocks of equipment the site has not fitted (no keypad, no
    // reader): passed over without a word, as the site has nothing of them.
    QStringList notFitted;
    // Blocks written whose central lacked records (answered without items,
    // the rows left as they were): "Secteurs (2 sur 4)".
    QStringList lacking;
    // The texts of the blocks written cut to their column, each with its block
    // and its field as the editor names it: "Réseaux LAN/WAN, page Portail
    // quilor, Service adresses IP dynamiques, Nom d'hôte ou de site".
    QStringList cut;
    // The values of the blocks written that lie outside the program's tables
    // or ranges, in step order, each with its block.
    QList<ReadValue> values;
    // What a send of the blocks written would refuse: a value stored as
    // read that cannot go back.
    QList<SendRefusal> refusedForSend;
};

// The text the reading form shows at the end of a read. Only a complete
// read says "Fin de transmission"; a failure starts with the step's error
// ("Erreur transfert Secteurs", the open failure's message) and says
// whether the central did not answer or its reply was refused, and why.
// Every ending names the blocks already written, those skipped and those
// left unread, the records the central did not hold, the texts cut, the
// values outside their tables and the values read that a send would refuse.
QString ReadEndText(const ReadResult &result);

class ReadSequencer : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxSends = 3;

    // `replyTimeoutMs`: how long a reply is waited for after a send.
    ReadSequencer(SessionLink &link, int replyTimeoutMs, QObject *parent = nullptr);

    // The go-ahead has been given: the first block is prepared at once, in
    // the pause before the link's next transfer tick, which this starts.
    void start(ReadPlan plan);
    // The user's Stop: nothing more is sent, and nothing more is written
    // than the blocks already read.
    void stop();
    // The link failed or the modem session ended; the link is idle already.
    void linkLost();
    // Waits for the blocks read to be saved, so that the read ends now (the
    // form closing).
    void waitForWrites();

    // From start() until finished: reading, or saving the blocks read.
    bool running() const { return m_running || m_ending; }
    const ReadResult &result() const { return m_result; }

signals:
    // A block's first request has gone: the form shows the block.
    void stepStarted(const ReadStep &step, int gaugeMaximum);
    void progressed(int position);
    // The read has ended and waits for the blocks read to be saved: `block`
    // is being saved, and `left` blocks (it included) are still to be.
    void saving(const QString &block, int left);
    void finished(const ReadResult &result);

private:
    enum class RequestState { None, InFlight, Answered };

    void onReplyArrived();
    void onTick();
    void writeBlock();
    void onBlockSaved();
    void onSaveFailed(std::exception_ptr error);
    void advance();
    void prepareNextBlock();
    bool startNextBlock();
    void sendCurrentRequest();
    void waitOn();
    void end(ReadOutcome outcome, const QString &reason = {});
    void findValuesRefusedForSend();
    void stopReading(ReadOutcome outcome);
    void finishOnceSaved();

    SessionLink &m_link;
    int m_replyTimeoutMs;
    std::optional<ReadPlan> m_plan;
    bool m_running = false;
    bool m_ending = false;  // the read has ended; the blocks read are being saved
    int m_step = -1;        // index in the plan's steps
    bool m_inBlock = false; // m_block holds the block being read, not yet written
    ReadBlock m_block;
    // The next block that has requests, prepared in the pause before its
    // first request goes (its tables read, its requests built): the blocks
    // passed over for want of a row, and the failure to read its tables.
    struct PreparedBlock {
        int step = 0;
        ReadBlock block;
        QStringList skipped;
        QStringList notFitted;
        std::optional<QString> openFailure;
    };
    std::optional<PreparedBlock> m_next;
    int m_request = 0;
    QByteArray m_wire; // the request as sent, for identical resends
    RequestState m_state = RequestState::None;
    QElapsedTimer m_sinceSend;
    QString m_lastRefusal;
    QSet<QString> m_lacking; // records of the block the central answered without items
    ReadResult m_result;
    // The blocks read and queued for saving, in order: what the end box
    // says of each once it is saved.
    struct BlockSave {
        QString name;
        QString lacking;
        QStringList cut;
        QList<ReadValue> values;
    };
    QList<BlockSave> m_saving;
    std::unique_ptr<dbase::SaveQueue> m_saves;
};
