#pragma once

// Bytes this process can still allocate, as far as the system tells: the room left under its
// address-space limit (ulimit -v) and the memory the machine has available (with swap),
// whichever is less; -1 when neither is known.
long long MemoryHeadroomBytes();
