#pragma once

// The print preview as the installer sees it: opened over the form that
// asked for it, over most of the screen, its first page whole in view and
// large enough to read.

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QStringList>

// What keeps the preview from showing its page readably, one line a fault.
inline QStringList PreviewFaults(QWidget *shown, const QWidget *owner)
{
    auto *dialog = qobject_cast<QPrintPreviewDialog *>(shown);
    if (!dialog)
        return {QStringLiteral("no print preview")};
    QStringList faults;
    if (dialog->parentWidget() != owner)
        faults << QStringLiteral("opened over another window");
    const QRect screen = dialog->screen()->availableGeometry();
    const QSize size = dialog->size();
    if (size.width() < screen.width() * 3 / 4 || size.height() < screen.height() * 3 / 4 ||
        size.width() > screen.width() || size.height() > screen.height())
        faults << QStringLiteral("%1 × %2 on a screen of %3 × %4")
                      .arg(size.width())
                      .arg(size.height())
                      .arg(screen.width())
                      .arg(screen.height());
    const auto *preview = dialog->findChild<QPrintPreviewWidget *>();
    if (preview->zoomMode() != QPrintPreviewWidget::FitInView)
        faults << QStringLiteral("zoom mode %1, not the page fitted").arg(int(preview->zoomMode()));
    const auto *view = preview->findChild<QGraphicsView *>();
    const QGraphicsItem *first = nullptr;
    for (const QGraphicsItem *page : view->scene()->items())
        if (!first || page->sceneBoundingRect().top() < first->sceneBoundingRect().top())
            first = page;
    if (!first)
        return faults << QStringLiteral("no page shown");
    const QRect page = view->mapFromScene(first->sceneBoundingRect()).boundingRect();
    if (!view->viewport()->rect().contains(page))
        faults << QStringLiteral("the first page is not whole in view");
    if (page.height() < screen.height() * 2 / 3)
        faults << QStringLiteral("the page is drawn %1 pixels high on a screen of %2")
                      .arg(page.height())
                      .arg(screen.height());
    return faults;
}
