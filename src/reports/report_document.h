#pragma once

// A printed report as data: a page of bands, each band a strip of elements
// placed in millimetres. The layout pass (report_layout.h) runs the detail
// band over its dataset and turns the document into pages; the renderer
// draws those pages on any paged device.

#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace dbase {
class Dataset;
}

namespace reports {

enum class ElementKind {
    Label,      // a fixed text, which a band's handler may change
    DataField,  // the text of one column of a dataset at its current row
    Line,       // a rule along its rectangle (a zero height or width)
    Frame,      // a rectangle, with its title written over the top edge when it has one
    PrintDate,  // its text followed by the day's date in the short format
    PageNumber, // its text followed by the page's number in the report
};

struct ReportElement {
    QString name; // the designer name, by which a report hides or changes it
    ElementKind kind = ElementKind::Label;
    QRectF rect; // millimetres, from the band's top left corner
    QString text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // A disabled element prints nothing and its place stays empty.
    bool enabled = true;
    // DataField: the column and its dataset. A masked column prints eight
    // asterisks for any stored value and nothing for an empty one, so that
    // no secret reaches the paper.
    dbase::Dataset *dataset = nullptr;
    QString fieldName;
    bool masked = false;
};

// Where a band prints. The page header heads every page, the title follows
// it on the first page only, the column header follows them on every page
// (a one-record report lays its whole form out in it), the detail band
// prints once per row of the report's dataset and each of its sub-detail
// bands after every detail row; the summary follows the last row, and the
// page footer ends every page.
enum class BandKind { PageHeader, Title, ColumnHeader, Detail, SubDetail, Summary, PageFooter };

class ReportBand {
public:
    ReportBand(BandKind kind, QString name, double height, QFont font);

    BandKind kind() const { return m_kind; }
    QString name() const { return m_name; }
    double height() const { return m_height; }

    // A frame on all four sides of the band.
    bool framed = false;
    // The band starts a new page unless it would be the first on its page.
    bool forceNewPage = false;
    // Runs each time before the band is laid out, with the dataset on the
    // row it prints; it may change texts and enable or disable elements.
    std::function<void()> beforePrint;

    // Each adds an element in the band's font (changed through the result)
    // and returns it; the band keeps it at the same address while it lives.
    ReportElement &label(const QString &name, const QRectF &rect, const QString &text);
    ReportElement &field(const QString &name, const QRectF &rect, dbase::Dataset &dataset, const QString &fieldName,
                         bool masked = false);
    ReportElement &line(const QString &name, const QRectF &rect);
    ReportElement &frame(const QString &name, const QRectF &rect, const QString &title = {});
    ReportElement &printDate(const QString &name, const QRectF &rect, const QString &text);
    ReportElement &pageNumber(const QString &name, const QRectF &rect, const QString &text = {});

    const std::vector<std::unique_ptr<ReportElement>> &elements() const { return m_elements; }
    ReportElement *element(const QString &name) const; // nullptr when none

private:
    BandKind m_kind;
    QString m_name;
    double m_height;
    QFont m_font;
    std::vector<std::unique_ptr<ReportElement>> m_elements;

    ReportElement &add(ElementKind kind, const QString &name, const QRectF &rect, const QString &text);
};

class ReportDocument {
public:
    ReportDocument();

    // A4 portrait with 10 mm margins, Arial 10 points, unless changed.
    QPageSize pageSize{QPageSize::A4};
    QMarginsF margins{10, 10, 10, 10};
    QFont font;

    // The rows of the detail band; without a dataset the detail band prints
    // once. A closed dataset has no rows.
    dbase::Dataset *dataset = nullptr;
    // Whether the pages print without any row (the detail band then never
    // prints); when false such a report has no page at all.
    bool printIfEmpty = false;

    // Adds a band; a report has at most one band of each kind except the
    // sub-detail bands, which print in the order they were added.
    ReportBand &addBand(BandKind kind, const QString &name, double height);
    ReportBand *band(BandKind kind) const; // the first of that kind, or nullptr
    QList<ReportBand *> bands(BandKind kind) const;

    // An element of any band by its name; nullptr when none.
    ReportElement *element(const QString &name) const;
    // Enables or disables the named element; ReportError when there is none.
    void setEnabled(const QString &name, bool enabled);

    // The printable size of a page, in millimetres.
    QSizeF bodySize() const;

private:
    std::vector<std::unique_ptr<ReportBand>> m_bands;
};

// A report that names an element it lacks, or that cannot run (the data
// layer raises its own errors as well).
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace reports
