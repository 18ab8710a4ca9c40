#pragma once
// A caller's unsigned long for a field of 32 bits (a mask, a type, an
// index): a value past 32 bits becomes the largest 32-bit value, which
// names bits no filter has, a type no record has and an index past every
// list, so that the taker refuses it or matches nothing - it never passes
// for its low half.
#include <cstdint>

namespace ODM {

[[nodiscard]] constexpr std::uint32_t word32Of(unsigned long value)
{
    return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

}  // namespace ODM
