#pragma once
// The channels a meter's samples hold: its inputs and the differences between them, in the
// order of the data store's columns and the graph's lines, and the fifth value "Set". Every
// part that asks which channels a model has, or what a channel's value in a sample is, asks
// here, so the store, the tables and the graph never list them apart.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <vector>

struct MeterData;

struct SampleChannel {
    const char *Name; ///< "T1" ... "T4", "T1-T2", "T3-T4", or "Set" for the fifth value
    int Input;        ///< 0 the fifth value, 1 to 4 an input; a difference's first input
    int Minus;        ///< a difference's second input, taken from the first; 0 otherwise

    bool IsDifference() const { return Minus > 0; }
    /// The inputs a sample must hold for this channel to have a value.
    int InputsNeeded() const { return std::max(Input, Minus); }
    QString NameText() const { return QString::fromLatin1(Name); }
};

/// The channels of a model (a ModelCode) in column order; none for an unknown model.
const std::vector<SampleChannel> &ModelChannels(qint16 model);
/// Their names.
QStringList ModelChannelNames(qint16 model);
/// How many inputs a model's samples hold: 1, 2 or 4; 0 for an unknown model.
int ModelInputs(qint16 model);
/// The channel of a name, in any model, or "Set"; nullptr for any other name.
const SampleChannel *ChannelNamed(QStringView name);

/// A channel's value in a sample as the data store keeps it: an input's text as it stands, a
/// difference as DifferenceText makes it from the inputs.
QString ChannelValue(const MeterData &sample, const SampleChannel &channel);
/// The same as every view shows it: an input after the over-range test (DiffTemp with no
/// second value), so a number at or beyond a limit is its mark; a difference as above.
QString ChannelReading(const MeterData &sample, const SampleChannel &channel);
