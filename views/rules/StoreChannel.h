#pragma once
// Where a table window's channel is read in a data store row: the set value's column or an
// input's, or the two input columns whose difference it is. The difference columns of the
// store are not read: the difference is made afresh from the inputs.

#include <QString>

struct StoreChannel {
    int First = -1;  ///< the column read, or the first of a difference; -1 for no value
    int Second = -1; ///< the column taken from it for a difference; -1 otherwise

    /// The channel "Set", "T1" ... "T4", "T1-T2" or "T3-T4" in a store of storeCols columns.
    /// No value for an input the store's model lacks (its column holds another channel),
    /// nor for any other name.
    static StoreChannel Of(const QString &name, int storeCols);

    bool HasValue() const { return First >= 0; }
    bool IsDifference() const { return Second >= 0; }
};
