/*
 * Fixed channel records serve every model. ModelChannels maps a model code to one of four static
 * lists, and names and input counts are derived from that list. ChannelNamed searches all seven
 * records by name. ChannelValue turns a channel's input numbers into the sample's texts through
 * InputText, and passes a difference's two texts to DifferenceText. ChannelReading then sends a
 * plain input's text through DiffTemp.
 */
#include "link/SampleChannels.h"

#include "link/modZtComm.h"

#include <array>

namespace
{

const SampleChannel kSet{"Set", 0, 0};
const SampleChannel kT1{"T1", 1, 0};
const SampleChannel kT2{"T2", 2, 0};
const SampleChannel kT3{"T3", 3, 0};
const SampleChannel kT4{"T4", 4, 0};
const SampleChannel kT1mT2{"T1-T2", 1, 2};
const SampleChannel kT3mT4{"T3-T4", 3, 4};

// Input 0, or any number outside 1 to 4, falls to SetTemp.
const QString &InputText(const MeterData &sample, int input)
{
    switch (input) {
    case 1:
        return sample.T1;
    case 2:
        return sample.T2;
    case 3:
        return sample.T3;
    case 4:
        return sample.T4;
    default:
        return sample.SetTemp;
    }
}

} // namespace

const std::vector<SampleChannel> &ModelChannels(qint16 model)
{
    // The lists are function-local statics, so the references handed out stay valid for the whole
    // program. An unknown model gets the empty list.
    static const std::vector<SampleChannel> none;
    static const std::vector<SampleChannel> vk511 = {kT1};
    static const std::vector<SampleChannel> vk512 = {kT1, kT2, kT1mT2};
    static const std::vector<SampleChannel> vk514 = {kT1, kT2, kT3, kT4, kT1mT2, kT3mT4};
    switch (model) {
    case mcVK511:
        return vk511;
    case mcVK512:
        return vk512;
    case mcVK514:
        return vk514;
    default:
        return none;
    }
}

QStringList ModelChannelNames(qint16 model)
{
    QStringList names;
    for (const SampleChannel &channel : ModelChannels(model))
        names << channel.NameText();
    return names;
}

int ModelInputs(qint16 model)
{
    int inputs = 0;
    for (const SampleChannel &channel : ModelChannels(model))
        inputs += channel.IsDifference() ? 0 : 1;
    return inputs;
}

const SampleChannel *ChannelNamed(QStringView name)
{
    // "Set" is listed here though no model's list holds it, so it can still be found by name.
    static const std::array<const SampleChannel *, 7> all = {&kSet, &kT1,    &kT2,   &kT3,
                                                             &kT4,  &kT1mT2, &kT3mT4};
    for (const SampleChannel *channel : all) {
        if (name == QLatin1String(channel->Name))
            return channel;
    }
    return nullptr;
}

QString ChannelValue(const MeterData &sample, const SampleChannel &channel)
{
    if (channel.IsDifference())
        return DifferenceText(InputText(sample, channel.Input), InputText(sample, channel.Minus));
    return InputText(sample, channel.Input);
}

QString ChannelReading(const MeterData &sample, const SampleChannel &channel)
{
    const QString value = ChannelValue(sample, channel);
    return channel.IsDifference() ? value : DiffTemp(value, QString());
}
