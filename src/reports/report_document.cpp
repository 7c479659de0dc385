/*
 * Holds a report's layout as data. ReportDocument owns its bands and each ReportBand owns its
 * elements, both through unique_ptr in vectors, so the references returned by addBand and the
 * element adders stay valid as more are added. Elements are found by name through a linear search
 * of the bands in the order they were added, and the first match wins.
 */
#include "reports/report_document.h"

#include "platform/ui/program_fonts.h"

namespace reports {

ReportBand::ReportBand(BandKind kind, QString name, double height, QFont font)
    : m_kind(kind)
    , m_name(std::move(name))
    , m_height(height)
    , m_font(std::move(font))
{
}

// Each element starts in the band's font, which is the document font as it was when the band was
// added; later changes to document.font do not reach existing bands.
ReportElement &ReportBand::add(ElementKind kind, const QString &name, const QRectF &rect, const QString &text)
{
    auto element = std::make_unique<ReportElement>();
    element->name = name;
    element->kind = kind;
    element->rect = rect;
    element->text = text;
    element->font = m_font;
    // Storing a unique_ptr keeps the returned reference valid when the vector grows.
    m_elements.push_back(std::move(element));
    return *m_elements.back();
}

ReportElement &ReportBand::label(const QString &name, const QRectF &rect, const QString &text)
{
    return add(ElementKind::Label, name, rect, text);
}

ReportElement &ReportBand::field(const QString &name, const QRectF &rect, dbase::Dataset &dataset,
                                 const QString &fieldName, bool masked)
{
    ReportElement &element = add(ElementKind::DataField, name, rect, {});
    element.dataset = &dataset;
    element.fieldName = fieldName;
    element.masked = masked;
    return element;
}

ReportElement &ReportBand::line(const QString &name, const QRectF &rect)
{
    return add(ElementKind::Line, name, rect, {});
}

ReportElement &ReportBand::frame(const QString &name, const QRectF &rect, const QString &title)
{
    return add(ElementKind::Frame, name, rect, title);
}

ReportElement &ReportBand::printDate(const QString &name, const QRectF &rect, const QString &text)
{
    return add(ElementKind::PrintDate, name, rect, text);
}

ReportElement &ReportBand::pageNumber(const QString &name, const QRectF &rect, const QString &text)
{
    return add(ElementKind::PageNumber, name, rect, text);
}

ReportElement *ReportBand::element(const QString &name) const
{
    // Returns the first match, so a duplicate name hides the later element.
    for (const auto &element : m_elements)
        if (element->name == name)
            return element.get();
    return nullptr;
}

ReportDocument::ReportDocument()
    : font(ui::SansFont(10))
{
}

ReportBand &ReportDocument::addBand(BandKind kind, const QString &name, double height)
{
    // SubDetail bands may repeat; a second band of any other kind throws, e.g. a second Detail
    // band.
    if (kind != BandKind::SubDetail && band(kind))
        throw ReportError("a report has one band of each kind: " + name.toStdString());
    m_bands.push_back(std::make_unique<ReportBand>(kind, name, height, font));
    return *m_bands.back();
}

ReportBand *ReportDocument::band(BandKind kind) const
{
    for (const auto &band : m_bands)
        if (band->kind() == kind)
            return band.get();
    return nullptr;
}

QList<ReportBand *> ReportDocument::bands(BandKind kind) const
{
    QList<ReportBand *> found;
    for (const auto &band : m_bands)
        if (band->kind() == kind)
            found << band.get();
    return found;
}

ReportElement *ReportDocument::element(const QString &name) const
{
    // Searches bands in the order they were added; a name used in two bands finds the first band's
    // element.
    for (const auto &band : m_bands)
        if (ReportElement *element = band->element(name))
            return element;
    return nullptr;
}

void ReportDocument::setEnabled(const QString &name, bool enabled)
{
    ReportElement *found = element(name);
    // A name that matches no element throws rather than being ignored.
    if (!found)
        throw ReportError("no report element " + name.toStdString());
    found->enabled = enabled;
}

QSizeF ReportDocument::bodySize() const
{
    // A4 is 210 x 297 mm, so 10 mm margins leave a 190 x 277 body.
    const QSizeF page = pageSize.size(QPageSize::Millimeter);
    return {page.width() - margins.left() - margins.right(), page.height() - margins.top() - margins.bottom()};
}

} // namespace reports
