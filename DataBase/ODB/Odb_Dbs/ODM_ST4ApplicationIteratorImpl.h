#pragma once
// The iterator implementation of applications: the record-backed iteration
// over application records, searching from an application object.
#include "ODB/Odb_Dbs/ODM_ST4IteratorBaseImpl.h"

namespace ODM {

class ST4ApplicationIteratorImplC : public ST4IteratorBaseImplC {
public:
    ST4ApplicationIteratorImplC(const DatabaseRefC& database, SortorderEnumT order, DbAbortTesterI* abort);
    [[nodiscard]] IteratorImplI* clone() const override { return new ST4ApplicationIteratorImplC(*this); }
    // 20003 for a null object, 20005 for one that is not an application.
    [[nodiscard]] bool FW_find(d_ObjectC* object, ST4_KEYTYPE key, SortorderEnumT order, int comparison) override;

private:
    ST4ApplicationIteratorImplC(const ST4ApplicationIteratorImplC&) = default;
};

}  // namespace ODM
