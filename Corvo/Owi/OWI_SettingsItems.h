#pragma once
// How the request handlers change a configuration item: a copy read from
// the current user set, changed and activated (checked, stored in the set
// and made effective).
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_ConfigBase.h"
#include "Cpi/CPI_ResultCodes.h"

namespace OWI {

// Copies the item out of the current user set; an item that cannot be read
// is a broken invariant.
template <class Item>
void readItem(Item& item, const char* panicText = "rc == RC_OK:%lx, %lx")
{
    if (const long rc = item.get(); rc != CPI::RC_OK) {
        SYS_PANIC(panicText, rc, Item::ID);
    }
}

inline bool activated(CCF::ConfigBaseC& item)
{
    return item.activate(true) == CPI::RC_OK;
}

} // namespace OWI
