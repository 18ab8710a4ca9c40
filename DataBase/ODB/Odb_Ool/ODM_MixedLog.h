#pragma once
// The log of one job database: sets mixed-log iterators up over all of it
// or over what one application created. A log of no database sets nothing
// up: each set-up raises 20033.
#include "ODB/Odb_Ool/ODM_AnySortCriterion.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "API_Base.h"

namespace ODM {

class DbAbortTesterI;
class MixedLogIteratorC;
class d_DatabaseC;

class MixedLogC : public API::ImplObjectC {
public:
    explicit MixedLogC(const d_DatabaseC* database) : m_database(const_cast<d_DatabaseC*>(database)) {}

    void setupIterator(MixedLogIteratorC& iterator, bool returnFreeCodesLast, SortorderEnumT order,
                       bool includeLogDeletedPoints, DbAbortTesterI* abortTester) const;
    void selectByApplication(const d_RefC<ApplicationC>& application, MixedLogIteratorC& iterator,
                             bool returnFreeCodesLast, SortorderEnumT order, bool includeLogDeletedPoints,
                             DbAbortTesterI* abortTester) const;

private:
    d_DatabaseC* m_database;
};

}  // namespace ODM
