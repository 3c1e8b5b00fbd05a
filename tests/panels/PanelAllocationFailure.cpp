/*
 * Replaces the program's nothrow new so that a test can make one allocation of the panel's size
 * return null.
 */
#include "PanelAllocationFailure.h"

#include <new>

#include "panels/EnergyDlg.h"

bool g_failNextPanelAllocation = false;

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Other sizes leave the flag set.
    if (g_failNextPanelAllocation && size == sizeof(CEnergyDlg)) {
        g_failNextPanelAllocation = false;
        return nullptr;
    }
    return ::operator new(size);
}

void operator delete(void* p, const std::nothrow_t&) noexcept {
    ::operator delete(p);
}
