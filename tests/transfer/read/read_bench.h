#pragma once

// A fixture site, the simulated central holding that site's configuration
// on the chosen carrier, and the reading form's link and sequencer between
// them.

#include "link/link_delays.h"
#include "link/link_globals.h"
#include "link/session_link.h"
#include "platform/dbase/dbffile.h"
#include "platform/dbase/query.h"
#include "site/central_models.h"
#include "site/site_bd.h"
#include "support/central_on_carrier.h"
#include "support/fixture_data_root.h"
#include "support/largest_site.h"
#include "transfer/read/read_sequencer.h"
#include "transfer/send/send_plan.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>

namespace read_bench {

constexpr int Patience = 600000; // a whole large site read a third as fast as on an idle machine, under sanitizers
// For the tests of late and missing replies, short enough to wait out; the
// other reads await the central's replies as long as the program does, as on
// a busy machine a short wait would ask again.
constexpr int ShortReplyTimeout = 300;
constexpr int Pause = 2;

// Every row of a table as stored (deleted rows left out): column -> text.
inline QList<QMap<QString, QString>> Cells(const QString &folder, const QString &file)
{
    QString path;
    const dbase::DbfFile table = dbase::DbfFile::loadFromFolder(folder, file, path);
    QList<QMap<QString, QString>> rows;
    for (int row = 0; row < table.recordCount(); ++row) {
        if (table.record(row).isDeleted())
            continue;
        QMap<QString, QString> cells;
        for (int field = 0; field < table.fields().size(); ++field)
            cells.insert(table.fields()[field].name, table.text(row, field));
        rows << cells;
    }
    return rows;
}

// Sets `column` of every row of a table that `selection` shows (every row
// when empty) to the value for the row's place in the selection.
inline void Overwrite(const QString &folder, const QString &file, const QString &column,
                      const std::function<QString(int place)> &value, const QString &selection = {})
{
    const QList<int> rows = LoadReadTable(folder, file, selection).recordNumbers;
    QString path;
    dbase::DbfFile table = dbase::DbfFile::loadFromFolder(folder, file, path);
    const int field = table.fieldIndex(column);
    for (int place = 0; place < rows.size(); ++place)
        table.setText(rows[place], field, value(place));
    table.save(path);
}

inline void Overwrite(const QString &folder, const QString &file, const QString &column, const QString &value,
                      const QString &selection = {})
{
    Overwrite(
        folder, file, column, [&value](int) { return value; }, selection);
}

// The largest site of a reference, as a read knows it.
struct ReadSite : LargestSiteRoot {
    ReadingSite site;

    explicit ReadSite(const QString &refCent, const QHash<QString, QString> &extra = {})
        : LargestSiteRoot(refCent, extra, CopyFixtureDataRoot)
        , site{modelCode, fixture.version, lists}
    {
    }
};

struct ReadBench {
    ReadSite fixtureSite;
    const QString &folder;
    const ReadingSite &site;
    TSite_Bd bd;
    CentralOnCarrier farEnd;
    SimulatedCentral &central;
    FakeLinkEnvironment &environment;
    std::unique_ptr<SessionLink> link;
    std::unique_ptr<ReadSequencer> sequencer;
    QList<ReadResult> results;

    ReadBench(const QString &refCent, Carrier carrier, const QHash<QString, QString> &extra = {},
              int replyTimeoutMs = LinkDelays::ReplyTimeout)
        : fixtureSite(refCent, extra)
        , folder(fixtureSite.folder)
        , site(fixtureSite.site)
        , farEnd(carrier)
        , central(farEnd.central)
        , environment(farEnd.environment)
    {
        link = std::make_unique<SessionLink>(environment,
                                             ShortWaits(SessionProfiles::ReadBack(), replyTimeoutMs, Pause,
                                                        LinkDelays::AccessCheckSlow));
        link->AttachSerialReader();
        sequencer = std::make_unique<ReadSequencer>(*link, replyTimeoutMs);
        QObject::connect(sequencer.get(), &ReadSequencer::finished,
                         [this](const ReadResult &result) { results.append(result); });
    }

    // The central holds what a send of these blocks of the site would have
    // left in it.
    void holdSite(const QStringList &blocks)
    {
        const SendPlan plan = BuildSendPlan(bd, folder, {site.modelCode, site.version}, site.lists, blocks);
        QList<QByteArray> payloads;
        for (const PlannedBlock &block : plan.blocks)
            for (const PlannedFrame &frame : block.frames)
                payloads << frame.payload;
        central.holdConfiguration(payloads);
    }

    ReadPlan plan(const QStringList &chosen, const ReadBuilders &builders) const
    {
        return ReadPlan(folder, site, chosen, builders);
    }

    // Connects, reads the plan once access is granted, and waits for the end.
    bool read(const ReadPlan &plan)
    {
        QObject::connect(link.get(), &SessionLink::accessGranted, sequencer.get(),
                         [this, plan] { sequencer->start(plan); });
        QObject::connect(link.get(), &SessionLink::linkFailed, sequencer.get(), &ReadSequencer::linkLost);
        QObject::connect(link.get(), &SessionLink::remoteSessionEnded, sequencer.get(), &ReadSequencer::linkLost);
        if (!link->Connect({site.version.toLatin1(), site.modelCode, "123456"}))
            return false;
        // An event loop of its own: QTest::qWaitFor sleeps between its turns,
        // which would slow every exchange.
        QEventLoop loop;
        QObject::connect(sequencer.get(), &ReadSequencer::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(Patience, &loop, &QEventLoop::quit);
        if (results.isEmpty())
            loop.exec();
        return !results.isEmpty();
    }

    // The read requests the central received, in order (access request left out).
    QList<QByteArray> requests() const
    {
        QList<QByteArray> frames;
        for (const QByteArray &frame : central.receivedFrames())
            if (SimulatedCentral::isReadRequest(frame.mid(4, frame.size() - 7)))
                frames << frame.mid(4, frame.size() - 7);
        return frames;
    }
};

} // namespace read_bench
