/*
 * Finds the transformation set by name in the source inside a short transaction, then passes the
 * record found to the storage's import once that transaction has ended.
 */
#include "appframe/ABL_Transfer.h"

#include "appframe/ABL_CoordSysRecords.h"
#include "appframe/ABL_TransactionManager.h"

#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobImportMemento.h"
#include "Api/ODM_DbTransformationSet.h"
#include "Api/ODM_DbTransformationSetExtent.h"

namespace ABL {

TransferC::TransferC(ODM::DbDatabaseC* source, ODM::DbDatabaseC* destination, unsigned long)
    : m_source(source), m_destination(destination)
{
}

unsigned long TransferC::TransferTransformationSet(bool skipExisting, bool, const ODM::DbTransformationSetC& set)
{
    ODM::DbTransformationSetRefC found;
    {
        TransactionManagerC transaction;
        transaction.Begin(false, true);
        found = FindRecordByName<ODM::DbTransformationSetKindT>(m_source, set.GetName());
        // With skipExisting false the destination is not searched, and a set of the same name
        // there does not stop the copy.
        const bool there =
            skipExisting && !FindRecordByName<ODM::DbTransformationSetKindT>(m_destination, set.GetName()).IsNull();
        // Committed before the result is tested, so the early return leaves no transaction open.
        transaction.Commit();
        if (found.IsNull() || there) {
            return 0;
        }
    }
    // The storage's import is a unit of work of its own.
    ODM::DbJobImportMementoC memento;
    return ODM::DbJobC::ImportTransformationSet(found, m_destination, memento);
}

} // namespace ABL
