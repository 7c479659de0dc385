// The read-outs' log files: plain Windows-1252 text with CR LF, read back
// byte for byte; rich text left by older installations read as its text;
// the file found whatever the case of its name; failures in French, the old
// file left whole.

#include "transfer/read/readout_file.h"
#include "transfer/read/readout_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What an older installation's rich-text view saved: font and colour
// tables, a generator group, paragraphs, escaped accents.
const QByteArray OlderRichText =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fnil\\fcharset0 MS Sans Serif;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
    "{\\*\\generator Msftedit 5.41.15.1507;}\\viewkind4\\uc1\\pard\\f0\\fs16\\par\r\n"
    "Relev\\'e9 historique du 12/12/2026\\par\r\n"
    "\\par\r\n"
    "08:15 MES secteur 1\\tab OK\\par\r\n"
    "08:16 D\\'e9faut secteur \\{2\\}\\par\r\n"
    "08:17 \\u8364?uro\\par\r\n"
    "}\r\n";

} // namespace

class TestReadoutFile : public QObject {
    Q_OBJECT
private slots:
    void plainLines_data();
    void plainLines();
    void savedFileReadsBackByteForByte();
    void olderRichText();
    void richTextEscapes_data();
    void richTextEscapes();
    void fileFoundWhateverTheCase();
    void failures();
};

void TestReadoutFile::plainLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("CR LF") << QByteArray("\r\nRelev\xE9\r\n\r\nA\r\n") << QStringList{"", "Relevé", "", "A"};
    QTest::newRow("LF only, last line without end") << QByteArray("A\nB") << QStringList{"A", "B"};
    QTest::newRow("CR only") << QByteArray("A\rB\r") << QStringList{"A", "B"};
    QTest::newRow("one empty line") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("every code page byte") << QByteArray("\x80\x81\x9F\xFF") << QStringList{"€\u0081Ÿÿ"};
}

void TestReadoutFile::plainLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(ReadoutLogLines(bytes), lines);
}

void TestReadoutFile::savedFileReadsBackByteForByte()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("HISTO.TXT"));
    const QStringList lines{"", "Relevé historique du 12/12/2026", "", "08:15 Défaut € secteur 1", "\tfin"};
    SaveReadoutLog(path, lines);
    const QByteArray expected("\r\nRelev\xE9 historique du 12/12/2026\r\n\r\n08:15 D\xE9"
                              "faut \x80 secteur 1\r\n\tfin\r\n");
    QCOMPARE(ReadBytes(path), expected);
    QCOMPARE(LoadReadoutLog(path), lines);
    SaveReadoutLog(path, LoadReadoutLog(path));
    QCOMPARE(ReadBytes(path), expected);

    // A character the code page lacks cannot pass as another one.
    SaveReadoutLog(path, {QStringLiteral("Ω and ✓")});
    QCOMPARE(ReadBytes(path), QByteArray("? and ?\r\n"));
}

void TestReadoutFile::olderRichText()
{
    QVERIFY(IsRichText(OlderRichText));
    QCOMPARE(ReadoutLogLines(OlderRichText),
             (QStringList{"", "Relevé historique du 12/12/2026", "", "08:15 MES secteur 1\tOK",
                          "08:16 Défaut secteur {2}", "08:17 €uro"}));
    // Saved again, it is plain text.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("CEI.TXT"));
    WriteBytes(path, OlderRichText);
    SaveReadoutLog(path, LoadReadoutLog(path));
    QVERIFY(!IsRichText(ReadBytes(path)));
    QCOMPARE(ReadoutLogLines(ReadBytes(path)), ReadoutLogLines(OlderRichText));
}

void TestReadoutFile::richTextEscapes_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("control word ends at its space") << QByteArray("{\\rtf1 \\b gras\\b0  fin}") << "gras fin";
    QTest::newRow("negative unicode, two fallbacks") << QByteArray("{\\rtf1\\uc2\\u-4064??x}") << QString(QChar(0xF020)) + "x";
    QTest::newRow("fallback as a hex escape") << QByteArray("{\\rtf1\\u233\\'e9t\\'e9}") << "été";
    QTest::newRow("hidden groups") << QByteArray("{\\rtf1{\\info{\\title T}}{\\*\\x y}a{\\pict 0123}b}") << "ab";
    QTest::newRow("line and non-breaking space") << QByteArray("{\\rtf1 a\\line b\\~c}") << "a\nb\u00A0c";
    QTest::newRow("cut escape at the end") << QByteArray("{\\rtf1 a\\'e") << "ae";
    QTest::newRow("unbalanced braces") << QByteArray("{\\rtf1 a}}}b{") << "ab";
    QTest::newRow("overlong number") << QByteArray("{\\rtf1\\u99999999999999999999 z}") << "z";
}

void TestReadoutFile::richTextEscapes()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    const QString shown = RichTextPlainText(rtf);
    QVERIFY(shown.size() <= rtf.size());
    if (QByteArray(QTest::currentDataTag()) == "overlong number")
        QVERIFY(shown.endsWith(QLatin1Char('z')));
    else
        QCOMPARE(shown, text);
}

void TestReadoutFile::fileFoundWhateverTheCase()
{
    QTemporaryDir dir;
    QCOMPARE(ReadoutFilePath(dir.path(), QStringLiteral("HISTO.TXT")),
             QDir(dir.path()).filePath(QStringLiteral("HISTO.TXT")));
    WriteBytes(QDir(dir.path()).filePath(QStringLiteral("histo.txt")), "copi\xE9 d'une cl\xE9\r\n");
    const QString path = ReadoutFilePath(dir.path(), QStringLiteral("HISTO.TXT"));
    QCOMPARE(path, QDir(dir.path()).filePath(QStringLiteral("histo.txt")));
    QCOMPARE(LoadReadoutLog(path), QStringList{"copié d'une clé"});
    // Saved over the same file, not beside it.
    SaveReadoutLog(path, {QStringLiteral("nouveau")});
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"histo.txt"});
}

void TestReadoutFile::failures()
{
    QTemporaryDir dir;
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("CEI.TXT"));
    try {
        LoadReadoutLog(missing);
        QFAIL("a missing file read");
    } catch (const ReadoutFileError &error) {
        QCOMPARE(error.message(), QStringLiteral("Lecture impossible : CEI.TXT (fichier introuvable)"));
    }
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("HISTO.TXT"));
    QVERIFY(QDir().mkdir(folder));
    try {
        LoadReadoutLog(folder);
        QFAIL("a folder read");
    } catch (const ReadoutFileError &error) {
        QCOMPARE(error.message(), QStringLiteral("Lecture impossible : HISTO.TXT (un dossier porte ce nom)"));
    }
    try {
        SaveReadoutLog(QDir(dir.path()).filePath(QStringLiteral("gone/CEI.TXT")), {QStringLiteral("a")});
        QFAIL("written into a missing folder");
    } catch (const ReadoutFileError &error) {
        QCOMPARE(error.message(), QStringLiteral("Écriture impossible : CEI.TXT (dossier introuvable)"));
    }
    // A failed write leaves the old file whole.
    WriteBytes(missing, "ancien\r\n");
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    bool refused = false;
    try {
        SaveReadoutLog(missing, {QStringLiteral("nouveau")});
    } catch (const ReadoutFileError &error) {
        refused = true;
        QVERIFY(error.message().startsWith(QStringLiteral("Écriture impossible : CEI.TXT (")));
    }
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (refused)
        QCOMPARE(ReadBytes(missing), QByteArray("ancien\r\n"));
}

QTEST_GUILESS_MAIN(TestReadoutFile)
#include "test_readout_file.moc"
