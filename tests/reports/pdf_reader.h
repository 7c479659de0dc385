#pragma once

// Reads the PDF files the reports write with poppler's tools, a reader that
// shares nothing with the renderer: texts page by page, word boxes in
// points, the document's information and a page as an image.

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

struct PdfWord {
    int page; // from 1
    QString text;
    QRectF box; // points, from the top left corner of the page
};

inline QByteArray RunPoppler(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// The text of each page as pdftotext lays it out.
inline QStringList PdfPageTexts(const QString &pdf)
{
    QStringList pages =
        QString::fromUtf8(RunPoppler(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", pdf, "-"}))
            .normalized(QString::NormalizationForm_KC) // the font's ligatures ("ﬀ") as their letters
            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A line of pdfinfo's answer ("Pages", "Page size"), without its key.
inline QString PdfInfo(const QString &pdf, const QString &key)
{
    const QString info = QString::fromUtf8(RunPoppler(QStringLiteral("pdfinfo"), {pdf}));
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(key)),
                                  QRegularExpression::MultilineOption);
    return line.match(info).captured(1).trimmed();
}

inline QList<PdfWord> PdfWords(const QString &pdf)
{
    const QString html =
        QString::fromUtf8(RunPoppler(QStringLiteral("pdftotext"), {"-bbox", "-enc", "UTF-8", pdf, "-"}));
    static const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        // The XML escapes undone, the font's ligatures ("ﬁ") as their letters.
        const QString text = m.captured(5)
                                 .replace(QLatin1String("&apos;"), QLatin1String("'"))
                                 .replace(QLatin1String("&quot;"), QLatin1String("\""))
                                 .replace(QLatin1String("&lt;"), QLatin1String("<"))
                                 .replace(QLatin1String("&gt;"), QLatin1String(">"))
                                 .replace(QLatin1String("&amp;"), QLatin1String("&"))
                                 .normalized(QString::NormalizationForm_KC);
        words.append({page, text,
                      QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// The first word of that text on the page (0 for any page), or an empty box.
inline PdfWord FindWord(const QList<PdfWord> &words, const QString &text, int page = 0)
{
    for (const PdfWord &word : words)
        if (word.text == text && (page == 0 || word.page == page))
            return word;
    return {};
}

// A page rendered by pdftoppm at the given resolution.
inline QImage PdfPageImage(const QString &pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    RunPoppler(QStringLiteral("pdftoppm"), {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
                                            QString::number(page), "-singlefile", pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

constexpr double PointsPerMm = 72 / 25.4;
