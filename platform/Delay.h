#pragma once

/// Waits ms milliseconds while the event loop keeps running (timers, input, repaints), so
/// handlers may run inside the wait. 0 or less returns at once without processing events.
/// The wait sleeps in the event loop; it never spins.
void Delay(int ms);
