#pragma once

// Allocation failure on demand for the one object the panel command makes with nothrow new:
// set it, and the next nothrow allocation of a panel's size gives null and clears it.
extern bool g_failNextPanelAllocation;
