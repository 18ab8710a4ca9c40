#pragma once
// The iterator implementation of a class family whose mapper (MapperT)
// fills a search record from an object of the class: the record-backed
// iteration over the family's records (ODM_ST4IteratorBaseImpl.h). MapperT
// gives ObjectT, RecordT, BlobsT, c_classId, c_iteratorImplName (the name
// in read errors) and the static objectToRecord.
#include "ODB/Odb_Dbs/ODM_ST4IteratorBaseImpl.h"

namespace ODM {

template <class MapperT>
class ST4ObjectIteratorImplT : public ST4IteratorBaseImplC {
public:
    ST4ObjectIteratorImplT(const DatabaseRefC& database, SortorderEnumT order, DbAbortTesterI* abort)
        : ST4IteratorBaseImplC(database, order, abort, MapperT::c_classId, MapperT::c_iteratorImplName)
    {
    }
    [[nodiscard]] IteratorImplI* clone() const override { return new ST4ObjectIteratorImplT(*this); }

    // 20003 for a null object, 20005 for one of another class.
    [[nodiscard]] bool FW_find(d_ObjectC* object, ST4_KEYTYPE key, SortorderEnumT order, int comparison) override
    {
        return findObject(object, key, order, comparison, {});
    }

protected:
    ST4ObjectIteratorImplT(const ST4ObjectIteratorImplT&) = default;

    // The search from `object`; `test` as findRecord's. The search
    // record's parts are freed when the search is over.
    [[nodiscard]] bool findObject(d_ObjectC* object, ST4_KEYTYPE key, SortorderEnumT order, int comparison,
                                  const FoundTestT& test)
    {
        typename MapperT::RecordT search{};
        typename MapperT::BlobsT blobs;
        MapperT::objectToRecord(MapperT::asObject(object), search, blobs);
        return findRecord(&search, key, order, comparison, test);
    }
};

}  // namespace ODM
