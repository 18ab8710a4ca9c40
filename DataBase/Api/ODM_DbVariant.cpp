/*
 * Puts the number, flag and string values of the variant behind an exported handle. The
 * value-taking constructors allocate a VariantC and hand it to the HandleT base; the other members
 * reach that object through GetImpl, which raises an error when the handle holds none. Type
 * changes, length limits and refusals are therefore decided by the value object and pass through
 * here unaltered.
 */
#include "Api/ODM_DbVariant.h"

#include "Api/ODM_DbHandleError.h"

#include "API_HandleT.h"

namespace ODM {

namespace {

// Reported by checkedImpl together with __LINE__. That line lies inside GetImpl, so an empty
// handle reports the same place whichever member was called.
constexpr const char* kDbVariantSource = "DataBase/Api/ODM_DbVariant";

} // namespace

DbVariantC::DbVariantC() = default;

// When the VariantC constructor throws, the language frees its memory and no handle comes into
// being, so nothing is left to clean up here.
DbVariantC::DbVariantC(ValueTypeT type, PhysicalQuantityKindT quantity) : HandleT(new VariantC(type, quantity)) {}

DbVariantC::DbVariantC(ValueTypeT type, unsigned char value, PhysicalQuantityKindT quantity)
    : HandleT(new VariantC(type, value, quantity))
{
}

DbVariantC::DbVariantC(ValueTypeT type, unsigned short value, PhysicalQuantityKindT quantity)
    : HandleT(new VariantC(type, value, quantity))
{
}

DbVariantC::DbVariantC(ValueTypeT type, float value, PhysicalQuantityKindT quantity)
    : HandleT(new VariantC(type, value, quantity))
{
}

DbVariantC::DbVariantC(ValueTypeT type, double value, PhysicalQuantityKindT quantity)
    : HandleT(new VariantC(type, value, quantity))
{
}

DbVariantC::DbVariantC(ValueTypeT type, bool value) : HandleT(new VariantC(type, value)) {}

// The overload chosen by the text pointer decides the type: VT_Double passed with a text still
// makes a string value.
DbVariantC::DbVariantC(ValueTypeT /*type: the string's own*/, const char* text, unsigned count)
    : HandleT(new VariantC(text, count))
{
}

DbVariantC::DbVariantC(ValueTypeT /*type: the string's own*/, const char16_t* text, unsigned count)
    : HandleT(new VariantC(text, count))
{
}

VariantC* DbVariantC::GetImpl() const
{
    // The call is qualified because a plain GetImpl() would find this method again and recurse
    // without end.
    return checkedImpl<VariantC>(API::BaseC::GetImpl(), kDbVariantSource, __LINE__);
}

bool DbVariantC::operator==(const DbVariantC& other) const
{
    // Compares the held values, not the handles; an empty handle on either side raises instead of
    // comparing unequal.
    return *GetImpl() == *other.GetImpl();
}

DbVariantC::ValueTypeT DbVariantC::GetValueType() const
{
    return GetImpl()->getValueType();
}

DbVariantC::PhysicalQuantityKindT DbVariantC::GetPhysicalQuantity() const
{
    return GetImpl()->getPhysicalQuantity();
}

void DbVariantC::SetPhysicalQuantity(PhysicalQuantityKindT quantity)
{
    GetImpl()->setPhysicalQuantity(quantity);
}

void DbVariantC::SetCharVal(signed char value) { GetImpl()->setCharVal(value); }
void DbVariantC::SetUCharVal(unsigned char value) { GetImpl()->setUCharVal(value); }
void DbVariantC::SetShortVal(short value) { GetImpl()->setShortVal(value); }
void DbVariantC::SetUShortVal(unsigned short value) { GetImpl()->setUShortVal(value); }
// The long pair takes 32-bit types, so a wider argument is narrowed by the caller's conversion
// before it arrives here.
void DbVariantC::SetLongVal(int32_t value) { GetImpl()->setLongVal(value); }
void DbVariantC::SetULongVal(uint32_t value) { GetImpl()->setULongVal(value); }
void DbVariantC::SetFloatVal(float value) { GetImpl()->setFloatVal(value); }
void DbVariantC::SetDoubleVal(double value) { GetImpl()->setDoubleVal(value); }
void DbVariantC::SetBooleanVal(bool value) { GetImpl()->setBooleanVal(value); }
signed char DbVariantC::GetCharVal() const { return GetImpl()->getCharVal(); }
unsigned char DbVariantC::GetUCharVal() const { return GetImpl()->getUCharVal(); }
short DbVariantC::GetShortVal() const { return GetImpl()->getShortVal(); }
unsigned short DbVariantC::GetUShortVal() const { return GetImpl()->getUShortVal(); }
int32_t DbVariantC::GetLongVal() const { return GetImpl()->getLongVal(); }
uint32_t DbVariantC::GetULongVal() const { return GetImpl()->getULongVal(); }
float DbVariantC::GetFloatVal() const { return GetImpl()->getFloatVal(); }
double DbVariantC::GetDoubleVal() const { return GetImpl()->getDoubleVal(); }
bool DbVariantC::GetBooleanVal() const { return GetImpl()->getBooleanVal(); }

void DbVariantC::SetWStringVal(const char16_t* text, unsigned count)
{
    GetImpl()->setWStringVal(text, count);
}

void DbVariantC::SetASCIIStringVal(const char* text, unsigned count)
{
    GetImpl()->setASCIIStringVal(text, count);
}

void DbVariantC::CopyWStringVal(char16_t* destination, unsigned& count) const
{
    // The count goes in as the room in the destination and comes back as the string's length, so
    // the caller must set it again before each call.
    GetImpl()->copyWStringVal(destination, count);
}

void DbVariantC::CopyASCIIStringVal(char* destination, unsigned& count) const
{
    GetImpl()->copyASCIIStringVal(destination, count);
}

const char16_t* DbVariantC::GetWStringVal(unsigned* length) const
{
    const VariantC* value = GetImpl();
    // Tested first so that a variant of another type answers null and length 0 instead of reaching
    // the value object's getter.
    if (value->getValueType() != VariantC::VT_WString) {
        if (length != nullptr) {
            *length = 0;
        }
        return nullptr;
    }
    return value->getWStringVal(length);
}

unsigned DbVariantC::GetPayloadSize() const
{
    return GetImpl()->getPayloadSize();
}

} // namespace ODM

template class API::HandleT<ODM::DbVariantC, ODM::VariantC>;

API::BaseC* ODM::VariantC::GetApiBase() const
{
    return lazyApiBase<ODM::DbVariantC>();
}
