/*
 * Forwards each call on a feature handle to the implementation object behind it, reached with
 * GetImpl(), and converts between the types callers see and those the implementation stores.
 * Numbers, text and the shared geometry pointer pass straight through. References are unwrapped
 * with GetReference() on the way in and wrapped again by refHandleOf, result blocks go through
 * GetImpl() and blockHandleOf, and display attributes are copied in both directions. The functions
 * here make no checks of their own, so the error numbers in the header come from the layers they
 * call.
 */
#include "Api/ODM_DbFeature.h"

#include "Api/ODM_DbCodeInstanceSet.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbFeatureRelationSet.h"
#include "Api/ODM_DbRefValue.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbFeatureHandlesEntered = registerKindHandles<DbFeatureKindT>();

}  // namespace

DbFeatureC* DbFeatureC::CreateFeature(DbDatabaseC* database)
{
    return create(database);
}

DbFeatureC* DbFeatureC::CreateFeature(DbDatabaseC* database, DbFeatureC* source)
{
    return create(database, source);
}

const char16_t* DbFeatureC::GetFeatureId() const
{
    return GetImpl()->getFeatureId();
}

void DbFeatureC::SetFeatureId(const char16_t* featureId)
{
    GetImpl()->setFeatureId(featureId);
}

DbApplicationRefC DbFeatureC::GetCreatorApplication() const
{
    return refHandleOf<DbApplicationRefC>(GetImpl()->getCreatorApplication());
}

void DbFeatureC::SetCreatorApplication(const DbApplicationRefC& application)
{
    GetImpl()->setCreatorApplication(application.GetReference());
}

double DbFeatureC::GetCreationTime() const
{
    return GetImpl()->getCreationTime();
}

void DbFeatureC::SetCreationTime(double time)
{
    GetImpl()->setCreationTime(time);
}

double DbFeatureC::GetModificationTime() const
{
    return GetImpl()->getModificationTime();
}

void DbFeatureC::SetModificationTime(double time)
{
    GetImpl()->setModificationTime(time);
}

unsigned char DbFeatureC::GetFeatureType() const
{
    return GetImpl()->getFeatureType();
}

void DbFeatureC::SetFeatureType(unsigned char featureType)
{
    GetImpl()->setFeatureType(featureType);
}

GMP::GeometryBaseC::TypeT DbFeatureC::GetGeometryType() const
{
    return GetImpl()->getGeometryType();
}

void DbFeatureC::SetGeometryType(GMP::GeometryBaseC::TypeT geometryType)
{
    GetImpl()->setGeometryType(geometryType);
}

GMP::RefCountPtrC<GMP::GeometryBaseC> DbFeatureC::GetGeometry() const
{
    return GetImpl()->getGeometry();
}

void DbFeatureC::SetGeometry(const GMP::RefCountPtrC<GMP::GeometryBaseC>& geometry)
{
    GetImpl()->setGeometry(geometry);
}

std::uint32_t DbFeatureC::GetClosestGeometryPart() const
{
    return GetImpl()->getClosestGeometryPart();
}

DbFeatureC::StoredPointKindT DbFeatureC::GetStoredPointKind() const
{
    return GetImpl()->getStoredPointKind();
}

void DbFeatureC::SetStoredPointKind(StoredPointKindT kind)
{
    GetImpl()->setStoredPointKind(kind);
}

std::uint32_t DbFeatureC::GetStatus() const
{
    return GetImpl()->getStatus();
}

void DbFeatureC::ModifyStatus(std::uint32_t set, std::uint32_t clear)
{
    // By the header's formula the clear mask wins: status 0x1 with set 0x6 and clear 0x2 becomes
    // 0x7 and then 0x5.
    GetImpl()->modifyStatus(set, clear);
}

SDI::DisplayAttributesC DbFeatureC::GetDisplayAttributes() const
{
    // The returned handle gets its own new copy, so a change to it reaches the feature only
    // through SetDisplayAttributes.
    return SDI::DisplayAttributesC(new DisplayAttributesC(GetImpl()->getDisplayAttributes()));
}

void DbFeatureC::SetDisplayAttributes(const SDI::DisplayAttributesC& displayAttributes)
{
    const DisplayAttributesC* held = displayAttributes.GetImpl();
    // A handle that holds nothing resets the feature to default-constructed attributes instead of
    // dereferencing null.
    GetImpl()->setDisplayAttributes(held != nullptr ? *held : DisplayAttributesC());
}

DbGenericResultC* DbFeatureC::GetGenericResult(const char* name)
{
    // This method is not const because asking for a missing block adds one; PeekGenericResult is
    // the const way to look.
    return blockHandleOf(GetImpl()->getGenericResult(name));
}

void DbFeatureC::SetGenericResult(DbGenericResultC* block)
{
    // The implementation receives the inner block, not the handle. A null handle is passed on as
    // null, which is the request to remove the block.
    GetImpl()->setGenericResult(block != nullptr ? block->GetImpl() : nullptr);
}

const DbGenericResultC* DbFeatureC::PeekGenericResult() const
{
    return blockHandleOf(GetImpl()->peekGenericResult());
}

const DbCodeInstanceSetC* DbFeatureC::GetCodeInstanceSet() const
{
    // GetApiBase() yields the base handle type and static_cast does no run-time check, so the
    // set's handle must really be a DbCodeInstanceSetC. The set belongs to the feature; callers
    // must not delete it.
    return static_cast<DbCodeInstanceSetC*>(GetImpl()->getCodeInstanceSet()->GetApiBase());
}

const DbFeatureRelationSetC* DbFeatureC::GetChildrenFeatureRelationSet() const
{
    // The set holds relation records, not features; the child itself is reached with
    // GetChildFeature on each relation.
    return static_cast<DbFeatureRelationSetC*>(GetImpl()->getChildrenFeatureRelationSet()->GetApiBase());
}

const DbFeatureRelationSetC* DbFeatureC::GetParentFeatureRelationSet() const
{
    return static_cast<DbFeatureRelationSetC*>(GetImpl()->getParentFeatureRelationSet()->GetApiBase());
}

}  // namespace ODM
