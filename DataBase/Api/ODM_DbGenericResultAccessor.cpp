/*
 * Reads and writes the values of one generic result block through a GenericResultAccessorC, which
 * knows the block attached at the moment. A block comes in through the constructor, Create, Attach
 * or one of the owner attach calls, and the value members work on it until it is detached or
 * replaced. The typed helpers for derived accessors wrap each value in a variant, whose type must
 * match the getter that reads it later. Handles are turned into implementation objects on entry
 * and back into handles on return, with null standing for no block.
 */
#include "Api/ODM_DbGenericResultAccessor.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbHandleError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbRexaMeasurement.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_GenericResultAccessor.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"

#include <algorithm>

namespace ODM {

namespace {

constexpr const char* kDbGenericResultAccessorSource = "DataBase/Api/ODM_DbGenericResultAccessor";

} // namespace

DbGenericResultAccessorC::DbGenericResultAccessorC(DbGenericResultC* block)
    : API::BaseC(new GenericResultAccessorC(blockImplOf(block)))
{
}

// The copy gets an accessor object of its own, so attaching or detaching on it leaves the source's
// attachment alone.
DbGenericResultAccessorC::DbGenericResultAccessorC(const DbGenericResultAccessorC& other)
    : API::BaseC(new GenericResultAccessorC(*other.GetImpl()))
{
}

DbGenericResultAccessorC& DbGenericResultAccessorC::operator=(const DbGenericResultAccessorC& other)
{
    // The state is assigned into the existing accessor object, so a pointer taken from GetImpl
    // stays valid; self-assignment does nothing.
    if (this != &other) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

DbGenericResultAccessorC::~DbGenericResultAccessorC() = default;

GenericResultAccessorC* DbGenericResultAccessorC::GetImpl() const
{
    return checkedImpl<GenericResultAccessorC>(API::BaseC::GetImpl(), kDbGenericResultAccessorSource, __LINE__);
}

// The owner attach calls pass this name on for a block they have to make, so a derived accessor
// overrides it to label its kind.
const char* DbGenericResultAccessorC::GetAccessorName() const
{
    return "";
}

// Create does not call this, so a block it makes stays empty until the caller asks for the
// defaults.
void DbGenericResultAccessorC::InitDefaults() {}

void DbGenericResultAccessorC::Create()
{
    GetImpl()->create();
}

void DbGenericResultAccessorC::Attach(DbGenericResultC* block)
{
    GetImpl()->attach(blockImplOf(block));
}

void DbGenericResultAccessorC::AttachApplSettings(DbApplicationC* application)
{
    // A null handle becomes a null owner, which is refused with 20003. The name comes from a
    // virtual call, so a derived accessor's own name reaches a newly made block.
    GetImpl()->attachApplSettings(application != nullptr ? application->GetImpl() : nullptr, GetAccessorName());
}

void DbGenericResultAccessorC::AttachApplResult(DbApplicationC* application)
{
    // The result block is separate from the settings block, and one accessor views one block at a
    // time; using both together takes two accessors.
    GetImpl()->attachApplResult(application != nullptr ? application->GetImpl() : nullptr, GetAccessorName());
}

void DbGenericResultAccessorC::AttachTechPointGenResult(DbTechnicalPointC* point)
{
    GetImpl()->attachTechPointGenResult(point != nullptr ? point->GetImpl() : nullptr, GetAccessorName());
}

void DbGenericResultAccessorC::AttachPointResult(DbPointResultC* result)
{
    GetImpl()->attachPointResult(result != nullptr ? result->GetImpl() : nullptr, GetAccessorName());
}

void DbGenericResultAccessorC::AttachRexaMeasResult(DbRexaMeasurementC* measurement)
{
    GetImpl()->attachRexaMeasResult(measurement != nullptr ? measurement->GetImpl() : nullptr, GetAccessorName());
}

DbGenericResultC* DbGenericResultAccessorC::Detach()
{
    // After this the accessor no longer refers to the block, so for a block made by Create the
    // caller must keep the returned handle.
    return blockHandleOf(GetImpl()->detach());
}

void DbGenericResultAccessorC::SetVariant(const char* key, const DbVariantC& value)
{
    // This path refuses keys that begin with an underscore; the typed setters below use
    // setVariantIntern for that reason.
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

DbTechnicalPointRefC DbGenericResultAccessorC::GetPointValue(const char* key) const
{
    VariantC value;
    if (!GetImpl()->getVariant(key, value)) {
        return DbTechnicalPointRefC();
    }
    // The reference is copied to the heap because the returned handle needs one that outlives the
    // local variant.
    return DbTechnicalPointRefC(new d_RefC<TechnicalPointC>(value.getTechPointRefVal()));
}

void DbGenericResultAccessorC::SetPointValue(const char* key, const DbTechnicalPointRefC& point)
{
    // The temporary variant lives until the end of the whole statement, so its implementation
    // object is still valid during the call.
    GetImpl()->setVariantIntern(key, *DbVariantC(VariantC::VT_TechPointRef, point).GetImpl());
}

std::uint8_t DbGenericResultAccessorC::GetKindValue(const char* key) const
{
    VariantC value;
    // An absent key and a stored 0 give the same answer; GetVariant tells them apart.
    return GetImpl()->getVariant(key, value) ? value.getUCharVal() : 0;
}

void DbGenericResultAccessorC::SetKindValue(const char* key, std::int32_t kind)
{
    // Higher bits are lost: a kind of 258 is stored as 2 and -1 as 255, and GetKindValue returns
    // that byte as it is.
    GetImpl()->setVariantIntern(key, VariantC(VariantC::VT_UChar, static_cast<std::uint8_t>(kind & 0xFF)));
}

double DbGenericResultAccessorC::GetDoubleValue(const char* key) const
{
    VariantC value;
    return GetImpl()->getVariant(key, value) ? value.getDoubleVal() : 0.0;
}

void DbGenericResultAccessorC::SetDoubleValue(const char* key, double value, VariantC::PhysicalQuantityKindT quantity)
{
    // The quantity is stored with the number, but GetDoubleValue returns the number alone.
    GetImpl()->setVariantIntern(key, VariantC(VariantC::VT_Double, value, quantity));
}

short DbGenericResultAccessorC::GetCountValue(const char* key) const
{
    VariantC value;
    return GetImpl()->getVariant(key, value) ? value.getShortVal() : 0;
}

void DbGenericResultAccessorC::SetCountValue(const char* key, short count)
{
    // The type must stay the one GetCountValue reads, or that getter raises 20021.
    GetImpl()->setVariantIntern(key, VariantC(VariantC::VT_Short, static_cast<std::int16_t>(count)));
}

void DbGenericResultAccessorC::SetTextValue(const char* key, const char16_t* text)
{
    VariantC value;
    value.setWStringVal(text, VariantC::kUpToTerminator);
    GetImpl()->setVariantIntern(key, value);
}

bool DbGenericResultAccessorC::CopyTextValue(const char* key, char16_t* buffer, unsigned capacity,
                                             bool clearWhenAbsent) const
{
    VariantC value;
    // True means only that the key exists: a value of another type also leaves an empty text in
    // the buffer.
    const bool present = GetImpl()->getVariant(key, value);
    if (present) {
        CopyText(value, buffer, capacity);
    } else if (clearWhenAbsent) {
        std::fill(buffer, buffer + capacity, u'\0');
    }
    return present;
}

// Since this is noexcept, an exception leaving it would end the program, so the type test must
// come before the typed getter.
void DbGenericResultAccessorC::CopyText(const VariantC& value, char16_t* buffer, unsigned capacity) noexcept
{
    // Without this test, capacity - 1 would wrap to the largest unsigned value and the copy could
    // run past the buffer.
    if (capacity == 0) {
        return;
    }
    // Clearing first also supplies the terminator, because the copy below never reaches the last
    // unit.
    std::fill(buffer, buffer + capacity, u'\0');
    // Only a text value is read as one (the typed getter raises for others).
    if (value.getValueType() == VariantC::VT_WString) {
        std::uint32_t length = 0;
        const char16_t* text = value.getWStringVal(&length);
        // With capacity 8, a text of 10 characters is cut to min(10, 7) = 7 and unit 7 stays 0; a
        // text of 3 leaves units 3 to 7 at 0.
        std::copy(text, text + std::min<std::uint32_t>(length, capacity - 1), buffer);
    }
}

DbGenericResultC* DbGenericResultAccessorC::GetGenericResult() const
{
    return blockHandleOf(GetImpl()->getBlock());
}

// GetGenericResult answers null in the same state, so code that cannot go on without a block calls
// this first.
void DbGenericResultAccessorC::AssertPointer(const char* function) const
{
    if (GetImpl()->getBlock() == nullptr) {
        DbErrorC::throwSpecializedError(20003, "No generic result block is attached.", function, kDbGenericResultAccessorSource, __LINE__);
    }
}

} // namespace ODM
