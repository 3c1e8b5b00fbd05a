#pragma once

// Counts heap allocations made anywhere in the process (this program's code, Qt, the GL
// driver) while counting is on.
void StartCountingAllocations();
// Stops counting and returns how many allocations were made since the start.
long StopCountingAllocations();
