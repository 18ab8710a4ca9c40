#include "ODB/Odb_Ool/ODM_MixedLog.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_MixedLogIterator.h"

namespace ODM {

MixedLogC::MixedLogC(const d_DatabaseC* database) : m_database(const_cast<d_DatabaseC*>(database))
{
    if (database == nullptr) {
        DbErrorC::throwSpecializedError(20033, "MixedLogC::MixedLogC\nParameter: d_DatabaseC* = NULL was passed.\n",
                                        "", "DataBase/ODB/Odb_Ool/ODM_MixedLog", __LINE__);
    }
}

void MixedLogC::setupIterator(MixedLogIteratorC& iterator, bool returnFreeCodesLast, SortorderEnumT order,
                              bool includeLogDeletedPoints, DbAbortTesterI* abortTester) const
{
    iterator.setup(m_database, nullptr, returnFreeCodesLast, order, includeLogDeletedPoints, abortTester);
}

void MixedLogC::selectByApplication(const d_RefC<ApplicationC>& application, MixedLogIteratorC& iterator,
                                    bool returnFreeCodesLast, SortorderEnumT order, bool includeLogDeletedPoints,
                                    DbAbortTesterI* abortTester) const
{
    iterator.setup(m_database, &application, returnFreeCodesLast, order, includeLogDeletedPoints, abortTester);
}

}  // namespace ODM
