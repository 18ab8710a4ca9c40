#include "Api/ODM_DbGenericResultAccessor.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbHandleError.h"
#include "ODB/Odb_Ool/ODM_GenericResultAccessor.h"

namespace ODM {

namespace {

constexpr const char* kSource = "DataBase/Api/ODM_DbGenericResultAccessor";

DbGenericResultC* handleOf(GenericResultC* block)
{
    return block != nullptr ? static_cast<DbGenericResultC*>(block->GetApiBase()) : nullptr;
}

} // namespace

DbGenericResultAccessorC::DbGenericResultAccessorC(DbGenericResultC* block)
    : API::BaseC(new GenericResultAccessorC(block != nullptr ? block->GetImpl() : nullptr))
{
}

// A copy views nothing: the handle has no accessor object.
DbGenericResultAccessorC::DbGenericResultAccessorC(const DbGenericResultAccessorC& other) : API::BaseC(other) {}

DbGenericResultAccessorC& DbGenericResultAccessorC::operator=(const DbGenericResultAccessorC& other)
{
    if (this != &other) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

DbGenericResultAccessorC::~DbGenericResultAccessorC() = default;

GenericResultAccessorC* DbGenericResultAccessorC::GetImpl() const
{
    return checkedImpl<GenericResultAccessorC>(API::BaseC::GetImpl(), kSource, __LINE__);
}

const char* DbGenericResultAccessorC::GetAccessorName() const
{
    return "";
}

void DbGenericResultAccessorC::InitDefaults() {}

void DbGenericResultAccessorC::Create()
{
    GetImpl()->create();
}

void DbGenericResultAccessorC::Attach(DbGenericResultC* block)
{
    GetImpl()->attach(block != nullptr ? block->GetImpl() : nullptr);
}

DbGenericResultC* DbGenericResultAccessorC::Detach()
{
    return handleOf(GetImpl()->detach());
}

void DbGenericResultAccessorC::SetVariant(const char* key, const DbVariantC& value)
{
    GetImpl()->setVariant(key, *value.GetImpl());
}

bool DbGenericResultAccessorC::GetVariant(const char* key, DbVariantC& out) const
{
    return GetImpl()->getVariant(key, *out.GetImpl());
}

bool DbGenericResultAccessorC::GetFirstVariant(char* key, DbVariantC& out)
{
    return GetImpl()->getFirstVariant(key, *out.GetImpl());
}

bool DbGenericResultAccessorC::GetNextVariant(char* key, DbVariantC& out)
{
    return GetImpl()->getNextVariant(key, *out.GetImpl());
}

unsigned DbGenericResultAccessorC::GetPayLoadSize() const
{
    return GetImpl()->getPayLoadSize();
}

unsigned DbGenericResultAccessorC::GetCapacity() const
{
    return GetImpl()->getCapacity();
}

unsigned DbGenericResultAccessorC::GetSizeOfPair(const char* key, DbVariantC& value)
{
    return GetImpl()->getSizeOfPair(key, *value.GetImpl());
}

DbGenericResultC* DbGenericResultAccessorC::GetGenericResult() const
{
    return handleOf(GetImpl()->getBlock());
}

void DbGenericResultAccessorC::AssertPointer(const char* function) const
{
    if (GetImpl()->getBlock() == nullptr) {
        DbErrorC::throwSpecializedError(20003, "No generic result block is attached.", function, kSource, __LINE__);
    }
}

} // namespace ODM
