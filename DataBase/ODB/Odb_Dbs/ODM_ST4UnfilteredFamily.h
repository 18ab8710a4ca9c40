#pragma once
// The family (ODM_ST4FamilyExtentImpl.h) of a class without filters: a
// selection walks every record of the class, a filter it is given
// included, ordered by unique id (the storage order) or, for sort key 1,
// by the class's second index `SecondKey`. MapperT gives TraitsT (the
// record iterator's traits), c_primaryKey and c_extentName (the extent in
// read errors), and what ST4ObjectIteratorImplT needs.
//
// Included by the sources of the class families only.
#include "ODB/Odb_Dbs/ODM_ST4ObjectIteratorImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"

#include <cstdint>
#include <memory>

namespace ODM {

class AnyFilterC;

template <class MapperT, ST4_KEYTYPE SecondKey>
struct ST4UnfilteredFamilyT {
    using IteratorImplT = ST4ObjectIteratorImplT<MapperT>;
    static constexpr ST4_RECTYPE c_recordType = MapperT::TraitsT::c_recordType;
    static constexpr const char* c_name = MapperT::c_extentName;

    [[nodiscard]] static ST4_KEYTYPE toKeyType(std::int32_t sortKey)
    {
        return sortKey == 1 ? SecondKey : MapperT::c_primaryKey;
    }
    [[nodiscard]] static std::unique_ptr<ST4RecordIteratorC> recordIterator(short projectHandle,
                                                                            const AnyFilterC* /*filter*/)
    {
        return std::make_unique<ST4TypedRecordIteratorT<typename MapperT::TraitsT>>(projectHandle);
    }
    [[nodiscard]] static std::unique_ptr<IteratorImplT> iteratorImpl(const DatabaseRefC& database,
                                                                     SortorderEnumT order, DbAbortTesterI* abort,
                                                                     std::int32_t /*sortKey*/,
                                                                     const AnyFilterC* /*filter*/)
    {
        return std::make_unique<IteratorImplT>(database, order, abort);
    }
};

}  // namespace ODM
