#pragma once
// The parameter area of a stored transformation or map projection record:
// each parameter of the kind's block at a fixed offset, little-endian,
// whatever the host's layout and byte order.
#include "os/ByteCursor.h"
#include "os/ByteSink.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <type_traits>

namespace ODM {

// How a parameter is stored when its field does not say: an enumeration as
// its low byte, a flag as 0 or 1, a number at its own width.
template <class ValueT>
using ParamStoredT = std::conditional_t<std::is_enum_v<ValueT> || std::is_same_v<ValueT, bool>, std::uint8_t, ValueT>;

// One parameter of a block class at its offset in the area, stored as StoredT.
template <class OwnerT, class ValueT, class StoredT>
struct ParamFieldT {
    using ValueType = ValueT;
    using StoredType = StoredT;
    std::size_t offset;
    ValueT (OwnerT::*get)() const;
    void (OwnerT::*set)(ValueT);
};

// A field stored as StoredT, or as ParamStoredT of its value when void.
template <class StoredT = void, class OwnerT, class ValueT>
constexpr auto paramField(std::size_t offset, ValueT (OwnerT::*get)() const, void (OwnerT::*set)(ValueT))
{
    using StoredAsT = std::conditional_t<std::is_void_v<StoredT>, ParamStoredT<ValueT>, StoredT>;
    static_assert(std::is_same_v<StoredAsT, double> || std::is_same_v<StoredAsT, std::uint8_t> ||
                      std::is_same_v<StoredAsT, std::uint16_t> || std::is_same_v<StoredAsT, std::uint32_t> ||
                      std::is_same_v<StoredAsT, std::int32_t>,
                  "a parameter is stored as a double or a fixed-width integer");
    return ParamFieldT<OwnerT, ValueT, StoredAsT>{offset, get, set};
}

inline constexpr OS::ByteOrderT kParamAreaOrder = OS::ByteOrderT::LITTLE;

template <class StoredT, class ValueT>
void putParam(std::span<std::uint8_t> area, std::size_t offset, ValueT value)
{
    OS::ByteSinkC sink(area.data() + offset, area.size() - offset, kParamAreaOrder);
    const auto stored = static_cast<StoredT>(value);
    if constexpr (std::is_same_v<StoredT, double>) {
        sink.f64(stored);
    } else if constexpr (sizeof(StoredT) == 1) {
        sink.u8(stored);
    } else if constexpr (sizeof(StoredT) == 2) {
        sink.u16(stored);
    } else {
        static_assert(sizeof(StoredT) == 4);
        sink.u32(stored);
    }
}

template <class StoredT>
StoredT getParam(std::span<const std::uint8_t> area, std::size_t offset)
{
    OS::ByteCursorC cursor(area.data() + offset, area.size() - offset, kParamAreaOrder);
    if constexpr (std::is_same_v<StoredT, double>) {
        return cursor.f64();
    } else if constexpr (sizeof(StoredT) == 1) {
        return static_cast<StoredT>(cursor.u8());
    } else if constexpr (sizeof(StoredT) == 2) {
        return static_cast<StoredT>(cursor.u16());
    } else {
        static_assert(sizeof(StoredT) == 4);
        return static_cast<StoredT>(cursor.u32());
    }
}

// Every field of `block` into the area.
template <class BlockT, class FieldsT>
void putParams(std::span<std::uint8_t> area, const BlockT& block, const FieldsT& fields)
{
    std::apply(
        [&](const auto&... each) {
            (putParam<typename std::remove_cvref_t<decltype(each)>::StoredType>(area, each.offset,
                                                                                (block.*each.get)()),
             ...);
        },
        fields);
}

// Every field of `block` from the area; an enumeration is widened from its
// stored bytes without sign.
template <class BlockT, class FieldsT>
void getParams(std::span<const std::uint8_t> area, BlockT& block, const FieldsT& fields)
{
    std::apply(
        [&](const auto&... each) {
            ((block.*each.set)(static_cast<typename std::remove_cvref_t<decltype(each)>::ValueType>(
                 getParam<typename std::remove_cvref_t<decltype(each)>::StoredType>(area, each.offset))),
             ...);
        },
        fields);
}

}  // namespace ODM
