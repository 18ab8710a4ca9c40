#pragma once
// A page reads an item of its configuration set before it shows it as
// stored or writes over part of it. A read that fails is logged and
// answered false: the caller then shows and writes nothing of the item,
// so defaults are never taken for what the set holds.
#include "GBL_Assert.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_ConfigBase.h"
#include "Cpi/CPI_ResultCodes.h"

namespace GBL {

// `proxy` empty: the current user set.
template <class ItemT>
[[nodiscard]] bool ReadStoredItem(ItemT& item, const CCF::ConfigSetProxyPtrT& proxy, const char* source, int line,
                                  const char* expression)
{
    return Expect(item.get(proxy) == CPI::RC_OK, source, line, expression);
}

} // namespace GBL
