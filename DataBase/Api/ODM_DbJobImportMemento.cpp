/*
 * Each handle owns one JobImportMementoC and passes its calls on to it through the checked
 * GetImpl. Copying builds a second implementation object; assignment writes into the one already
 * held.
 */
#include "Api/ODM_DbJobImportMemento.h"

#include "Api/ODM_DbHandleError.h"
#include "Api/ODM_DbRefAny.h"
#include "ODB/Odb_Ool/ODM_JobImportMemento.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

namespace ODM {

DbJobImportMementoC::DbJobImportMementoC() : API::BaseC(new JobImportMementoC())
{
}

DbJobImportMementoC::DbJobImportMementoC(const DbJobImportMementoC& other)
    : API::BaseC(new JobImportMementoC(*other.GetImpl()))
{
}

DbJobImportMementoC& DbJobImportMementoC::operator=(const DbJobImportMementoC& other)
{
    if (&other != this) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

JobImportMementoC* DbJobImportMementoC::GetImpl() const
{
    return checkedImpl<JobImportMementoC>(API::BaseC::GetImpl(), "DataBase/Api/ODM_DbJobImportMemento", __LINE__);
}

void DbJobImportMementoC::MapReference(const DbRefAnyC& source, DbRefAnyC& destination) const
{
    // Both reference handles must hold their object, because each GetImpl result is dereferenced
    // before mapReference starts.
    GetImpl()->mapReference(*source.GetImpl(), *destination.GetImpl());
}

}  // namespace ODM
