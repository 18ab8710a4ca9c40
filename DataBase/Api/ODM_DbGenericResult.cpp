/*
 * Forwards calls on the exported block handle to the GenericResultC behind it, unwrapping variant
 * arguments to their implementation objects on the way. GetImpl is the common gate: the forwarding
 * members fetch the block through it, so a handle that holds none raises 20003. The functions at
 * the end translate between handle and block in both directions.
 */
#include "Api/ODM_DbGenericResult.h"

#include "Api/ODM_DbHandleError.h"

#include "API_HandleT.h"

namespace ODM {

namespace {

constexpr const char* kDbGenericResultSource = "DataBase/Api/ODM_DbGenericResult";

} // namespace

DbGenericResultC::DbGenericResultC(const char* resultType, unsigned capacity)
    : HandleT(new GenericResultC(resultType, capacity))
{
}

GenericResultC* DbGenericResultC::GetImpl() const
{
    // The error carries the line of this call, whichever member asked for the block.
    return checkedImpl<GenericResultC>(API::BaseC::GetImpl(), kDbGenericResultSource, __LINE__);
}

const char* DbGenericResultC::GetResultType() const
{
    return GetImpl()->getResultType();
}

void DbGenericResultC::SetVariant(const char* key, const DbVariantC& value)
{
    GetImpl()->setVariant(key, *value.GetImpl());
}

void DbGenericResultC::FW_setVariantIntern(const char* key, const DbVariantC& value)
{
    GetImpl()->fW_setVariantIntern(key, *value.GetImpl());
}

bool DbGenericResultC::GetVariant(const char* key, DbVariantC& out) const
{
    return GetImpl()->getVariant(key, *out.GetImpl());
}

bool DbGenericResultC::GetFirstVariant(char* key, DbVariantC& out)
{
    // No position is passed in, so the place in the walk is kept behind the handle; start with
    // GetFirstVariant before asking for the next pair.
    return GetImpl()->getFirstVariant(key, *out.GetImpl());
}

bool DbGenericResultC::GetNextVariant(char* key, DbVariantC& out)
{
    return GetImpl()->getNextVariant(key, *out.GetImpl());
}

unsigned DbGenericResultC::GetPayLoadSize() const
{
    return GetImpl()->getPayLoadSize();
}

unsigned DbGenericResultC::GetCapacity() const
{
    return GetImpl()->getCapacity();
}

unsigned DbGenericResultC::GetSizeOfPair(const char* key, DbVariantC& value)
{
    return GetImpl()->getSizeOfPair(key, *value.GetImpl());
}

void DbGenericResultC::Serialize(OutStreamC& stream) const
{
    GetImpl()->serialize(stream);
}

void DbGenericResultC::Deserialize(InStreamC& stream)
{
    GetImpl()->deserialize(stream);
}

DbGenericResultC* blockHandleOf(GenericResultC* block)
{
    return handleOf<DbGenericResultC>(block);
}

GenericResultC* blockImplOf(const DbGenericResultC* block)
{
    // Null passes through so that an accessor can be attached to no block; a handle that exists
    // but holds no block still raises 20003.
    return block != nullptr ? block->GetImpl() : nullptr;
}

} // namespace ODM

template class API::HandleT<ODM::DbGenericResultC, ODM::GenericResultC>;

API::BaseC* ODM::GenericResultC::GetApiBase() const
{
    return lazyApiBase<ODM::DbGenericResultC>();
}
