#include "views/rules/StoreChannel.h"

#include "link/SampleChannels.h"
#include "main/modDataStore.h"

StoreChannel StoreChannel::Of(const QString &name, int storeCols)
{
    const SampleChannel *channel = ChannelNamed(name);
    // An input the store's model lacks: its column holds another channel.
    if (!channel || channel->InputsNeeded() > SheetInputs(storeCols))
        return StoreChannel();
    const auto column = [](int input) {
        return input == 0 ? SheetSetCol : SheetFirstChannelCol + input - 1;
    };
    return {column(channel->Input), channel->IsDifference() ? column(channel->Minus) : -1};
}
