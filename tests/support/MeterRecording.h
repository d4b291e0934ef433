#pragma once
// A recording against the meter simulator, driven as a test needs it: the settings file,
// the link's first connection, and one sample taken at a time with the readings the meter
// sends for it.

#include <QByteArray>
#include <QString>
#include <QStringList>

class MainWindowRig;
class MeterSimulator;
class SwappableMeter;

/// How long a test waits for the link to do something it does about once a second.
constexpr int LinkWaitMs = 10000;

/// The text of "Q520.ini" with a unit setting ("0" ˚C, "1" K, "2" ˚F) and an interval.
QByteArray settings(const QByteArray &unit, const QByteArray &interval);

/// Whether the main window learns the meter's model within LinkWaitMs.
bool connected(MainWindowRig &rig);

/// Plugs the meter in with these switches, loads the main window and waits for the link.
bool plugInAndConnect(SwappableMeter &device, const QStringList &meter, MainWindowRig &rig);

/// The meter's readings of one sample: tenths of a degree Fahrenheit or "open" for the fifth
/// value (Set) and T1 to T4.
using Readings = QStringList;

/// The text the link gives for a reading.
QString readingText(const QString &tenths);

/// Has the meter send these readings, waits until the link holds them, and takes one sample
/// as a tick of the recording timer takes it (the recording's own interval should be long
/// enough that no other tick comes).
bool takeSample(MeterSimulator &sim, MainWindowRig &rig, const Readings &readings);
