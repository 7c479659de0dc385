#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <functional>

// Notes when a widget has been painted, so that a benchmark times what the
// user waits for: the window drawn, not only its contents made ready.
class PaintWatch : public QObject {
public:
    // `ready` tells whether a paint shows what is waited for; none: any paint.
    explicit PaintWatch(QWidget *widget, std::function<bool()> ready = {})
        : m_ready(std::move(ready))
    {
        widget->installEventFilter(this);
    }

    // Runs the event loop until the widget has been painted ready. A paint
    // is handled within the call that delivers it.
    void wait()
    {
        while (!m_painted)
            QApplication::processEvents();
    }

    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && (!m_ready || m_ready()))
            m_painted = true;
        return false;
    }

private:
    std::function<bool()> m_ready;
    bool m_painted = false;
};
