/*
 * Both set-ups hand the log's database to the iterator's setup and differ only in the application
 * they pass on.
 */
#include "ODB/Odb_Ool/ODM_MixedLog.h"

#include "ODB/Odb_Ool/ODM_MixedLogIterator.h"

namespace ODM {

void MixedLogC::setupIterator(MixedLogIteratorC& iterator, bool returnFreeCodesLast, SortorderEnumT order,
                              bool includeLogDeletedPoints, DbAbortTesterI* abortTester) const
{
    // The null application pointer is what leaves the log unrestricted.
    iterator.setup(m_database, nullptr, returnFreeCodesLast, order, includeLogDeletedPoints, abortTester);
}

void MixedLogC::selectByApplication(const d_RefC<ApplicationC>& application, MixedLogIteratorC& iterator,
                                    bool returnFreeCodesLast, SortorderEnumT order, bool includeLogDeletedPoints,
                                    DbAbortTesterI* abortTester) const
{
    // This address is never null, so even a null application reference restricts the log.
    iterator.setup(m_database, &application, returnFreeCodesLast, order, includeLogDeletedPoints, abortTester);
}

}  // namespace ODM
