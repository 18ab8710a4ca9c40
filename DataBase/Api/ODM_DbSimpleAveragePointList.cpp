/*
 * Presents an implementation list of averaging entries as an API handle. Each operation fetches
 * the list through GetImplVirtual and forwards to it, so order and cursor live in the
 * implementation alone. Entries are unwrapped on the way in and turned back into handles by
 * handleOf on the way out.
 */
#include "Api/ODM_DbSimpleAveragePointList.h"

#include "Api/ODM_DbHandleError.h"

namespace ODM {

namespace {

constexpr const char* kDbSimpleAveragePointListSource = "DataBase/Api/ODM_DbAveragePointList";

}  // namespace

DbSimpleAveragePointListC::DbSimpleAveragePointListC() : DbAveragePointListI(new SimpleAveragePointListC()) {}

DbSimpleAveragePointListC::DbSimpleAveragePointListC(API::ImplObjectC* impl) : DbAveragePointListI(impl) {}

void DbSimpleAveragePointListC::AddEntry(DbAveragePointListEntryC* entry)
{
    // The test keeps GetImpl from being called through a null handle; a null entry reaches the
    // implementation's addEntry as null.
    GetImplVirtual()->addEntry(entry != nullptr ? entry->GetImpl() : nullptr);
}

DbAveragePointListEntryC* DbSimpleAveragePointListC::GetFirstEntry()
{
    return handleOf<DbAveragePointListEntryC>(GetImplVirtual()->getFirstEntry());
}

DbAveragePointListEntryC* DbSimpleAveragePointListC::GetCurrentEntry()
{
    return handleOf<DbAveragePointListEntryC>(GetImplVirtual()->getCurrentEntry());
}

DbAveragePointListEntryC* DbSimpleAveragePointListC::GetNextEntry()
{
    return handleOf<DbAveragePointListEntryC>(GetImplVirtual()->getNextEntry());
}

DbAveragePointListEntryC* DbSimpleAveragePointListC::GetPreviousEntry()
{
    return handleOf<DbAveragePointListEntryC>(GetImplVirtual()->getPreviousEntry());
}

bool DbSimpleAveragePointListC::IsAtBegin()
{
    return GetImplVirtual()->isAtBegin();
}

bool DbSimpleAveragePointListC::IsAtEnd()
{
    return GetImplVirtual()->isAtEnd();
}

DbAveragePointListEntryC* DbSimpleAveragePointListC::RemoveCurrentEntry()
{
    return handleOf<DbAveragePointListEntryC>(GetImplVirtual()->removeCurrentEntry());
}

void DbSimpleAveragePointListC::RemoveAll()
{
    GetImplVirtual()->removeAll();
}

unsigned long DbSimpleAveragePointListC::GetSize() const
{
    return GetImplVirtual()->getSize();
}

// The base class stores the implementation under a general type, so it is converted here to the
// list interface on every call. The source name and line number go along to checkedImpl.
AveragePointListI* DbSimpleAveragePointListC::GetImplVirtual() const
{
    return checkedImpl<AveragePointListI>(API::BaseC::GetImpl(), kDbSimpleAveragePointListSource, __LINE__);
}

}  // namespace ODM

// This is the way back from the implementation list to its handle class.
API::BaseC* ODM::SimpleAveragePointListC::GetApiBase() const
{
    return lazyApiBase<ODM::DbSimpleAveragePointListC>();
}
