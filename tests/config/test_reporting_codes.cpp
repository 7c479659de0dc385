/*
 * Checks the reporting-code rules as plain functions, with no form involved. ProtocolKindOf turns
 * a protocol name into the kind that ShownCodeColumns, StoredCode and LoadedCode take, while
 * CentraleRowsSql and EventKind read the protocol text directly. StoredCode turns the code
 * editor's values into a row's code, end code and two words, and LoadedCode turns a row back into
 * editor values, so several tests store, load and store again to prove the round trip. Voice words
 * go through the word list and its numbers. A text with no number, or a voice code that is not a
 * number, makes them throw UserError.
 */
#include "config/transmission/reporting_codes.h"
#include "platform/dbase/user_error.h"
#include "site/voice_words.h"

#include <QTest>

// Registers ProtocolKind with the meta-type system so that QTest can hold it in the eventKind data
// column.
Q_DECLARE_METATYPE(ProtocolKind)

// The reporting codes as rules: protocol kinds, grid columns, the central's
// rows a destination sees, and what the code editor loads and stores.
class TestReportingCodes : public QObject {
    Q_OBJECT
private slots:
    void shownColumns_data()
    {
        // Each row is a protocol name, a destination number and the columns expected; the
        // destination number is the suffix of every column, as in COD_D2 for destination 2.
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QStringList>("columns");
        // Voice shows four columns, the start and end codes plus the two word columns. DIGITAL 7
        // shows start and end, and every other name here shows only the start code.
        QTest::newRow("voice") << "PHONIQUE" << 2 << QStringList{"COD_D2", "COD_F2", "MOT_12", "MOT_22"};
        QTest::newRow("DIGITAL 7") << "DIGITAL 7" << 4 << QStringList{"COD_D4", "COD_F4"};
        QTest::newRow("DIGITAL 1") << "DIGITAL 1" << 1 << QStringList{"COD_D1"};
        QTest::newRow("DIGITAL 1   I") << "DIGITAL 1   I" << 3 << QStringList{"COD_D3"};
        QTest::newRow("SIA N2") << "DIGIT SIA N2" << 3 << QStringList{"COD_D3"};
        QTest::newRow("Contact ID") << "DIGIT CID" << 1 << QStringList{"COD_D1"};
        QTest::newRow("no protocol shown") << "" << 1 << QStringList{"COD_D1"};
        // Matching is exact: "phonique" in lower case is not read as voice and falls to the
        // one-column case, like an empty name.
        QTest::newRow("lower case is no voice") << "phonique" << 1 << QStringList{"COD_D1"};
    }

    // Only the destination's own columns show, as many as its protocol uses.
    void shownColumns()
    {
        QFETCH(QString, protocol);
        QFETCH(int, destination);
        QFETCH(QStringList, columns);
        QCOMPARE(ShownCodeColumns(ProtocolKindOf(protocol), destination), columns);
    }

    void centraleRows_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("sql");
        // Each row is a protocol, a version string and the exact SQL expected. Voice always
        // filters to PHONIQUE rows, whatever the version. For the other protocols the filter
        // depends on the version: DIGITAL 1 gets the older list at 203 and every row at 204,
        // DIGITAL 7 the older list at 103 and every row at 305, and DIGITAL 3 adds "DIGIT 204"
        // between 203 and 205.
        const QString all = QStringLiteral("SELECT * FROM COD_CENT.DBF");
        const QString voice = all + QStringLiteral(" WHERE PROT = \"PHONIQUE\"");
        const QString older = all + QStringLiteral(" WHERE PROT IN (\"PHONIQUE\", \"DIGITAL\", \"DIGITAL 7\")");
        QTest::newRow("voice, 203") << "PHONIQUE"
                                    << "203/xxx" << voice;
        QTest::newRow("voice, 206") << "PHONIQUE"
                                    << "206/xxx" << voice;
        QTest::newRow("DIGITAL 1, 203") << "DIGITAL 1"
                                        << "203/xxx" << older;
        QTest::newRow("DIGITAL 1, 204") << "DIGITAL 1"
                                        << "204/xxx" << all;
        QTest::newRow("SIA, 307") << "DIGIT SIA N1"
                                  << "307/xxx" << all;
        QTest::newRow("DIGITAL 7, 305") << "DIGITAL 7"
                                        << "305/xxx" << all;
        QTest::newRow("DIGITAL 3, 203") << "DIGITAL 3"
                                        << "203/xxx"
                                        << all + QStringLiteral(" WHERE PROT IN (\"PHONIQUE\", \"DIGITAL\")");
        QTest::newRow("DIGITAL 3, 205") << "DIGITAL 3"
                                        << "205/xxx"
                                        << all + QStringLiteral(
                                                     " WHERE PROT IN (\"PHONIQUE\", \"DIGITAL\", \"DIGIT 204\")");
        QTest::newRow("DIGITAL 7, 103") << "DIGITAL 7"
                                        << "103/xxx" << older;
    }

    void centraleRows()
    {
        QFETCH(QString, protocol);
        QFETCH(QString, version);
        QFETCH(QString, sql);
        QCOMPARE(CentraleRowsSql(protocol, version), sql);
    }

    void eventKind_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("event");
        QTest::addColumn<ProtocolKind>("kind");
        // The switch to SiaOrCid needs both the DIGITAL 3 protocol and one of these events.
        // Partial arming on DIGITAL 3 stays Digital, and so does total arming on DIGITAL 1.
        QTest::newRow("DIGITAL 3, arming") << "DIGITAL 3"
                                           << "M/A TOTALE" << ProtocolKind::SiaOrCid;
        QTest::newRow("DIGITAL 3, cyclic test") << "DIGITAL 3"
                                                << "TEST CYCLIQ. RTC" << ProtocolKind::SiaOrCid;
        QTest::newRow("DIGITAL 3, test on demand") << "DIGITAL 3"
                                                   << "TEST DEMANDE RTC" << ProtocolKind::SiaOrCid;
        QTest::newRow("DIGITAL 3, partial arming") << "DIGITAL 3"
                                                   << "M/A PARTIELLE" << ProtocolKind::Digital;
        QTest::newRow("DIGITAL 1, arming") << "DIGITAL 1"
                                           << "M/A TOTALE" << ProtocolKind::Digital;
        QTest::newRow("voice, arming") << "PHONIQUE"
                                       << "M/A TOTALE" << ProtocolKind::Voice;
    }

    // "DIGITAL 3" reports arming and the RTC tests without a code.
    void eventKind()
    {
        QFETCH(QString, protocol);
        QFETCH(QString, event);
        QFETCH(ProtocolKind, kind);
        QCOMPARE(EventKind(protocol, event), kind);
    }

    void storedForm_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<bool>("transmitted");
        QTest::addColumn<QStringList>("editor"); // first word, second word, start code, end code
        QTest::addColumn<QStringList>("stored"); // COD_D, COD_F, MOT_1, MOT_2
        // Adds one row; the editor and stored lists are in different orders, as the column
        // comments say.
        const auto row = [](const char *name, const char *protocol, bool transmitted, QStringList editor,
                            QStringList stored) {
            QTest::newRow(name) << QString::fromUtf8(protocol) << transmitted << editor << stored;
        };
        // A voice code stores the number of each chosen word, here 105 and 54, and also keeps the
        // words' texts. With no first word it stores "OUI" and drops any second word.
        row("voice, two words", "PHONIQUE", true, {"Alarme", "Zone", "", ""}, {"105", "54", "Alarme", "Zone"});
        row("voice, no word", "PHONIQUE", true, {"", "", "", ""}, {"OUI", "", "", ""});
        row("voice, word 0", "PHONIQUE", true, {"Zéro", "", "", ""}, {"0", "", "Zéro", ""});
        row("voice, Est", "PHONIQUE", true, {"Est", "Sud", "", ""}, {"66", "216", "Est", "Sud"});
        row("voice, word 106", "PHONIQUE", true, {"Mrci faire néc.", "", "", ""}, {"106", "", "Mrci faire néc.", ""});
        // A reserved first word also gives "OUI" and drops the second, while a reserved second
        // word just leaves the end code empty.
        row("voice, first reserved", "PHONIQUE", true, {"Réservé", "Zone", "", ""}, {"OUI", "", "", ""});
        row("voice, second reserved", "PHONIQUE", true, {"Alarme", "Réservé", "", ""}, {"105", "", "Alarme", ""});
        row("voice, second without first", "PHONIQUE", true, {"", "Zone", "", ""}, {"OUI", "", "", ""});
        row("voice, not transmitted", "PHONIQUE", false, {"Alarme", "Zone", "", ""}, {"NON", "", "", ""});
        // SIA and Contact ID store only "OUI" or "NON" and ignore any code typed.
        row("SIA", "DIGIT SIA N3", true, {"", "", "12", ""}, {"OUI", "", "", ""});
        row("Contact ID, not transmitted", "DIGIT CID", false, {"", "", "", ""}, {"NON", "", "", ""});
        // DIGITAL 7 pads each code to two digits, 5 giving "05". A missing or "00" end code
        // becomes "09", and a missing or "00" start code stores "NON".
        row("DIGITAL 7", "DIGITAL 7", true, {"", "", "12", "34"}, {"12", "34", "", ""});
        row("DIGITAL 7, one digit", "DIGITAL 7", true, {"", "", "5", "7"}, {"05", "07", "", ""});
        row("DIGITAL 7, no end code", "DIGITAL 7", true, {"", "", "12", ""}, {"12", "09", "", ""});
        row("DIGITAL 7, end code 00", "DIGITAL 7", true, {"", "", "12", "00"}, {"12", "09", "", ""});
        row("DIGITAL 7, start code 00", "DIGITAL 7", true, {"", "", "00", "34"}, {"NON", "", "", ""});
        row("DIGITAL 7, no start code", "DIGITAL 7", true, {"", "", "", "34"}, {"NON", "", "", ""});
        // Single-code kinds pad to two digits, keep "00", store "NON" only when the code is empty,
        // and ignore any end code; an empty protocol name is handled the same way.
        row("DIGITAL 1", "DIGITAL 1", true, {"", "", "7", ""}, {"07", "", "", ""});
        row("DIGITAL 1, code 00", "DIGITAL 1", true, {"", "", "00", ""}, {"00", "", "", ""});
        row("DIGITAL 1, no code", "DIGITAL 1", true, {"", "", "", ""}, {"NON", "", "", ""});
        row("DIGITAL 1, an end code ignored", "DIGITAL 1   I", true, {"", "", "42", "34"}, {"42", "", "", ""});
        row("protocol the list lacks", "", true, {"", "", "42", ""}, {"42", "", "", ""});
    }

    // What "&Valider" writes, by protocol kind; loading it again shows what
    // was stored.
    void storedForm()
    {
        QFETCH(QString, protocol);
        QFETCH(bool, transmitted);
        QFETCH(QStringList, editor);
        QFETCH(QStringList, stored);
        const ProtocolKind kind = ProtocolKindOf(protocol);
        // The fields follow the editor column: transmitted, first word, second word, start code,
        // end code.
        const ReportingCode code = StoredCode(kind, {transmitted, editor[0], editor[1], editor[2], editor[3]});
        QCOMPARE((QStringList{code.code, code.endCode, code.firstWord, code.secondWord}), stored);

        const CodeEditorValues loaded = LoadedCode(kind, code);
        // Only "NON" loads as not transmitted.
        QCOMPARE(loaded.transmitted, code.code != QLatin1String("NON"));
        // Storing the loaded values again must give the same row, which is how each row also
        // checks LoadedCode.
        QCOMPARE(StoredCode(kind, loaded), code);
    }

    // Every word of the list is stored under its number and shows again as
    // the same text, as first and as second word; the reserved words store
    // none, and the one word with no number is refused.
    void everyListWordRoundTrips()
    {
        // The list's first entry is skipped. Each other text is stored both as the first word and,
        // after "Alarme", as the second word.
        for (const QString &word : MotListTexts().mid(1)) {
            // This entry has no number, so both positions must throw rather than store.
            if (word == QStringLiteral("ZEPHORT")) {
                QVERIFY_THROWS_EXCEPTION(UserError, StoredCode(ProtocolKind::Voice, {true, word, {}, {}, {}}));
                QVERIFY_THROWS_EXCEPTION(
                    UserError, StoredCode(ProtocolKind::Voice, {true, QStringLiteral("Alarme"), word, {}, {}}));
                continue;
            }
            const ReportingCode first = StoredCode(ProtocolKind::Voice, {true, word, {}, {}, {}});
            const ReportingCode second =
                StoredCode(ProtocolKind::Voice, {true, QStringLiteral("Alarme"), word, {}, {}});
            // "Réservé" stores no number in either position: alone it gives "OUI", and after
            // "Alarme" only 105 and "Alarme" remain.
            if (word == QStringLiteral("Réservé")) {
                QCOMPARE(first, (ReportingCode{"OUI", {}, {}, {}}));
                QCOMPARE(second, (ReportingCode{"105", {}, "Alarme", {}}));
                continue;
            }
            // Any other word's code is its number from MotNumberFromText, and the same number
            // lands in the end code when the word comes second; loading either row shows the word
            // again.
            QCOMPARE(first.code, QString::number(*MotNumberFromText(word)));
            QCOMPARE(second.endCode, first.code);
            QCOMPARE(LoadedCode(ProtocolKind::Voice, first).firstWord, word);
            QCOMPARE(LoadedCode(ProtocolKind::Voice, second).secondWord, word);
        }
    }

    // A text with no number never reaches the table under another number.
    void wordWithoutNumberIsRefused()
    {
        // Lower-case "alarme" is refused even though "Alarme" stores 105, so matching is exact.
        // The thrown message has to name the refused text, and QFAIL names any text that got
        // through.
        for (const QString &word : {QStringLiteral("ZEPHORT"), QStringLiteral("alarme"), QStringLiteral("Merci")}) {
            try {
                StoredCode(ProtocolKind::Voice, {true, word, {}, {}, {}});
                QFAIL(qPrintable(word));
            } catch (const UserError &error) {
                QVERIFY(error.message().contains(word));
            }
        }
    }

    void loadedForm_data()
    {
        // Only COD_D and COD_F are given; the word columns are left empty in the load, so the
        // words shown come from the numbers alone.
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QStringList>("stored"); // COD_D, COD_F
        QTest::addColumn<bool>("transmitted");
        QTest::addColumn<QStringList>("editor"); // first word, second word, start code, end code
        const auto row = [](const char *name, const char *protocol, QStringList stored, bool transmitted,
                            QStringList editor) {
            QTest::newRow(name) << QString::fromUtf8(protocol) << stored << transmitted << editor;
        };
        row("not reported", "PHONIQUE", {"NON", ""}, false, {"", "", "", ""});
        row("empty code: reported", "DIGITAL 1", {"", ""}, true, {"", "", "", ""});
        row("voice", "PHONIQUE", {"105", "54"}, true, {"Alarme", "Zone", "", ""});
        // Loading 201 as the second word shows "Est", yet storing "Est" gives 66, so more than one
        // number can load as the same word.
        row("voice, second Est", "PHONIQUE", {"105", "201"}, true, {"Alarme", "Est", "", ""});
        row("voice, reserved word", "PHONIQUE", {"219", ""}, true, {"Réservé", "", "", ""});
        // Numbers with no list item, such as 104, or beyond the list, such as 230, load with both
        // words blank but still transmitted; so does a second number behind "OUI".
        row("voice, word without item", "PHONIQUE", {"104", "54"}, true, {"", "", "", ""});
        row("voice, number past the words", "PHONIQUE", {"230", ""}, true, {"", "", "", ""});
        row("voice, second word only with a first", "PHONIQUE", {"OUI", "54"}, true, {"", "", "", ""});
        row("DIGITAL 7", "DIGITAL 7", {"12", "34"}, true, {"", "", "12", "34"});
        // DIGITAL 1 shows only the start code and ignores a stored end code.
        row("DIGITAL 1", "DIGITAL 1", {"07", "34"}, true, {"", "", "07", ""});
        row("SIA", "DIGIT SIA N1", {"OUI", ""}, true, {"", "", "", ""});
    }

    void loadedForm()
    {
        QFETCH(QString, protocol);
        QFETCH(QStringList, stored);
        QFETCH(bool, transmitted);
        QFETCH(QStringList, editor);
        const CodeEditorValues values = LoadedCode(ProtocolKindOf(protocol), {stored[0], stored[1], {}, {}});
        QCOMPARE(values, (CodeEditorValues{transmitted, editor[0], editor[1], editor[2], editor[3]}));
    }

    // Word 104 has no item in the lists: the row keeps it while no other
    // first word is chosen.
    void unlistedWordIsKept()
    {
        // The three-argument StoredCode takes the row as it was loaded. While the editor still
        // holds what LoadedCode gave, the old row comes back unchanged, unlisted word included.
        const ReportingCode stored{"104", "54", "BRUSKAN", "Zone"};
        CodeEditorValues values = LoadedCode(ProtocolKind::Voice, stored);
        QCOMPARE(values, (CodeEditorValues{true, {}, {}, {}, {}}));
        QCOMPARE(StoredCode(ProtocolKind::Voice, values, stored), stored);
        // Choosing a first word replaces the whole row: the blank second word drops 54 and "Zone".
        values.firstWord = QStringLiteral("Alarme");
        QCOMPARE(StoredCode(ProtocolKind::Voice, values, stored), (ReportingCode{"105", {}, "Alarme", {}}));
        // Not transmitted overrides the kept row with "NON".
        values.transmitted = false;
        QCOMPARE(StoredCode(ProtocolKind::Voice, values, stored), (ReportingCode{"NON", {}, {}, {}}));
        // A reserved word the list shows is the user's choice: no word.
        const ReportingCode reserved{"219", {}, "Réservé", {}};
        QCOMPARE(StoredCode(ProtocolKind::Voice, LoadedCode(ProtocolKind::Voice, reserved), reserved),
                 (ReportingCode{"OUI", {}, {}, {}}));
    }

    // A voice code that is no number cannot be shown: the load is refused.
    void voiceCodeThatIsNoNumber()
    {
        // Both the start and the end code are read as numbers, so a letter in either one throws.
        QVERIFY_THROWS_EXCEPTION(UserError, LoadedCode(ProtocolKind::Voice, {"A5", {}, {}, {}}));
        QVERIFY_THROWS_EXCEPTION(UserError, LoadedCode(ProtocolKind::Voice, {"105", "x", {}, {}}));
    }
};

QTEST_GUILESS_MAIN(TestReportingCodes)
#include "test_reporting_codes.moc"
