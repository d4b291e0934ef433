/*
 * Gives steady-clock milliseconds modulo 2^32 by keeping only the low 32 bits.
 */
#include "platform/TickCount.h"

#include <chrono>

quint32 GetTickCount()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch());
    return static_cast<quint32>(static_cast<quint64>(ms.count()));
}
