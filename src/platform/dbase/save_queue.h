#pragma once

#include "platform/dbase/dbffile.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace dbase {

// Saves groups of tables on a thread of its own, so that the thread that
// queues them never waits for the disk. Each group is saved together
// (DbfFile::saveTogether), one group after another in the order queued:
// what reaches the disk, and in which order, is what the same saves made in
// turn would give, and a kill leaves each group wholly old or wholly new.
// Once a group fails, the groups queued after it are not saved: a later
// group may have been built on the one that failed.
class SaveQueue : public QObject {
    Q_OBJECT
public:
    struct Table {
        DbfFile file;
        QString path;
    };
    using Group = QList<Table>;

    explicit SaveQueue(QObject *parent = nullptr);
    // Waits for the groups queued; what they report is no longer told.
    ~SaveQueue() override;

    void save(Group group);
    // Saves a group at once, on the caller's thread.
    static void saveNow(Group &group);
    // Groups queued and not yet reported.
    int pending() const { return m_pending; }
    // Waits for every group queued, then reports each at once.
    void waitForAll();

signals:
    // Reported in the order queued, on the thread that owns the queue.
    void saved();
    // The group could not be written and is as it was (the exception thrown
    // by the save, mostly DbError); the groups after it are dropped without
    // a report of their own.
    void failed(std::exception_ptr error);

private:
    void work();
    void report(std::exception_ptr error);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Group> m_groups; // the first is being saved
    bool m_closing = false;
    bool m_failed = false;   // the worker's own
    int m_pending = 0;       // the owner's thread's own, as is:
    bool m_refusing = false; // a failure has been reported
    std::thread m_worker;
};

} // namespace dbase
