/*
 * Each plugIn starts a new simulator and points the port's link and VK510_PORTS at its device.
 * Assigning m_sim destroys any previous simulator first.
 */
#include "tests/support/SwappableMeter.h"

#include <QFile>

SwappableMeter::SwappableMeter(int port)
    : m_port(port), m_link(m_dir.filePath(QStringLiteral("ttyMeter")))
{
}

bool SwappableMeter::plugIn(const QStringList &args)
{
    m_sim = std::make_unique<MeterSimulator>(args);
    if (!m_sim->start(m_port))
        return false;
    QFile::remove(m_link);
    if (!QFile::link(m_sim->devicePath(), m_link))
        return false;
    // Example: port 7 gives "7=<folder>/ttyMeter".
    qputenv("VK510_PORTS", QStringLiteral("%1=%2").arg(m_port).arg(m_link).toLocal8Bit());
    return true;
}

void SwappableMeter::unplug()
{
    m_sim.reset();
    QFile::remove(m_link);
}
