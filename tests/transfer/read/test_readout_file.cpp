// The read-outs' log files: plain Windows-1252 text with CR LF, read back
// byte for byte; rich text left by older installations read as its text;
// the file found whatever the case of its name; failures in French, the old
// file left whole; only a regular file read, and a save never written
// through a link nor outside the site folder.

#include "support/file_faults.h"
#include "transfer/read/readout_file.h"
#include "transfer/read/readout_text.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Runs the read of path; should it wait on a FIFO for longer than a reader
// ever should, the FIFO is opened and closed from beside it, so the read
// ends (with no line) instead of hanging the test.
void ReadWithoutHanging(const QString &path, const std::function<void()> &read)
{
    // The promise is fulfilled on both exits below, return and exception, so the rescuer wakes as
    // soon as the read ends and the join does not wait out the five seconds.
    std::promise<void> done;
    // The rescuer holds its own future and its own encoded copy of the path, so it reads nothing
    // from this frame while running beside it.
    std::thread rescuer([future = done.get_future(), fifo = QFile::encodeName(path)] {
        if (future.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
            return;
        // A reader blocked opening the FIFO is let through by this write open, and the close at
        // once gives it end of file, so it reads no line. Without O_TRUNC a regular file or device
        // reached through the path is opened and closed unchanged; when the open fails there is
        // nothing to close.
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    // The catch only makes sure the rescuer is joined before the exception leaves, since
    // destroying a still-joinable std::thread calls std::terminate.
    try {
        read();
    } catch (...) {
        done.set_value();
        rescuer.join();
        throw;
    }
    done.set_value();
    rescuer.join();
}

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
    void onlyRegularFilesRead_data();
    void onlyRegularFilesRead();
    void savedOverLinksNotThroughThem_data();
    void savedOverLinksNotThroughThem();
    void failuresTellTheirCause_data();
    void failuresTellTheirCause();
    void oversizedLogIsRefusedAtOnce();
};

void TestReadoutFile::plainLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // A CR LF pair ends one line, not two; a leading pair gives an empty first line, and the final
    // pair adds no empty line after "A".
    QTest::newRow("CR LF") << QByteArray("\r\nRelev\xE9\r\n\r\nA\r\n") << QStringList{"", "Relevé", "", "A"};
    QTest::newRow("LF only, last line without end") << QByteArray("A\nB") << QStringList{"A", "B"};
    // A lone CR also ends a line, and a trailing one adds no empty line, so "A\rB\r" gives two
    // lines.
    QTest::newRow("CR only") << QByteArray("A\rB\r") << QStringList{"A", "B"};
    QTest::newRow("one empty line") << QByteArray("\r\n") << QStringList{""};
    // Bytes from 0x80 to 0x9F are read through the Windows-1252 table rather than as Latin-1
    // controls: 0x80 becomes € and 0x9F becomes Ÿ, while 0x81 comes through as U+0081.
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
    // Each line is written with CR LF, the last one included, in Windows-1252: é becomes 0xE9 and
    // € becomes 0x80, as the expected bytes show; the leading empty line and the tab pass
    // unchanged.
    SaveReadoutLog(path, lines);
    const QByteArray expected("\r\nRelev\xE9 historique du 12/12/2026\r\n\r\n08:15 D\xE9"
                              "faut \x80 secteur 1\r\n\tfin\r\n");
    QCOMPARE(ReadBytes(path), expected);
    QCOMPARE(LoadReadoutLog(path), lines);
    // Saving what was loaded must give the same bytes again, so a load followed by a save leaves a
    // plain log as it was.
    SaveReadoutLog(path, LoadReadoutLog(path));
    QCOMPARE(ReadBytes(path), expected);

    // A character the code page lacks cannot pass as another one.
    SaveReadoutLog(path, {QStringLiteral("Ω and ✓")});
    // Each character outside the code page becomes one question mark, so the line keeps its length
    // in characters.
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
    // Once saved from its loaded lines, the file no longer counts as rich text, yet it reads back
    // as the same lines.
    SaveReadoutLog(path, LoadReadoutLog(path));
    QVERIFY(!IsRichText(ReadBytes(path)));
    QCOMPARE(ReadoutLogLines(ReadBytes(path)), ReadoutLogLines(OlderRichText));
}

void TestReadoutFile::richTextEscapes_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // The space ending a control word belongs to it and is dropped, so "\b gras" gives "gras"; of
    // the two spaces after \b0 the second is text.
    QTest::newRow("control word ends at its space") << QByteArray("{\\rtf1 \\b gras\\b0  fin}") << "gras fin";
    QTest::newRow("negative unicode, two fallbacks") << QByteArray("{\\rtf1\\uc2\\u-4064??x}") << QString(QChar(0xF020)) + "x";
    QTest::newRow("fallback as a hex escape") << QByteArray("{\\rtf1\\u233\\'e9t\\'e9}") << "été";
    // Groups opened by \info, \* or \pict give no text, whatever they hold; only a and b remain.
    QTest::newRow("hidden groups") << QByteArray("{\\rtf1{\\info{\\title T}}{\\*\\x y}a{\\pict 0123}b}") << "ab";
    // \line becomes a line feed and \~ a non-breaking space.
    QTest::newRow("line and non-breaking space") << QByteArray("{\\rtf1 a\\line b\\~c}") << "a\nb\u00A0c";
    // Input that ends inside a hex escape and an open group still gives its text, here "ae", with
    // no error.
    QTest::newRow("cut escape at the end") << QByteArray("{\\rtf1 a\\'e") << "ae";
    // Closing braces beyond the opened ones are ignored, and the text after them is still read.
    QTest::newRow("unbalanced braces") << QByteArray("{\\rtf1 a}}}b{") << "ab";
    QTest::newRow("overlong number") << QByteArray("{\\rtf1\\u99999999999999999999 z}") << "z";
}

void TestReadoutFile::richTextEscapes()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    const QString shown = RichTextPlainText(rtf);
    // Every row, the overlong number included, must give no more characters than the rich text has
    // bytes.
    QVERIFY(shown.size() <= rtf.size());
    // For the overlong number only the final z is fixed; what the digits become is not compared.
    if (QByteArray(QTest::currentDataTag()) == "overlong number")
        QVERIFY(shown.endsWith(QLatin1Char('z')));
    else
        QCOMPARE(shown, text);
}

void TestReadoutFile::fileFoundWhateverTheCase()
{
    QTemporaryDir dir;
    // With no file of any case present, the name is joined to the folder as given.
    QCOMPARE(ReadoutFilePath(dir.path(), QStringLiteral("HISTO.TXT")),
             QDir(dir.path()).filePath(QStringLiteral("HISTO.TXT")));
    // With a lower-case file present, its real name is returned, so reading and saving both go to
    // it.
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
    // The message names the file by its name alone, not its path, and gives the cause in
    // parentheses.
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
    // The folder loses its write permission; a user whose rights override it may still save, so
    // the old bytes are checked only when the save was refused.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    bool refused = false;
    try {
        SaveReadoutLog(missing, {QStringLiteral("nouveau")});
    } catch (const ReadoutFileError &error) {
        refused = true;
        QVERIFY(error.message().startsWith(QStringLiteral("Écriture impossible : CEI.TXT (")));
    }
    // Write permission comes back before the check so that QTemporaryDir can remove the folder at
    // the end.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (refused)
        QCOMPARE(ReadBytes(missing), QByteArray("ancien\r\n"));
}

// What is not a regular file of the folder is not read, whatever it leads
// to: a FIFO would hang the program, a device fill its memory, a link show a
// file from elsewhere. The error names the file.
void TestReadoutFile::onlyRegularFilesRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a device") << "device";
    QTest::newRow("link to a file outside") << "outside";
}

void TestReadoutFile::onlyRegularFilesRead()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString outside = QDir(dir.path()).filePath(QStringLiteral("outside.txt"));
    WriteBytes(outside, "secret\r\n");
    // The site folder sits inside the temporary folder with outside.txt beside it, so a link from
    // the site leads out of it.
    const QString site = QDir(dir.path()).filePath(QStringLiteral("00000001"));
    QVERIFY(QDir().mkdir(site));
    const QString path = QDir(site).filePath(QStringLiteral("HISTO.TXT"));
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(kind == u"device" ? QStringLiteral("/dev/null") : outside, path));

    QString message;
    // A read that opened the FIFO would block waiting for a writer; ReadWithoutHanging turns that
    // wait into a failed comparison rather than a hung test.
    ReadWithoutHanging(path, [&] {
        try {
            LoadReadoutLog(path);
        } catch (const ReadoutFileError &error) {
            message = error.message();
        }
    });
    // All three kinds must give this same message.
    QCOMPARE(message, QStringLiteral("Lecture impossible : HISTO.TXT (ce n'est pas un fichier ordinaire)"));
}

// A save replaces a link, a dangling one or a FIFO at the file's name with
// the file itself: nothing is written or made outside the site folder, and
// no temporary file is left.
void TestReadoutFile::savedOverLinksNotThroughThem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a file outside") << "outside";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("FIFO") << "fifo";
}

void TestReadoutFile::savedOverLinksNotThroughThem()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString outside = QDir(dir.path()).filePath(QStringLiteral("outside.txt"));
    if (kind == u"outside")
        WriteBytes(outside, "secret\r\n");
    const QString site = QDir(dir.path()).filePath(QStringLiteral("00000001"));
    QVERIFY(QDir().mkdir(site));
    const QString path = QDir(site).filePath(QStringLiteral("CEI.TXT"));
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(outside, path));

    SaveReadoutLog(path, {QStringLiteral("nouveau")});
    // The name now holds a regular file, not a link: the link was replaced, not written through.
    const QFileInfo saved(path);
    QVERIFY(saved.isFile() && !saved.isSymLink());
    QCOMPARE(ReadBytes(path), QByteArray("nouveau\r\n"));
    // Listing hidden and system entries too catches any temporary file or leftover FIFO beside the
    // log.
    QCOMPARE(QDir(site).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"CEI.TXT"});
    // A link to outside leaves that file with its old bytes; a dangling link or a FIFO must not
    // have made a file there.
    if (kind == u"outside")
        QCOMPARE(ReadBytes(outside), QByteArray("secret\r\n"));
    else
        QVERIFY(!QFileInfo::exists(outside));
}

void TestReadoutFile::failuresTellTheirCause_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("saved onto a folder") << "folder"
                                         << "Écriture impossible : HISTO.TXT (un dossier porte ce nom)";
    QTest::newRow("saved on a full disk") << "full"
                                          << "Écriture impossible : HISTO.TXT (disque plein)";
    QTest::newRow("log the user may not read") << "unreadable"
                                               << "Lecture impossible : HISTO.TXT (accès refusé)";
}

// The message names the log and the true cause, and a failed save leaves the
// old log whole.
void TestReadoutFile::failuresTellTheirCause()
{
    QFETCH(QString, fault);
    QTemporaryDir dir;
    const QString site = QDir(dir.path()).filePath(QStringLiteral("00000001"));
    QVERIFY(QDir().mkdir(site));
    const QString path = QDir(site).filePath(QStringLiteral("HISTO.TXT"));
    // Each line is 71 characters plus CR LF, 73 bytes, so the save writes 200 × 73 = 14,600 bytes.
    const QStringList lines(200,
                            QStringLiteral("08:15 MES secteur 1 par le code 0001, clavier 2, mise en service totale"));
    // told returns the error's message, or "no failure" when the work throws nothing, so an
    // unexpected success shows up in the comparison.
    const auto told = [&](const std::function<void()> &work) {
        try {
            work();
        } catch (const ReadoutFileError &error) {
            return error.message();
        }
        return QStringLiteral("no failure");
    };
    // A message left unset ends in QSKIP rather than in a failure.
    std::optional<QString> message;
    if (fault == u"folder") {
        QVERIFY(QDir().mkdir(path));
        message = told([&] { SaveReadoutLog(path, lines); });
        QVERIFY(QFileInfo(path).isDir());
    }
    if (fault == u"full") {
        message = InSmallFileSystem(site, 64 * 1024, [&] {
            WriteBytes(path, "ancien\r\n");
            QFile filler(QDir(site).filePath(QStringLiteral("FILLER")));
            if (!filler.open(QIODevice::WriteOnly))
                return QStringLiteral("no filler");
            // Fills the file system with 4096-byte blocks until a write comes up short or a flush
            // fails, leaving the save no room.
            while (filler.write(QByteArray(4096, 'x')) == 4096 && filler.flush()) {
            }
            const QString failure = told([&] { SaveReadoutLog(path, lines); });
            // The failure is returned only while the old log is still there byte for byte;
            // otherwise the returned text cannot match the expected message.
            return ReadBytes(path) == "ancien\r\n" ? failure : QStringLiteral("old log lost");
        });
    }
    if (fault == u"unreadable") {
        WriteBytes(path, "ancien\r\n");
        // The log loses every permission bit, while ExeOther on both folders lets another user
        // reach it, so the load fails on the file itself.
        QVERIFY(QFile::setPermissions(path, {}));
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(site, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
        message = AsPlainUser([&] { return told([&] { LoadReadoutLog(path); }); });
    }
    if (!message)
        QSKIP("this machine cannot bring that fault about");
    // QTEST compares the message with the row's "message" column.
    QTEST(*message, "message");
}

// A log far larger than any read-out (a few gigabytes, sparse) is refused by
// its size, before it is read: it costs neither the time nor the memory.
void TestReadoutFile::oversizedLogIsRefusedAtOnce()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("HISTO.TXT"));
    // 3LL << 30 is 3 × 1,073,741,824 = 3,221,225,472 bytes.
    QVERIFY(MakeSparseFile(path, 3LL << 30));
    const qint64 memoryBefore = PeakMemory();
    QElapsedTimer clock;
    clock.start();
    try {
        LoadReadoutLog(path);
        QFAIL("an oversized log was read");
    } catch (const ReadoutFileError &error) {
        QCOMPARE(error.message(), QStringLiteral("Lecture impossible : HISTO.TXT (fichier trop grand pour un relevé)"));
    }
    const qint64 memoryTaken = PeakMemory() - memoryBefore;
    // The time is only logged, not asserted.
    qInfo("refused in %lld ms, %lld kB more memory at the peak", clock.elapsed(), memoryTaken / 1024);
    // 64 << 20 is 64 MiB, far below the file's 3 GiB, so the peak stays under it only if the
    // content was never loaded.
    QVERIFY2(memoryTaken < 64 << 20, qPrintable(QString::number(memoryTaken)));
}

QTEST_GUILESS_MAIN(TestReadoutFile)
#include "test_readout_file.moc"
