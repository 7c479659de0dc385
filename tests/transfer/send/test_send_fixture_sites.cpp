// Whole sites of every central model, with the largest equipment the model
// takes, encoded block by block from their tables as the sending reads them:
// every row gives a frame that keeps the frame rules.

#include "link/frame_recorder.h"
#include "platform/dbase/query.h"
#include "platform/dbase/table.h"
#include "site/central_models.h"
#include "site/site_bd.h"
#include "support/largest_site.h"
#include "transfer/send/access_blocks.h"
#include "transfer/send/automaton_clock_blocks.h"
#include "transfer/send/config_frame.h"
#include "transfer/send/field_names.h"
#include "transfer/send/input_output_blocks.h"
#include "transfer/send/network_block.h"
#include "transfer/send/option_blocks.h"
#include "transfer/send/sector_keypad_blocks.h"
#include "transfer/send/transmitter_block.h"
#include "transfer/send/user_blocks.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

const QString kSiteCode = QStringLiteral("00000001");

// A payload encoder over the current row and its number in the selection.
using RowEncoder = std::function<QByteArray(const SiteRowReader &row, int rowNumber)>;

// A data root holding one site of the reference, with every module, relay
// card, keypad and reader the model takes.
class FixtureSite {
public:
    FixtureSite(const QString &refCent, const QHash<QString, QString> &extra = {})
    {
        m_model = ModelCodeFromRefCent(refCent);
        SiteFixture site = LargestSite(refCent, extra);
        site.code = kSiteCode;
        WriteFixtureDataRoot(m_root.path(), {site});
        m_version = site.version;

        dbase::Query siteRow;
        siteRow.setDatabaseName(QDir(m_root.path()).filePath(QStringLiteral("sites")));
        siteRow.setSql(SiteRowSelection(kSiteCode));
        siteRow.open();
        m_lists = BuildSelectionLists(RowReader(siteRow));
    }

    SendingSite sending() const { return {m_model, m_version}; }
    int model() const { return m_model; }
    const SelectionLists &lists() const { return m_lists; }
    QString folder() const { return QDir(m_root.path()).filePath(QStringLiteral("sites/") + kSiteCode); }

    // Encodes every row of a table or a selection; returns the payloads and
    // appends the refusals' texts to `refusals`.
    QByteArrayList encodeTable(const QString &file, const RowEncoder &encode, QStringList &refusals) const
    {
        dbase::Table table;
        table.setTableName(file);
        return encodeRows(table, file, encode, refusals);
    }
    QByteArrayList encodeQuery(const QString &sql, const RowEncoder &encode, QStringList &refusals) const
    {
        dbase::Query query;
        query.setSql(sql);
        return encodeRows(query, TableOfSelection(sql), encode, refusals);
    }

    // The rows of a table or a selection, each kept as read.
    QList<SiteRowReader> tableRows(const QString &file) const
    {
        dbase::Table table;
        table.setTableName(file);
        return snapshotRows(table, file);
    }
    QList<SiteRowReader> queryRows(const QString &sql) const
    {
        dbase::Query query;
        query.setSql(sql);
        return snapshotRows(query, TableOfSelection(sql));
    }

    // Every column an encoder read, as "FILE.DBF COLUMN".
    const QSet<QString> &columnsRead() const { return m_columnsRead; }

private:
    QTemporaryDir m_root;
    int m_model = 0;
    QString m_version;
    SelectionLists m_lists;
    mutable QSet<QString> m_columnsRead;

    static QString TableOfSelection(const QString &sql)
    {
        return QRegularExpression(QStringLiteral("FROM (\\S+)")).match(sql).captured(1);
    }

    // The reader, noting each column it is asked.
    SiteRowReader noting(const SiteRowReader &row, const QString &file) const
    {
        return [this, row, file](const QString &column) {
            m_columnsRead.insert(file + u' ' + column);
            return row(column);
        };
    }

    QByteArrayList encodeRows(dbase::Dataset &dataset, const QString &file, const RowEncoder &encode,
                              QStringList &refusals) const
    {
        dataset.setDatabaseName(folder());
        dataset.open();
        QByteArrayList payloads;
        int rowNumber = 0;
        for (dataset.first(); !dataset.eof(); dataset.next()) {
            try {
                payloads << encode(noting(RowReader(dataset), file), ++rowNumber);
            } catch (const BlockRefusal &refusal) {
                refusals << refusal.refusal().message();
            }
        }
        dataset.close();
        return payloads;
    }

    QList<SiteRowReader> snapshotRows(dbase::Dataset &dataset, const QString &file) const
    {
        dataset.setDatabaseName(folder());
        dataset.open();
        QList<SiteRowReader> rows;
        for (const SiteRowReader &row : SnapshotRows(dataset))
            rows << noting(row, file);
        dataset.close();
        return rows;
    }
};

// The frame rules: the envelope, at most 79 bytes, no 0x00 anywhere, no
// 0x03 inside the payload, and a check byte that the reading side accepts.
void verifyFrame(const QByteArray &payload, quint8 address)
{
    FrameBuilder builder(address);
    FrameRecorder sent;
    SendConfigFrame(builder, sent, payload);
    QCOMPARE(sent.frames.size(), 1);
    const QByteArray frame = sent.frames.first();
    QVERIFY2(frame.size() <= MaxFrameLength, frame.toHex(' '));
    QVERIFY(!frame.contains('\0'));
    QCOMPARE(frame.left(4), QByteArray::fromHex("0105") + char(address) + char(FrameStx));
    QCOMPARE(frame.mid(4, frame.size() - 7), payload);
    QVERIFY(!payload.contains(char(FrameEtx)));
    QCOMPARE(frame.at(frame.size() - 3), char(FrameEtx));
    QCOMPARE(frame.back(), char(FrameEot));
    QVERIFY(CheckReplyChecksum(frame, address));
}

QByteArrayList transmitterPayloads(const FixtureSite &site)
{
    const TransmitterTables tables{site.tableRows("GENER.DBF").first(), site.tableRows("GENER1.DBF").first(),
                                   site.tableRows("DEST.DBF"), site.queryRows("SELECT * FROM COD_CENT.DBF"),
                                   site.queryRows(CodEntSelection(site.lists().inputModules))};
    QByteArrayList payloads;
    const int frames = TransmetteurFrameCount(tables);
    for (int k = 1; k <= frames; ++k)
        payloads << EncodeTransmetteurFrame(tables, site.sending(), k);
    for (int n = 0; n < TransmetteurTailFrames; ++n)
        payloads << EncodeTransmetteurTail(n);
    return payloads;
}

QByteArrayList networkPayloads(const FixtureSite &site)
{
    const NetworkTables tables{site.tableRows("RESEAU.DBF").first(), site.tableRows("DEST_IP.DBF"),
                               site.tableRows("CANAL_IP.DBF")};
    QByteArrayList payloads;
    for (int k = 1; k <= ReseauFrameCount; ++k)
        payloads << EncodeReseauFrame(tables, k);
    return payloads;
}

struct EncodedBlock {
    const char *name;
    QByteArrayList payloads;
    int expectedFrames;
};

// Every block of the site encoded as a send encodes it.
QList<EncodedBlock> EncodeEveryBlock(const FixtureSite &site, QStringList &refusals)
{
    const SendingSite sending = site.sending();
    const ModelLimits limits = LimitsOfModel(site.model());
    const int modules = limits.lastModuleAddress + 1;

    const auto twoParts = [&](auto encoder) {
        return [&sending, encoder](const SiteRowReader &row, int) {
            // Both frames of a row, kept apart again below.
            return encoder(row, sending, FramePart::A) + '\0' + encoder(row, sending, FramePart::B);
        };
    };
    const auto split = [](const QByteArrayList &pairs) {
        QByteArrayList frames;
        for (const QByteArray &pair : pairs)
            frames << pair.split('\0');
        return frames;
    };
    const auto withSite = [&sending](auto encoder) {
        return [&sending, encoder](const SiteRowReader &row, int) { return encoder(row, sending); };
    };

    return {
        {"sectors", site.encodeQuery(SecteurSelection(site.model()), withSite(EncodeSecteurFrame), refusals),
         limits.sectors},
        {"codes", site.encodeTable(CodeTableFile(site.model()), withSite(EncodeCodeFrame), refusals), limits.userCodes},
        {"families", split(site.encodeQuery(FamilleSelection(site.model()), twoParts(EncodeFamilleFrame), refusals)),
         2 * limits.families},
        {"automatic arming",
         split(site.encodeQuery(MesautoSelection(site.model()), twoParts(EncodeMesAutoFrame), refusals)),
         2 * limits.autoArmings},
        {"inputs", site.encodeQuery(EntreeSelection(site.lists().inputModules), withSite(EncodeEntreeFrame), refusals),
         8 * modules},
        // The central's six outputs, then eight per module (four on the
        // module, four on its relay card).
        {"outputs", site.encodeQuery(SortieSelection(site.lists().outputBlocks), withSite(EncodeSortieFrame), refusals),
         6 + 8 * limits.lastModuleAddress},
        {"keypads", site.encodeQuery(ClavierSelection(site.lists().keypads), withSite(EncodeClavierFrame), refusals),
         limits.lastKeypadAddress + 1},
        {"parameters",
         site.encodeTable(
             "PARAMETR.DBF", [](const SiteRowReader &row, int) { return EncodeParametreFrame(row); }, refusals),
         1},
        {"badges", site.encodeTable(BadgeTableFile(site.model()), withSite(EncodeBadgeFrame), refusals), limits.badges},
        {"readers", site.encodeQuery(ProxSelection(site.lists().readers), withSite(EncodeProxFrame), refusals),
         limits.lastReaderAddress + 1},
        {"video zones",
         site.encodeQuery(
             EntreeSelection(site.lists().inputModules),
             [](const SiteRowReader &row, int) { return EncodeZoneVideoFrame(row); }, refusals),
         8 * modules},
        {"automaton", site.encodeTable("AUTOMATE.DBF", EncodeAutomateFrame, refusals), 32},
        {"clocks",
         site.encodeTable(
             "HORLOGE.DBF", [](const SiteRowReader &row, int) { return EncodeHorlogeFrame(row); }, refusals),
         2},
        {"printer",
         site.encodeTable(
             "IMPRIME.DBF", [](const SiteRowReader &row, int) { return EncodeImprimanteFrame(row); }, refusals),
         1},
        {"remote monitoring",
         site.encodeTable(
             "BELCRONE.DBF", [](const SiteRowReader &row, int) { return EncodeBelcastroneFrame(row); }, refusals),
         1},
        {"GSM interface",
         site.encodeTable(
             "SARBONEL.DBF", [](const SiteRowReader &row, int) { return EncodeGsmFrame(row); }, refusals),
         1},
        {"transmitter", transmitterPayloads(site), modules + 9 + TransmetteurTailFrames},
        {"network", networkPayloads(site), ReseauFrameCount},
        {"initialise centrale", {InitialiseCentralePayload()}, 1},
    };
}

} // namespace

class TestSendFixtureSites : public QObject {
    Q_OBJECT

private slots:
    void everyModel_data();
    void everyModel();
    void everyFieldSentIsNamed_data() { everyModel_data(); }
    void everyFieldSentIsNamed();
    void recordOutsideTheModelIsLeftOut();
    void textsGoOutAsStored();
};

void TestSendFixtureSites::everyModel_data()
{
    QTest::addColumn<QString>("refCent");
    for (const QString &reference : CentralReferences())
        QTest::newRow(qPrintable(reference)) << reference;
}

void TestSendFixtureSites::everyModel()
{
    QFETCH(QString, refCent);
    const FixtureSite site(refCent);
    QStringList refusals;
    const QList<EncodedBlock> blocks = EncodeEveryBlock(site, refusals);

    QCOMPARE(refusals, QStringList());
    for (const EncodedBlock &block : blocks) {
        QVERIFY2(block.payloads.size() == block.expectedFrames,
                 qPrintable(QStringLiteral("%1: %2 frames").arg(block.name).arg(block.payloads.size())));
        for (const QByteArray &payload : block.payloads) {
            verifyFrame(payload, LocalFrameAddress);
            verifyFrame(payload, ModemFrameAddress);
        }
    }
}

// A box names each field the send carries by its editor's captions, but a
// column that no editor shows.
void TestSendFixtureSites::everyFieldSentIsNamed()
{
    QFETCH(QString, refCent);
    const FixtureSite site(refCent);
    QStringList refusals;
    EncodeEveryBlock(site, refusals);
    // The keys that pick a row's record number, which a box names as the
    // record, and the network's accounts that no editor shows.
    const QSet<QString> namedByColumn{
        "AUTOMATE.DBF PAS",     "BADG_20.DBF NUM",       "BADG_100.DBF NUM",    "CANAL_IP.DBF NUM",
        "CLAVIER.DBF CLAVIER",  "CODE_20.DBF NUM",       "CODE_100.DBF NUM",    "COD_CENT.DBF NUM",
        "ENTREE.DBF ENT",       "FAMILLE.DBF FAMILLE",   "HORLOGE.DBF HORLOGE", "MESAUTO.DBF MES_HOR",
        "PROX.DBF LECTEUR",     "SECTEUR.DBF SECTEUR",   "SORTIE.DBF SORT",     "RESEAU.DBF UTIL_GPRS",
        "RESEAU.DBF PASS_GPRS", "RESEAU.DBF CENTRE_SMS", "RESEAU.DBF PASS_SMS",
    };
    // Series whose caption follows the destination shown, not the column's
    // number: still named by their column.
    const QRegularExpression byDestination(QStringLiteral("^(DEST\\.DBF ACQ_TEL|COD_(CENT|ENT)\\.DBF COD_[DF])\\d$"));
    QStringList unnamed;
    for (const QString &read : site.columnsRead()) {
        const QString file = read.section(u' ', 0, 0);
        const QString column = read.section(u' ', 1);
        if (!FindEditorField(file, column) && !namedByColumn.contains(read) && !byDestination.match(read).hasMatch())
            unnamed << read;
    }
    unnamed.sort();
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
}

// A keypad that the site row declares beyond a small central's four is not
// sent under another keypad's number: it is left out and named.
void TestSendFixtureSites::recordOutsideTheModelIsLeftOut()
{
    const FixtureSite site(QStringLiteral("7410"), {{KeypadField(5), QStringLiteral("O")}});
    QStringList refusals;
    const QByteArrayList payloads = site.encodeQuery(
        ClavierSelection(site.lists().keypads),
        [&](const SiteRowReader &row, int) { return EncodeClavierFrame(row, site.sending()); }, refusals);
    QCOMPARE(payloads.size(), 4);
    QStringList indexes;
    for (const QByteArray &payload : payloads)
        indexes << payload.mid(2, 1).toHex();
    QCOMPARE(indexes, QStringList({"10", "11", "12", "13"}));
    QCOMPARE(refusals, QStringList{QStringLiteral("Claviers : l'enregistrement « Clavier 5 » n'existe pas sur ce "
                                                  "modèle de centrale ; il n'est pas transmis.")});
}

// A description goes out in the table's Windows-1252 bytes, its leading
// blank kept and only its trailing blanks gone.
void TestSendFixtureSites::textsGoOutAsStored()
{
    const FixtureSite site(QStringLiteral("7440"));
    dbase::Table inputs;
    inputs.setDatabaseName(site.folder());
    inputs.setTableName(QStringLiteral("ENTREE.DBF"));
    inputs.open();
    inputs.first();
    inputs.edit();
    inputs.fieldByName(QStringLiteral("DESCRIPTIF")).setAsString(QStringLiteral(" Entrée garage"));
    inputs.post();
    const QByteArray payload = EncodeEntreeFrame(RowReader(inputs), site.sending());
    inputs.close();
    const QByteArray item = QByteArray::fromHex("0a111064") +
                            " Entr\xe9"
                            "e garage" +
                            QByteArray::fromHex("0a1110");
    QVERIFY2(payload.contains(item), payload.toHex(' '));
}

QTEST_GUILESS_MAIN(TestSendFixtureSites)
#include "test_send_fixture_sites.moc"
