/*
 * Keeps a copy of a set's items and later writes back those whose serialised bytes differ from a
 * fresh read. Take notes for each item whether its read worked, and PutBack acts on those flags
 * and clears them, so a second PutBack writes nothing and returns true. Both walk the tuple in the
 * same order, which keeps each flag matched to its item.
 */
#include "GBL_PortUsersSnapshot.h"

#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace GBL {

namespace {

// The item's bytes as it serialises itself; false when it cannot.
bool PortUserItemBytes(CCF::ConfigBaseC& item, std::array<unsigned char, CCF::CONFIG_BUFFER_SIZE>& bytes,
                       unsigned short& length)
{
    length = static_cast<unsigned short>(bytes.size());
    return item.serialize2Buffer(length, bytes.data()) == CPI::RC_OK;
}

// Whether `now` holds other values than `before`; an item that cannot be
// compared counts as changed.
bool PortUserItemChanged(CCF::ConfigBaseC& before, CCF::ConfigBaseC& now)
{
    std::array<unsigned char, CCF::CONFIG_BUFFER_SIZE> a{};
    std::array<unsigned char, CCF::CONFIG_BUFFER_SIZE> b{};
    unsigned short lengthA = 0;
    unsigned short lengthB = 0;
    if (!PortUserItemBytes(before, a, lengthA) || !PortUserItemBytes(now, b, lengthB)) {
        return true;
    }
    // Lengths are compared first, so memcmp over lengthA bytes covers both items in full.
    return lengthA != lengthB || std::memcmp(a.data(), b.data(), lengthA) != 0;
}

} // namespace

bool PortUsersSnapshotC::Take(const CCF::ConfigSetProxyPtrT& proxy)
{
    m_proxy = proxy;
    std::size_t i = 0;
    std::apply([&](auto&... item) { ((m_taken[i++] = item.get(proxy) == CPI::RC_OK), ...); }, m_items);
    return std::all_of(m_taken.begin(), m_taken.end(), [](bool taken) { return taken; });
}

bool PortUsersSnapshotC::PutBack()
{
    std::size_t i = 0;
    bool stored = true;
    const auto putBack = [&](auto& before) {
        if (!std::exchange(m_taken[i++], false)) {
            return;
        }
        std::remove_reference_t<decltype(before)> now;
        // A failed re-read counts as not stored and skips the write; an unchanged item is not
        // activated at all.
        if (now.get(m_proxy) != CPI::RC_OK ||
            (PortUserItemChanged(before, now) && before.activate(m_proxy, true) != CPI::RC_OK)) {
            stored = false;
        }
    };
    std::apply([&](auto&... item) { (putBack(item), ...); }, m_items);
    return stored;
}

} // namespace GBL
