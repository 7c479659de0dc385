/*
 * Opens a raw pseudo-terminal pair and keeps both ends open. The master end is the test's side: it
 * is made non-blocking and watched by a socket notifier that emits each chunk it reads. The
 * slave's path is what the program opens. Call open() first, before writing, waiting or asking for
 * the path. close() releases both descriptors and also runs from the destructor.
 */
#include "sim/pseudo_terminal.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal(QObject *parent)
    : QObject(parent)
{
}

PseudoTerminal::~PseudoTerminal()
{
    close();
}

bool PseudoTerminal::open()
{
    if (openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0)
        return false;
    // The slave stays open here so the program closing its side is not a
    // hang-up for us.
    termios tio{};
    tcgetattr(m_slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(m_slave, TCSANOW, &tio);
    // Non-blocking, so the notifier's read never stalls the event loop; EAGAIN then only means
    // that nothing is left.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_devicePath = QString::fromLocal8Bit(ptsname(m_master));
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char buffer[512];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        // A read of zero, or an error other than EAGAIN or EINTR, turns the notifier off so it
        // stops firing on a dead line.
        if (n > 0)
            emit bytesRead(QByteArray(buffer, n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            m_notifier->setEnabled(false);
    });
    return true;
}

void PseudoTerminal::write(const QByteArray &bytes)
{
    if (m_master < 0)
        return;
    const ssize_t written = ::write(m_master, bytes.constData(), size_t(bytes.size()));
    Q_UNUSED(written);
}

bool PseudoTerminal::waitForBytes(int ms) const
{
    pollfd line{m_master, POLLIN, 0};
    return m_master >= 0 && ::poll(&line, 1, ms) == 1 && (line.revents & POLLIN);
}

void PseudoTerminal::close()
{
    m_notifier.reset();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
}
