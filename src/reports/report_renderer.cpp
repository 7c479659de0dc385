#include "reports/report_renderer.h"

#include "platform/ui/accessible_names.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLayout>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace reports {

namespace {

constexpr double PenWidthMm = 0.25;
// The gap between a frame's left edge and its title, and around the title.
constexpr double TitleIndentMm = 3;
constexpr double TitlePaddingMm = 0.8;
// A text too wide for its box is set smaller, never below this share of its
// size nor below the smallest size that still reads well on paper.
constexpr double SmallestShare = 0.7;
constexpr double SmallestPointSize = 6;
constexpr double PointSizeStep = 0.25;
// The preview redraws every page it holds when pages are added, so the
// pages laid out meanwhile join it in batches.
constexpr int PreviewRefreshMs = 250;
// The share of the screen the preview opens over.
constexpr double PreviewScreenShare = 0.9;

// Millimetres to the painter's device units (the origin is the top left
// corner of the printable area).
class DeviceScale {
public:
    explicit DeviceScale(const QPaintDevice &device)
        : m_x(device.logicalDpiX() / 25.4)
        , m_y(device.logicalDpiY() / 25.4)
    {
    }
    QRectF operator()(const QRectF &mm) const
    {
        return {mm.x() * m_x, mm.y() * m_y, mm.width() * m_x, mm.height() * m_y};
    }
    double x(double mm) const { return mm * m_x; }

private:
    double m_x;
    double m_y;
};

void DrawFrameTitle(QPainter &painter, const DeviceScale &scale, const PlacedItem &item)
{
    painter.setFont(item.font);
    const QFontMetricsF metrics(item.font, painter.device());
    const double padding = scale.x(TitlePaddingMm);
    const QRectF frame = scale(item.rect);
    QRectF title(frame.left() + scale.x(TitleIndentMm), frame.top() - metrics.height() / 2,
                 metrics.horizontalAdvance(item.text) + 2 * padding, metrics.height());
    painter.fillRect(title, Qt::white);
    painter.drawText(title, Qt::AlignCenter | Qt::TextSingleLine, item.text);
}

void DrawText(QPainter &painter, const QRectF &box, const PlacedItem &item)
{
    const FittedText fitted = FitText(item.text, item.font, item.alignment, box, painter.device());
    painter.setFont(fitted.font);
    // Clipped only where even the smallest wrapped text cannot fit, so it
    // never runs into its neighbour.
    painter.save();
    painter.setClipRect(box);
    painter.drawText(box, fitted.flags, item.text);
    painter.restore();
}

void DrawItem(QPainter &painter, const DeviceScale &scale, const PlacedItem &item)
{
    switch (item.kind) {
    case ElementKind::Line:
        painter.drawLine(scale(item.rect).topLeft(), scale(item.rect).bottomRight());
        return;
    case ElementKind::Frame:
        painter.drawRect(scale(item.rect));
        if (!item.text.isEmpty())
            DrawFrameTitle(painter, scale, item);
        return;
    case ElementKind::Label:
    case ElementKind::DataField:
    case ElementKind::PrintDate:
    case ElementKind::PageNumber:
        if (item.text.isEmpty())
            return;
        DrawText(painter, scale(item.rect), item);
        return;
    }
}

// The preview opens over most of the screen with its first page whole in
// view, large enough to read; never narrower than its tool bar, whose last
// buttons (page set-up, print) would otherwise fall into the overflow menu.
// A dialog with a parent starts at Qt's smallest size, which the size hint
// would only widen to the tool bar's size.
void SizePreview(QPrintPreviewDialog &dialog, QPrintPreviewWidget &view)
{
    QSize size = dialog.sizeHint();
    if (const QScreen *screen = dialog.screen())
        size = (screen->availableSize() * PreviewScreenShare).expandedTo(size).boundedTo(screen->availableSize());
    dialog.resize(size);
    view.setZoomMode(QPrintPreviewWidget::FitInView);
}

// A way out of the preview of its own, beside Escape: a desktop without
// window decorations gives the window no close button. It is no default
// button: Return in the page number goes to that page, and Return elsewhere
// in the preview closes nothing.
void AddCloseButton(QPrintPreviewDialog &dialog)
{
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *close = buttons->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole);
    close->setAutoDefault(false);
    // The dialog's own layout runs to its edges, for the pages.
    const QStyle *style = dialog.style();
    buttons->setContentsMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin), 0,
                                style->pixelMetric(QStyle::PM_LayoutRightMargin),
                                style->pixelMetric(QStyle::PM_LayoutBottomMargin));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.layout()->addWidget(buttons);
}

// Qt's tool bar keeps its buttons out of the Tab chain; the preview's are
// its only way to turn, zoom or print, so the keyboard reaches them too
// (Space presses the one that has the focus). Its page number and zoom list
// have no caption: a reader of the screen names them by their purpose.
void SetUpTools(QPrintPreviewDialog &dialog)
{
    for (QToolBar *tools : dialog.findChildren<QToolBar *>()) {
        for (QToolButton *button : tools->findChildren<QToolButton *>())
            if (!button->objectName().startsWith(QLatin1String("qt_")))
                button->setFocusPolicy(Qt::TabFocus);
        for (QComboBox *zoom : tools->findChildren<QComboBox *>())
            ui::SetSpokenName(zoom, QStringLiteral("Zoom"));
        for (QLineEdit *page : tools->findChildren<QLineEdit *>())
            if (!qobject_cast<QComboBox *>(page->parentWidget()))
                page->setAccessibleName(QStringLiteral("Page"));
    }
}

class SystemOutput final : public ReportOutput {
public:
    bool hasPrinter() override { return !QPrinterInfo::defaultPrinter().isNull(); }

    bool print(const ReportPages &report) override
    {
        if (report.pages.isEmpty())
            return true;
        QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        printer.setDocName(report.title);
        SetUpDevice(printer, report);
        QPainter painter;
        if (!painter.begin(&printer))
            return false;
        DrawPages(painter, printer, report);
        return painter.end();
    }

    void preview(PageSource &source, QWidget *parent) override
    {
        bool layingOut = true;
        while (layingOut && PageCount(source.pages()) == 0)
            layingOut = source.layOutPage();
        QList<ReportPages> shown = source.pages();
        if (PageCount(shown) == 0)
            return;
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(source.title());
        SetUpDevice(printer, shown.first());
        QPrintPreviewDialog dialog(&printer, parent);
        dialog.setWindowTitle(source.title());
        auto *view = dialog.findChild<QPrintPreviewWidget *>();
        AddCloseButton(dialog);
        SetUpTools(dialog);
        SizePreview(dialog, *view);

        // The dialog's first paint and the refreshes below draw the pages
        // laid out so far; any other request (printing, a new page set-up)
        // wants them all and waits for the layout to finish.
        bool drawSoFar = true;
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
            if (!drawSoFar)
                while (layingOut)
                    layingOut = source.layOutPage();
            drawSoFar = false;
            shown = source.pages();
            QPainter painter(target);
            bool first = true;
            for (const ReportPages &report : shown) {
                DrawPages(painter, *target, report, first);
                first = first && report.pages.isEmpty();
            }
        });

        // The other pages are laid out one at a time between the events, so
        // the preview answers meanwhile and can be closed at any time.
        QTimer layout;
        QElapsedTimer sinceRefresh;
        sinceRefresh.start();
        QObject::connect(&layout, &QTimer::timeout, &dialog, [&] {
            if (layingOut)
                layingOut = source.layOutPage();
            if (!layingOut || sinceRefresh.elapsed() >= PreviewRefreshMs) {
                if (PageCount(source.pages()) != view->pageCount()) {
                    drawSoFar = true;
                    view->updatePreview();
                }
                sinceRefresh.restart();
            }
            if (!layingOut)
                layout.stop();
        });
        layout.start(0);
        dialog.exec();
    }
};

ReportOutput *InstalledOutput = nullptr;

} // namespace

qsizetype PageCount(const QList<ReportPages> &reports)
{
    qsizetype count = 0;
    for (const ReportPages &report : reports)
        count += report.pages.size();
    return count;
}

FittedText FitText(const QString &text, const QFont &font, Qt::Alignment alignment, const QRectF &box,
                   QPaintDevice *device)
{
    const int oneLine = int(alignment) | Qt::TextSingleLine;
    // A face taller than the one the box was drawn for needs a smaller size
    // even for a short text.
    const auto onOneLine = [&](const QFont &f) {
        const QFontMetricsF metrics(f, device);
        return metrics.horizontalAdvance(text) <= box.width() && metrics.height() <= box.height() + 1e-6;
    };
    const double size = font.pointSizeF();
    if (size <= 0 || onOneLine(font))
        return {font, oneLine, true};
    const double smallest = std::min(size, std::max(SmallestPointSize, size * SmallestShare));
    const auto sized = [&font](double points) {
        QFont f = font;
        f.setPointSizeF(points);
        return f;
    };
    // Smaller on one line first: the box's line stays a line.
    for (double points = size - PointSizeStep; points >= smallest - 1e-9; points -= PointSizeStep) {
        const QFont f = sized(points);
        if (onOneLine(f))
            return {f, oneLine, true};
    }
    // Then wrapped at the word breaks, as large as the box's height allows.
    const int horizontal = int(alignment & Qt::AlignHorizontal_Mask);
    for (const int wrap : {int(Qt::TextWordWrap), int(Qt::TextWrapAnywhere)}) {
        const int flags = horizontal | int(Qt::AlignVCenter) | wrap;
        for (double points = size; points >= smallest - 1e-9; points -= PointSizeStep) {
            const QFont f = sized(points);
            const QRectF needed = QFontMetricsF(f, device).boundingRect(box, flags, text);
            if (needed.width() <= box.width() + 1e-6 && needed.height() <= box.height() + 1e-6)
                return {f, flags, true};
        }
    }
    return {sized(smallest), horizontal | int(Qt::AlignTop) | int(Qt::TextWrapAnywhere), false};
}

void SetUpDevice(QPagedPaintDevice &device, const ReportPages &report)
{
    device.setPageLayout(QPageLayout(report.pageSize, QPageLayout::Portrait, report.margins, QPageLayout::Millimeter));
}

void DrawPages(QPainter &painter, QPagedPaintDevice &device, const ReportPages &report, bool first)
{
    const DeviceScale scale(device);
    QPen pen(Qt::black);
    pen.setWidthF(scale.x(PenWidthMm));
    for (const ReportPage &page : report.pages) {
        if (!first)
            device.newPage();
        first = false;
        painter.setPen(pen);
        for (const PlacedItem &item : page.items)
            DrawItem(painter, scale, item);
    }
}

bool WritePdf(const ReportPages &report, const QString &path)
{
    if (report.pages.isEmpty())
        return false;
    QPdfWriter writer(path);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Paramétrage VARNELIS"));
    SetUpDevice(writer, report);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    DrawPages(painter, writer, report);
    return painter.end();
}

ReportOutput *SetReportOutput(ReportOutput *output)
{
    ReportOutput *previous = InstalledOutput;
    InstalledOutput = output;
    return previous;
}

ReportOutput &CurrentReportOutput()
{
    static SystemOutput system;
    return InstalledOutput ? *InstalledOutput : system;
}

} // namespace reports
