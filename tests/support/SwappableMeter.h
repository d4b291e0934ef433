#pragma once
// A meter that can be unplugged and plugged in again at the same port number: the port
// number names a symbolic link, which each new simulator takes over.

#include "tests/support/MeterSimulator.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class SwappableMeter
{
  public:
    explicit SwappableMeter(int port);
    SwappableMeter(const SwappableMeter &) = delete;
    SwappableMeter &operator=(const SwappableMeter &) = delete;

    /// Starts a simulator with these switches and points the port at it; false when it did
    /// not start.
    bool plugIn(const QStringList &args);
    /// The meter and its device node go away, as a pulled cable takes the port with it.
    void unplug();
    MeterSimulator &sim() { return *m_sim; }

  private:
    int m_port;
    QTemporaryDir m_dir;
    QString m_link;
    std::unique_ptr<MeterSimulator> m_sim;
};
