#pragma once
// The extent of applications: ordered by unique id (sort key 0, the
// storage order), type (1) or creation time (2), filtered by type and
// domain kind through the record layer's application filter.
#include "ODB/Odb_Dbs/ODM_ST4ExtentBaseImpl.h"

namespace ODM {

class ST4ApplicationExtentImplC : public ST4ExtentBaseImplC {
public:
    ST4ApplicationExtentImplC(short projectHandle, const DatabaseRefC& database)
        : ST4ExtentBaseImplC(projectHandle, database)
    {
    }

    [[nodiscard]] ExtentImplI* clone() const override { return new ST4ApplicationExtentImplC(*this); }
    // The number of application records.
    [[nodiscard]] std::uint32_t cardinality() override;
    // 20003 without sort criterion, 20009 for an iterator this extent did
    // not make.
    [[nodiscard]] bool find(IteratorImplI* iterator, d_ObjectC* object, const AnySortCriterionC* sort,
                            int comparison) override;

    // The record index of a sort key (any other key: the storage order).
    [[nodiscard]] static ST4_KEYTYPE toKeyType(std::int32_t sortKey);

protected:
    [[nodiscard]] std::unique_ptr<IteratorImplI> createIterator(const AnyFilterC* filter,
                                                                const AnySortCriterionC* sort,
                                                                DbAbortTesterI* abort) override;

private:
    ST4ApplicationExtentImplC(const ST4ApplicationExtentImplC&) = default;
};

}  // namespace ODM
