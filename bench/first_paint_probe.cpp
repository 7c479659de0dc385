// Preloaded into a Qt program (LD_PRELOAD) by the start-up benchmark: once
// the program's first window has drawn its first frame, writes the
// monotonic clock's reading in nanoseconds to the descriptor that
// FIRST_PAINT_FD names, and ends the program's event loop, so that the
// program itself is timed unchanged, from its exec to its first frame.
#include <QCoreApplication>
#include <QEvent>

#include <string>
#include <time.h>
#include <unistd.h>

namespace {

void ReportFirstFrame()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::string reading = std::to_string(qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec) + '\n';
    const int fd = qEnvironmentVariableIntValue("FIRST_PAINT_FD");
    if (write(fd, reading.data(), reading.size()) != qsizetype(reading.size()))
        _exit(2);
    QCoreApplication::exit(0);
}

class FirstPaintWatch : public QObject {
protected:
    // A window's widgets are painted one after the other within one event;
    // a call queued at the first of them runs once the whole frame is drawn.
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && receiver->isWidgetType() && !m_seen) {
            m_seen = true;
            QMetaObject::invokeMethod(qApp, &ReportFirstFrame, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_seen = false;
};

void WatchFirstPaint()
{
    QCoreApplication::instance()->installEventFilter(new FirstPaintWatch);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchFirstPaint)
