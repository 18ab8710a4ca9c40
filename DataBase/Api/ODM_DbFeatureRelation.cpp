/*
 * Forwards the calls on a relation handle to its implementation record, which links one parent
 * feature to one child and adds a sequence number, role bits and an optional result block. Both
 * ends are kept as references, unwrapped by the setters and wrapped again by the getters.
 * DbFeatureC presents the same records from either end through its two relation sets.
 */
#include "Api/ODM_DbFeatureRelation.h"

#include "Api/ODM_DbFeatureRelationExtent.h"
#include "Api/ODM_DbRefValue.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbFeatureRelationHandlesEntered = registerKindHandles<DbFeatureRelationKindT>();

}  // namespace

DbFeatureRelationC* DbFeatureRelationC::CreateFeatureRelation(DbDatabaseC* database)
{
    return create(database);
}

DbFeatureRelationC* DbFeatureRelationC::CreateFeatureRelation(DbDatabaseC* database, DbFeatureRelationC* source)
{
    return create(database, source);
}

DbFeatureRefC DbFeatureRelationC::GetParentFeature() const
{
    return refHandleOf<DbFeatureRefC>(GetImpl()->getParentFeature());
}

void DbFeatureRelationC::SetParentFeature(const DbFeatureRefC& parent)
{
    GetImpl()->setParentFeature(parent.GetReference());
}

DbFeatureRefC DbFeatureRelationC::GetChildFeature() const
{
    return refHandleOf<DbFeatureRefC>(GetImpl()->getChildFeature());
}

void DbFeatureRelationC::SetChildFeature(const DbFeatureRefC& child)
{
    GetImpl()->setChildFeature(child.GetReference());
}

std::uint32_t DbFeatureRelationC::GetChildSequenceNumber() const
{
    return GetImpl()->getChildSequenceNumber();
}

void DbFeatureRelationC::SetChildSequenceNumber(std::uint32_t number)
{
    // The parent's set of children relations is ordered by this number, so changing it changes the
    // child's place among its siblings.
    GetImpl()->setChildSequenceNumber(number);
}

std::uint32_t DbFeatureRelationC::GetRolesOfChildFlag() const
{
    return GetImpl()->getRolesOfChildFlag();
}

void DbFeatureRelationC::ModifyRolesOfChildFlag(std::uint32_t set, std::uint32_t clear)
{
    GetImpl()->modifyRolesOfChildFlag(set, clear);
}

DbGenericResultC* DbFeatureRelationC::GetGenericResult(const char* name)
{
    // Not const, unlike PeekGenericResult, which suits callers that only want to look.
    return blockHandleOf(GetImpl()->getGenericResult(name));
}

void DbFeatureRelationC::SetGenericResult(DbGenericResultC* block)
{
    // Null is tested first because GetImpl() cannot be called through a null handle; the
    // implementation then receives null.
    GetImpl()->setGenericResult(block != nullptr ? block->GetImpl() : nullptr);
}

const DbGenericResultC* DbFeatureRelationC::PeekGenericResult() const
{
    return blockHandleOf(GetImpl()->peekGenericResult());
}

}  // namespace ODM
