#pragma once

#include "sim/simulated_central.h"

#include <QThread>

#include <functional>

// The simulated central in a thread of its own, so that its time is not the
// program's. `setUp` runs in that thread once the central is made (listen,
// encipher, pace its line).
class CentralThread {
public:
    explicit CentralThread(const std::function<void(SimulatedCentral &)> &setUp)
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        run([&] {
            m_central = new SimulatedCentral;
            setUp(*m_central);
        });
    }
    ~CentralThread()
    {
        run([&] { delete m_central; });
        m_thread.quit();
        m_thread.wait();
    }
    CentralThread(const CentralThread &) = delete;
    CentralThread &operator=(const CentralThread &) = delete;

    // Runs `action` in the central's thread and waits for it.
    void run(const std::function<void()> &action)
    {
        QMetaObject::invokeMethod(&m_context, action, Qt::BlockingQueuedConnection);
    }
    SimulatedCentral &central() { return *m_central; }

private:
    QThread m_thread;
    QObject m_context; // lives in the central's thread
    SimulatedCentral *m_central = nullptr;
};
