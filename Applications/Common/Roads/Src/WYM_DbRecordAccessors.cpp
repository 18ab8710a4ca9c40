/*
 * Moves typed values between C++ and the key/value block of a road record. The key setters wrap a
 * value in a variant of one fixed type and store it under its key; the getters fetch the variant
 * and fall back to 0, false or an empty text. The points record builds on this with one table,
 * indexed by field number, that supplies the key, the quantity kind and the starting value of its
 * doubles.
 */
#include "WYM_DbRecordAccessors.h"

#include "Api/ODM_DbVariant.h"

#include <cstdint>
#include <iterator>

namespace WYM {

namespace {

// The common points fields: key, quantity kind and InitDefaults' value.
struct PointsFieldT {
    const char* key;
    int quantity;
    double defaultValue;
};
using P = DbPointsAccessorC;
// The rows must stand in the order of FieldT. One row too few still compiles, but leaves a null
// key at the end. The line type and cut/fill rows only hold their places with zeros, since those
// two fields are stored as a byte and a text.
constexpr PointsFieldT POINTS_FIELDS[P::F_COUNT] = {
    {P::c_szKEY_CENTRE_LINE_GRADE, 9, 1.5408053219380187},
    {P::c_szKEY_CENTRE_LINE_HEIGHT, 1, 340},
    {P::c_szKEY_CENTRE_LINE_RADIUS, 1, 950},
    {P::c_szKEY_CENTRE_LINE_TANGENT, 9, 54},
    {P::c_szKEY_CENTRE_LINE_TYPE, 0, 0},
    {P::c_szKEY_CHAINAGE_INCREMENT, 1, 10},
    {P::c_szKEY_CURRENT_CHAINAGE, 1, 579.789},
    {P::c_szKEY_CUT_FILL, 0, 0},
    {P::c_szKEY_DEFINED_CHAINAGE, 1, 579},
    {P::c_szKEY_DELTA_CHAINAGE, 1, 12.45},
    {P::c_szKEY_DELTA_HEIGHT, 1, 0.053},
    {P::c_szKEY_DELTA_OFFSET, 1, 12.45},
    {P::c_szKEY_DESIGN_POINT_EASTING, 1, 750000},
    {P::c_szKEY_DESIGN_POINT_ELL_HEIGHT, 1, 297},
    {P::c_szKEY_DESIGN_POINT_NORTHING, 1, 250000},
    {P::c_szKEY_DESIGN_POINT_ORTHO_HEIGHT, 1, 340},
    {P::c_szKEY_HEIGHT_DIFF_CENTRE_LINE, 1, 12.45},
    {P::c_szKEY_NEAREST_TANGENT_POINT, 1, 12.45},
    {P::c_szKEY_OFFSET_CENTRE_LINE, 1, 12.45},
    {P::c_szKEY_STAKE_HEIGHT_DIFF, 1, 1.5},
    {P::c_szKEY_STAKE_OFFSET, 1, 1.5},
    {P::c_szKEY_STAKE_DIFF_1D, 1, 0.323},
    {P::c_szKEY_STAKE_DIFF_2D, 1, 0.234},
    {P::c_szKEY_STAKE_DIFF_3D, 1, 0.323},
    {P::c_szKEY_STAKE_DIFF_EASTING, 1, 0.182},
    {P::c_szKEY_STAKE_DIFF_HEIGHT, 1, 0.102},
    {P::c_szKEY_STAKE_DIFF_NORTHING, 1, 0.212},
    {P::c_szKEY_CURRENT_DESIGN_POINT_EASTING, 1, 0},
    {P::c_szKEY_CURRENT_DESIGN_POINT_NORTHING, 1, 0},
    {P::c_szKEY_CURRENT_DESIGN_POINT_HEIGHT, 1, 0},
    {P::c_szKEY_DIR_TO_POINT, 9, 0},
    {P::c_szKEY_DIST_TO_POINT, 1, 0},
};

// Fields count from 1 and rows from 0: F_CUT_FILL is 8 and finds row 7. A field number of 0 would
// read before the table.
const PointsFieldT& fieldOf(DbPointsAccessorC::FieldT field) { return POINTS_FIELDS[field - 1]; }

} // namespace

void DbRoadAccessorC::SetNumber(const char* key, double value, QuantityT quantity)
{
    AssertPointer("SetNumber");
    GetGenericResult()->FW_setVariantIntern(
        key, ODM::DbVariantC(ODM::DbVariantC::ValueTypeT::VT_Double, value,
                             static_cast<ODM::DbVariantC::PhysicalQuantityKindT>(quantity)));
}

const char16_t* DbRoadAccessorC::WideText(const char* key) const
{
    // Emptied first, so that an absent key does not return the text of the previous read.
    m_wide.clear();
    ODM::DbVariantC value;
    if (GetVariant(key, value)) {
        unsigned length = 0;
        if (const char16_t* text = value.GetWStringVal(&length)) {
            // Copied into the member because the variant is local and ends with this call, while
            // the caller goes on using the pointer.
            m_wide.assign(text, length);
        }
    }
    return m_wide.c_str();
}

void DbRoadAccessorC::SetWideText(const char* key, const char16_t* text)
{
    AssertPointer("SetWideText");
    GetGenericResult()->FW_setVariantIntern(
        key, ODM::DbVariantC(ODM::DbVariantC::ValueTypeT::VT_WString, text != nullptr ? text : u"", 0xFFFFFFFFu));
}

const char* DbRoadAccessorC::NarrowText(const char* key) const
{
    m_narrow.clear();
    ODM::DbVariantC value;
    // The type is checked as well as the key: a wide text or a number under this key gives the
    // empty text.
    if (GetVariant(key, value) && value.GetValueType() == ODM::DbVariantC::ValueTypeT::VT_ASCIIString) {
        char buffer[256] = {};
        // One byte less than the buffer is offered, which leaves room for the closing zero after
        // 255 characters.
        unsigned count = sizeof buffer - 1;
        value.CopyASCIIStringVal(buffer, count);
        m_narrow.assign(buffer, count);
    }
    return m_narrow.c_str();
}

void DbRoadAccessorC::SetNarrowText(const char* key, const char* text)
{
    AssertPointer("SetNarrowText");
    GetGenericResult()->FW_setVariantIntern(
        key, ODM::DbVariantC(ODM::DbVariantC::ValueTypeT::VT_ASCIIString, text != nullptr ? text : "", 0xFFFFFFFFu));
}

namespace {

// The type and the member function must belong together, as VT_ULong and SetULongVal do; nothing
// here checks the pair.
ODM::DbVariantC variantOf(void (ODM::DbVariantC::*set)(std::uint32_t), ODM::DbVariantC::ValueTypeT type,
                          std::uint32_t value)
{
    ODM::DbVariantC variant(type, ODM::DbVariantC::PhysicalQuantityKindT::PQ_None);
    (variant.*set)(value);
    return variant;
}

} // namespace

long DbRoadAccessorC::Long(const char* key) const
{
    ODM::DbVariantC value;
    // A stored 0 and an absent key give the same answer; Has tells them apart.
    return GetVariant(key, value) ? value.GetLongVal() : 0;
}

void DbRoadAccessorC::SetLong(const char* key, long value)
{
    AssertPointer("SetLong");
    ODM::DbVariantC variant(ODM::DbVariantC::ValueTypeT::VT_Long, ODM::DbVariantC::PhysicalQuantityKindT::PQ_None);
    // The stored value has 32 bits, so a caller must stay within that range even where long is
    // wider.
    variant.SetLongVal(static_cast<std::int32_t>(value));
    GetGenericResult()->FW_setVariantIntern(key, variant);
}

unsigned long DbRoadAccessorC::ULong(const char* key) const
{
    ODM::DbVariantC value;
    return GetVariant(key, value) ? value.GetULongVal() : 0;
}

void DbRoadAccessorC::SetULong(const char* key, unsigned long value)
{
    AssertPointer("SetULong");
    // Only the low 32 bits are kept: where unsigned long is wider, 4294967301 is stored as 5.
    GetGenericResult()->FW_setVariantIntern(
        key, variantOf(&ODM::DbVariantC::SetULongVal, ODM::DbVariantC::ValueTypeT::VT_ULong,
                       static_cast<std::uint32_t>(value)));
}

unsigned short DbRoadAccessorC::UShort(const char* key) const
{
    ODM::DbVariantC value;
    return GetVariant(key, value) ? value.GetUShortVal() : 0;
}

void DbRoadAccessorC::SetUShort(const char* key, unsigned short value)
{
    AssertPointer("SetUShort");
    GetGenericResult()->FW_setVariantIntern(
        key, ODM::DbVariantC(ODM::DbVariantC::ValueTypeT::VT_UShort, value, ODM::DbVariantC::PhysicalQuantityKindT::PQ_None));
}

bool DbRoadAccessorC::Flag(const char* key) const
{
    ODM::DbVariantC value;
    return GetVariant(key, value) && value.GetBooleanVal();
}

void DbRoadAccessorC::SetFlag(const char* key, bool value)
{
    AssertPointer("SetFlag");
    GetGenericResult()->FW_setVariantIntern(key, ODM::DbVariantC(ODM::DbVariantC::ValueTypeT::VT_Boolean, value));
}

bool DbRoadAccessorC::Has(const char* key) const
{
    // The value is fetched and dropped; its type and content play no part, so a stored 0 or false
    // counts as present.
    ODM::DbVariantC value;
    return GetVariant(key, value);
}

void DbHeaderAccessorBaseC::InitDefaults()
{
    // These setters are virtual, so a derived header that overrides one receives the default
    // through its own version.
    SetDtmJobName(u"MyDTMJob");
    SetProjectName(u"MyProject");
    SetRoadJobName(u"MyRoadJob");
    SetTunnelJobName(u"MyTunnelJob");
}

void DbHeaderAccessorC::InitDefaults()
{
    DbHeaderAccessorBaseC::InitDefaults();
    SetSetoutType("Stake Centerline");
}

double DbPointsAccessorC::Get(FieldT field) const { return UsesField(field) ? Number(fieldOf(field).key) : 0.0; }

void DbPointsAccessorC::Set(FieldT field, double value)
{
    if (UsesField(field)) {
        SetNumber(fieldOf(field).key, value, static_cast<QuantityT>(fieldOf(field).quantity));
    }
}

// Kept apart from Get and Set because the type is stored as a byte, not as a double with a
// quantity kind.
unsigned char DbPointsAccessorC::GetCentreLineType() const
{
    return UsesField(F_CENTRE_LINE_TYPE) ? Byte(c_szKEY_CENTRE_LINE_TYPE) : 0;
}

void DbPointsAccessorC::SetCentreLineType(unsigned char type)
{
    if (UsesField(F_CENTRE_LINE_TYPE)) {
        SetByte(c_szKEY_CENTRE_LINE_TYPE, type);
    }
}

const char* DbPointsAccessorC::GetCutFill() const { return NarrowText(c_szKEY_CUT_FILL); }

void DbPointsAccessorC::SetCutFill(const char* text) { SetNarrowText(c_szKEY_CUT_FILL, text); }

void DbPointsAccessorC::InitDefaults()
{
    AssertPointer("InitDefaults");
    // The end is included because F_COUNT equals the last field, 32; with < the distance to the
    // point would get no default.
    for (int f = F_CENTRE_LINE_GRADE; f <= F_COUNT; ++f) {
        const FieldT field = static_cast<FieldT>(f);
        // The two fields that are not doubles must be caught before Set. Through Set, cut/fill
        // would be stored as the number 0, and GetCutFill, which accepts only a narrow text, would
        // then answer the empty text.
        if (field == F_CENTRE_LINE_TYPE) {
            SetCentreLineType(0);
        } else if (field == F_CUT_FILL) {
            SetCutFill("Cut");
        } else {
            Set(field, fieldOf(field).defaultValue);
        }
    }
}

} // namespace WYM
