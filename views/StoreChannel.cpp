#include "views/StoreChannel.h"

#include "main/modDataStore.h"

// Maps a channel name to the sheet column it reads, or the column pair of a difference, or an
// empty StoreChannel when the sheet has too few inputs.
StoreChannel StoreChannel::Of(const QString &name, int storeCols)
{
    const int inputs = SheetInputs(storeCols);
    if (name == QLatin1String("Set"))
        return {SheetSetCol, -1};
    if (name.size() == 2 && name[0] == u'T' && name[1] >= u'1' && name[1] <= u'4') {
        // "T3" gives k = 3 and column SheetFirstChannelCol + 2, but only with at least 3 inputs.
        const int k = name[1].unicode() - u'0';
        return k <= inputs ? StoreChannel{SheetFirstChannelCol + k - 1, -1} : StoreChannel();
    }
    if (name == QLatin1String("T1-T2") && inputs >= 2)
        return {SheetFirstChannelCol, SheetFirstChannelCol + 1};
    if (name == QLatin1String("T3-T4") && inputs >= 4)
        return {SheetFirstChannelCol + 2, SheetFirstChannelCol + 3};
    return StoreChannel();
}
