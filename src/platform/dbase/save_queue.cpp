/*
 * A single worker thread, started in the constructor, takes groups from the front of a
 * mutex-guarded deque and saves each with saveNow. The owner's thread queues groups with save and
 * learns each outcome through report, which runs as a queued call. m_failed is touched only by the
 * worker, and m_pending and m_refusing only by the owner's thread, so only m_groups and m_closing
 * need the mutex.
 */
#include "platform/dbase/save_queue.h"

#include <QCoreApplication>

namespace dbase {

SaveQueue::SaveQueue(QObject *parent)
    : QObject(parent)
    , m_worker([this] { work(); })
{
}

SaveQueue::~SaveQueue()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

void SaveQueue::save(Group group)
{
    // After a failure nothing more is saved.
    if (m_refusing)
        return;
    ++m_pending;
    {
        const std::lock_guard lock(m_mutex);
        m_groups.push_back(std::move(group));
    }
    m_changed.notify_all();
}

void SaveQueue::saveNow(Group &group)
{
    QList<std::pair<DbfFile *, QString>> tables;
    for (Table &table : group)
        tables.append({&table.file, table.path});
    DbfFile::saveTogether(tables);
}

void SaveQueue::waitForAll()
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_groups.empty(); });
    }
    // The reports were posted before each group left the queue.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void SaveQueue::work()
{
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_groups.empty() || m_closing; });
        // Closing with groups still queued saves them first; the worker ends only once the deque
        // is empty.
        if (m_groups.empty())
            return;
        Group group = std::move(m_groups.front());
        lock.unlock();
        // After the first failure, later groups are popped without a save or a report.
        if (!m_failed) {
            std::exception_ptr error;
            try {
                saveNow(group);
            } catch (...) {
                error = std::current_exception();
                m_failed = true;
            }
            QMetaObject::invokeMethod(
                this, [this, error] { report(error); }, Qt::QueuedConnection);
        }
        lock.lock();
        // The group leaves only after its report is posted, so waitForAll, woken by the empty
        // deque, finds every report already queued.
        m_groups.pop_front();
        m_changed.notify_all();
    }
}

void SaveQueue::report(std::exception_ptr error)
{
    if (m_refusing)
        return;
    if (!error) {
        --m_pending;
        emit saved();
        return;
    }
    m_refusing = true;
    m_pending = 0;
    emit failed(error);
}

} // namespace dbase
