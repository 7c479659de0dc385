// The printer, remote-monitoring and GSM-interface blocks read back: their
// requests, their items as bytes -> row values, and the replies refused.

#include "transfer/read/option_readers.h"
#include "transfer/read/read_tables.h"

#include <QTest>

namespace {

using Changes = QList<std::pair<QString, QString>>;
using Builder = QList<ReadRequest> (*)(const ReadingSite &, const ReadTables &);

// A block's request builder paired with the one table file its reply is written to.
struct Block {
    Builder build;
    QString file;
};

// Any name other than "Imprimante" or "Belcastrone" gives the GSM block, so the "Interface GSM"
// rows go through this last return.
Block blockNamed(const QString &name)
{
    if (name == u"Imprimante")
        return {ImprimanteReadRequests, QStringLiteral("IMPRIME.DBF")};
    if (name == u"Belcastrone")
        return {BelcastroneReadRequests, QStringLiteral("BELCRONE.DBF")};
    return {GsmReadRequests, QStringLiteral("SARBONEL.DBF")};
}

// Shorthand so the data rows can put raw bytes between text items.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

class TestOptionReaders : public QObject {
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void replies_data();
    void replies();
    void malformed_data();
    void malformed();
    void valuesOutsideTheirRange_data();
    void valuesOutsideTheirRange();
    void textsCutToTheirColumn_data();
    void textsCutToTheirColumn();
    void aBlockWithoutItsRowIsNotAsked();
};

// One frame for each block, with all of that block's items asked in a single request.
void TestOptionReaders::requests_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("frame");
    QTest::newRow("printer") << "Imprimante" << "01 05 10 02 0a 7e 76 0a 7e 62 0a 7e 69 0a 7e 66 03 d7 04";
    QTest::newRow("remote monitoring") << "Belcastrone" << "01 05 10 02 0a 7f 76 0a 7f 63 0a 7f 61 03 e5 04";
    QTest::newRow("GSM interface") << "Interface GSM"
                                   << "01 05 10 02 0a 80 73 0a 80 72 0a 80 74 0a 80 66 0a 80 6e 03 ef 04";
}

// Each block is one request, with progress 1, built for site 3 from its own template table.
void TestOptionReaders::requests()
{
    QFETCH(QString, block);
    QFETCH(QString, frame);
    const Block b = blockNamed(block);
    const QList<ReadRequest> requests = b.build({3, QStringLiteral("307/xxx"), {}}, TemplateReadTables({b.file}));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(QString::fromLatin1(RequestFrame(requests.first().payload).toHex(' ')), frame);
    QCOMPARE(requests.first().progress, 1);
}

void TestOptionReaders::replies_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QByteArrayList>("reply");
    QTest::addColumn<Changes>("expected");

    // Each item is its letter followed by its value. The FORMAT byte 0x60 is stored as "8".
    QTest::newRow("printer, 80 columns") << "Imprimante" << QByteArrayList{"vO", "bN", "i5", "f" + hex("60")}
                                         << Changes{{"VALIDE", "O"}, {"BUZZER", "N"}, {"INTERLIG", "5"}, {"FORMAT", "8"}};
    // The byte 0x50 is stored as "4". VALIDE reads "N" even though no v item came.
    QTest::newRow("printer, the byte sent for 80 columns") << "Imprimante" << QByteArrayList{"f" + hex("50")}
                                                           << Changes{{"FORMAT", "4"}, {"VALIDE", "N"}};
    // Items are matched by their letter, not by their position in the reply.
    QTest::newRow("printer, items in another order") << "Imprimante" << QByteArrayList{"i9", "vO"}
                                                     << Changes{{"VALIDE", "O"}, {"INTERLIG", "9"}};
    // An a item with twelve letters followed by eighteen more is accepted. malformed_data shows
    // that eleven letters are too few.
    QTest::newRow("remote monitoring") << "Belcastrone"
                                       << QByteArrayList{"vO", "c12345678", "a" + QByteArray("ONONONONONOO") + QByteArray(18, 'N')}
                                       << Changes{{"VALIDE", "O"},     {"NUM_CLIENT", "12345678"}, {"ALARME", "O"},
                                                  {"INCENDIE", "N"},   {"ASSISTANCE", "O"},        {"MA_PARTIEL", "O"},
                                                  {"EXCLUSION", "N"},  {"ACCES_INST", "O"},        {"ACCES_DIST", "O"}};
    // A ten-digit client number fits NUM_CLIENT whole; textsCutToTheirColumn shows eleven are cut
    // to ten.
    QTest::newRow("remote monitoring, client number of ten") << "Belcastrone" << QByteArrayList{"c0123456789"}
                                                             << Changes{{"NUM_CLIENT", "0123456789"}};
    // The counts are stored as the byte minus 0x10. The t byte 0x17 gives TC_DUR_J "07" with
    // TC_CHXJH "J", and the f bytes 0x20 and 0x12 give NUM_LG 16 and NUM_PREF 2. The n item's "ON"
    // fills NUM_INCOR and NUM_SUBST before the number.
    QTest::newRow("GSM, test period in days")
        << "Interface GSM" << QByteArrayList{"sO", "r0060", "t" + hex("17") + "0000" + "0830" + hex("11"), "f" + hex("2012"), "nON0612345678"}
        << Changes{{"SECOURS", "O"},   {"RET_GSM", "0060"},  {"TC_CHXJH", "J"},  {"TC_DUR_J", "07"},
                   {"TC_DUR_H", "0000"}, {"TC_DEBUT", "0830"}, {"TC_ASS", "Marche"}, {"NUM_LG", "16"},
                   {"NUM_PREF", "2"},   {"NUM_INCOR", "O"},   {"NUM_SUBST", "N"},   {"NUM_TEL", "0612345678"}};
    // A t byte of 0x10 gives zero days, and TC_CHXJH becomes "H" with the hours taken from "1200".
    QTest::newRow("GSM, test period in hours")
        << "Interface GSM" << QByteArrayList{"t" + hex("10") + "1200" + "0800" + hex("49")}
        << Changes{{"TC_CHXJH", "H"}, {"TC_DUR_J", "00"}, {"TC_DUR_H", "1200"}, {"TC_DEBUT", "0800"}, {"TC_ASS", "Indifférent"}};
    // Unknown letters and an empty item are skipped without refusing the reply.
    QTest::newRow("GSM, letters it does not know") << "Interface GSM" << QByteArrayList{"zzz", "sN", ""}
                                                   << Changes{{"SECOURS", "N"}};
}

// Decodes one reply into the block's template table and checks only the listed columns.
void TestOptionReaders::replies()
{
    QFETCH(QString, block);
    QFETCH(QByteArrayList, reply);
    QFETCH(Changes, expected);
    const Block b = blockNamed(block);
    ReadTables tables = TemplateReadTables({b.file});
    const QList<ReadRequest> requests = b.build({3, QStringLiteral("307/xxx"), {}}, tables);
    QCOMPARE(Decode(requests.first(), reply, tables), QString());
    // The block's single row is updated in place, never duplicated.
    QCOMPARE(tables.value(b.file).rows.size(), 1);
    for (const auto &[column, text] : expected)
        QVERIFY2(tables.value(b.file).rows.first().value(column) == text, qPrintable(column));
}

// Items too short for their letter are refused. The message names the block and the item letter.
void TestOptionReaders::malformed_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QByteArrayList>("reply");
    QTest::addColumn<QString>("reason");

    // The v item has no value byte.
    QTest::newRow("flag without its byte") << "Imprimante" << QByteArrayList{"v"}
                                           << "Imprimante, item v : réponse incomplète";
    // Eleven letters, one short of the twelve the a item needs.
    QTest::newRow("eleven events") << "Belcastrone" << QByteArrayList{"aONONONONONO"}
                                   << "Belcastrone, item a : réponse incomplète";
    // The t item lacks its final byte.
    QTest::newRow("test cycle cut short") << "Interface GSM" << QByteArrayList{"t" + hex("17") + "0000" + "0830"}
                                          << "Interface GSM, item t : réponse incomplète";
}

// Values outside their range do not refuse the reply. Each one leaves a note, read through NoteOf,
// in the order the values were read.
void TestOptionReaders::valuesOutsideTheirRange_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QByteArrayList>("reply");
    QTest::addColumn<Changes>("expected");
    QTest::addColumn<QStringList>("notes");

    // No line spacing: refused, the spacing left as it was, the reply read on.
    QTest::newRow("line spacing not a digit") << "Imprimante" << QByteArrayList{"vO", "ix", "f" + hex("60")}
                                              << Changes{{"VALIDE", "O"}, {"INTERLIG", "1"}, {"FORMAT", "8"}}
                                              << QStringList{"value refused: INTERLIG (Imprimante, item i) 78"};
    // 0 is refused like a non-digit, and INTERLIG keeps "1". The note ends with the byte in hex:
    // 30 for '0' above and 78 for 'x'.
    QTest::newRow("line spacing 0") << "Imprimante" << QByteArrayList{"i0"} << Changes{{"INTERLIG", "1"}}
                                    << QStringList{"value refused: INTERLIG (Imprimante, item i) 30"};
    // A number as the central holds it, below its range; one its column
    // cannot hold leaves the column as it was.
    QTest::newRow("number length below 0x10") << "Interface GSM" << QByteArrayList{"f" + hex("0F12")}
                                              << Changes{{"NUM_LG", "-1"}, {"NUM_PREF", "2"}}
                                              << QStringList{"kept: NUM_LG (Interface GSM, item f)"};
    // 0x74 - 0x10 gives 100, which NUM_LG cannot hold, so the column keeps "10". NUM_PREF is still
    // read from 0x11 as "1".
    QTest::newRow("number length 100") << "Interface GSM" << QByteArrayList{"f" + hex("7411")}
                                       << Changes{{"NUM_LG", "10"}, {"NUM_PREF", "1"}}
                                       << QStringList{"not kept: NUM_LG (Interface GSM, item f) 74"};
    // 0x1A gives 10, too many for the prefix, so NUM_PREF stays "0" and the note carries the byte.
    QTest::newRow("prefix of two digits") << "Interface GSM" << QByteArrayList{"f" + hex("201A")}
                                          << Changes{{"NUM_LG", "16"}, {"NUM_PREF", "0"}}
                                          << QStringList{"not kept: NUM_PREF (Interface GSM, item f) 1a"};
    // Below 0x10 the prefix is not kept, whereas the number length below 0x10 is stored as -1.
    QTest::newRow("prefix below 0x10") << "Interface GSM" << QByteArrayList{"f" + hex("200F")}
                                       << Changes{{"NUM_LG", "16"}, {"NUM_PREF", "0"}}
                                       << QStringList{"not kept: NUM_PREF (Interface GSM, item f) 0f"};
    // The day byte 0x0F gives -1, which is stored and noted as kept without its byte.
    QTest::newRow("days of the test cycle below 0x10")
        << "Interface GSM" << QByteArrayList{"t" + hex("0F") + "0000" + "0830" + hex("11")}
        << Changes{{"TC_CHXJH", "J"}, {"TC_DUR_J", "-1"}}
        << QStringList{"kept: TC_DUR_J (Interface GSM, item t)"};
}

// Checks the columns, then every note left in the table's values, in order.
void TestOptionReaders::valuesOutsideTheirRange()
{
    QFETCH(QString, block);
    QFETCH(QByteArrayList, reply);
    QFETCH(Changes, expected);
    QFETCH(QStringList, notes);
    const Block b = blockNamed(block);
    ReadTables tables = TemplateReadTables({b.file});
    QCOMPARE(Decode(b.build({3, QStringLiteral("307/xxx"), {}}, tables).first(), reply, tables), QString());
    for (const auto &[column, text] : expected)
        QCOMPARE(tables.value(b.file).rows.first().value(column), text);
    // Collects the notes through NoteOf so they can be compared as plain text.
    QStringList noted;
    for (const ReadValue &value : tables.value(b.file).values)
        noted << NoteOf(value);
    QCOMPARE(noted, notes);
}

// A refused reply returns its reason as Decode's result instead of an empty string.
void TestOptionReaders::malformed()
{
    QFETCH(QString, block);
    QFETCH(QByteArrayList, reply);
    QFETCH(QString, reason);
    const Block b = blockNamed(block);
    ReadTables tables = TemplateReadTables({b.file});
    QCOMPARE(Decode(b.build({3, QStringLiteral("307/xxx"), {}}, tables).first(), reply, tables), reason);
}

// Each row gives the column the cut text lands in, the text stored and the label noted for it.
void TestOptionReaders::textsCutToTheirColumn_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QByteArrayList>("reply");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("note");

    // Eleven digits are stored as ten. The following v item proves the reply is read on past the
    // cut.
    QTest::newRow("client number of eleven") << "Belcastrone" << QByteArrayList{"c01234567890", "vO"} << "NUM_CLIENT"
                                             << "0123456789" << "Code client";
    // "00600" is stored as "0060", four characters; the s item after it is still read.
    QTest::newRow("fault delay of five digits") << "Interface GSM" << QByteArrayList{"r00600", "sO"} << "RET_GSM"
                                                << "0060" << "Retard défaut GSM";
    // After the "ON" flags, seventeen digits are stored as sixteen.
    QTest::newRow("GSM number of seventeen") << "Interface GSM" << QByteArrayList{"nON06123456789012345"} << "NUM_TEL"
                                             << "0612345678901234" << "Numéro téléphone GSM, N° tél.";
}

// A text longer than its column is stored cut to it, the rest of the reply
// read on, and the cut noted for the end of the read.
void TestOptionReaders::textsCutToTheirColumn()
{
    // Decodes one reply and checks the stored text, that the reply was read on past the cut, and
    // the cut note.
    QFETCH(QString, block);
    QFETCH(QByteArrayList, reply);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, note);
    const Block b = blockNamed(block);
    ReadTables tables = TemplateReadTables({b.file});
    QCOMPARE(Decode(b.build({3, QStringLiteral("307/xxx"), {}}, tables).first(), reply, tables), QString());
    // A copy of the block's table after decoding.
    const ReadTable table = tables.value(b.file);
    QCOMPARE(table.rows.first().value(column), stored);
    // The reply is read on past the cut text.
    if (reply.size() > 1)
        QCOMPARE(table.rows.first().value(reply.last() == "vO" ? "VALIDE" : "SECOURS"), QStringLiteral("O"));
    // Each reply cuts one text, so exactly one note is expected.
    QCOMPARE(table.cut, QStringList{note});
}

// Clearing a block's rows leaves its builder with no request to send, for each of the three
// blocks.
void TestOptionReaders::aBlockWithoutItsRowIsNotAsked()
{
    for (const QString &name :
         {QStringLiteral("Imprimante"), QStringLiteral("Belcastrone"), QStringLiteral("Interface GSM")}) {
        const Block b = blockNamed(name);
        ReadTables tables = TemplateReadTables({b.file});
        // Only the rows are cleared; the table itself is still present.
        tables[b.file].rows.clear();
        QVERIFY(b.build({3, QStringLiteral("307/xxx"), {}}, tables).isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestOptionReaders)
#include "test_option_readers.moc"
