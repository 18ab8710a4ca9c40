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
    TransactionManagerC transaction;
    transaction.Begin(true, false);
    const ODM::DbTransformationSetRefC found =
        FindRecordByName<ODM::DbTransformationSetKindT>(m_source, set.GetName());
    if (found.IsNull()) {
        return 0; // nothing begun is written: the manager aborts its own
    }
    if (skipExisting && !FindRecordByName<ODM::DbTransformationSetKindT>(m_destination, set.GetName()).IsNull()) {
        return 0;
    }
    ODM::DbJobImportMementoC memento;
    const unsigned long copied = ODM::DbJobC::ImportTransformationSet(found, m_destination, memento);
    transaction.Commit();
    return copied;
}

} // namespace ABL
