/*
 * Stores named, typed values in a generic result block through four accessor classes, each working
 * on a block it is given. A setter asserts the block, makes a short-lived WriterC and lets it wrap
 * the value in a variant under a literal key. Plane settings are also read back here, with a
 * default for an absent key; the other three records are only written. The keys are part of the
 * stored data: setter and getter must use the same literal, and after a change the values in
 * existing jobs are no longer found.
 */
#include "REP_Records.h"

#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbVariant.h"
#include "utilkit/String.h"

namespace REP {

namespace {

using VariantT = ODM::VariantC;

// The writers of the value types the records use.
class WriterC {
public:
    // Borrows the block for the length of one setter and never deletes it.
    WriterC(ODM::DbGenericResultC* block) : m_block(block) {}
    void Double(const char* key, double value)
    {
        // Every double of these records is tagged as a length: coordinates, distances, limits and
        // the RMS alike. A value of another quantity would need a writer of its own.
        m_block->FW_setVariantIntern(key, ODM::DbVariantC(VariantT::VT_Double, value, VariantT::PQ_Length));
    }
    void Long(const char* key, int32_t value)
    {
        // The variant is made empty with its type and quantity and filled in a second step; counts
        // and kinds carry no quantity.
        ODM::DbVariantC variant(VariantT::VT_Long, VariantT::PQ_None);
        variant.SetLongVal(value);
        m_block->FW_setVariantIntern(key, variant);
    }
    void ULong(const char* key, uint32_t value)
    {
        ODM::DbVariantC variant(VariantT::VT_ULong, VariantT::PQ_None);
        variant.SetULongVal(value);
        m_block->FW_setVariantIntern(key, variant);
    }
    void Wide(const char* key, const char16_t* text)
    {
        // The text is taken up to its terminating zero, so anything behind an embedded zero is not
        // stored.
        m_block->FW_setVariantIntern(key, ODM::DbVariantC(VariantT::VT_WString, text, VariantT::kUpToTerminator));
    }
    void Ascii(const char* key, const char* text)
    {
        m_block->FW_setVariantIntern(key,
                                     ODM::DbVariantC(VariantT::VT_ASCIIString, text, VariantT::kUpToTerminator));
    }
    void Point(const char* key, const ODM::DbTechnicalPointRefC& point)
    {
        // A null ref is written like any other, which leaves the key present in the block.
        m_block->FW_setVariantIntern(key, ODM::DbVariantC(VariantT::VT_TechPointRef, point));
    }

private:
    ODM::DbGenericResultC* m_block;
};

// Asserts the block (20003 without one) and gives its writer.
#define REP_WRITER(klass, setter)                                                                                  \
    AssertPointer(#klass "::" #setter "()\n");                                                                     \
    WriterC write(GetGenericResult())

// The value under `key`, or false when absent.
bool read(const ODM::DbGenericResultAccessorC& accessor, const char* key, ODM::DbVariantC& value)
{
    // Tells an absent key from a stored zero or null ref, which the getters could not do from the
    // value alone.
    return accessor.GetVariant(key, value);
}

} // namespace

// The constructors' assertion has no effect on an attached accessor, and
// none is made for a null block.
#define REP_ASSERT_ATTACHED(klass)                                                                                 \
    if (block != nullptr) {                                                                                        \
        AssertPointer(#klass "::" #klass "()\n");                                                                  \
    }

PlaneSettingsAccessorC::PlaneSettingsAccessorC(ODM::DbGenericResultC* block) : DbGenericResultAccessorC(block)
{
    // An accessor may be made on a null block; the assertion then comes with the first setter.
    REP_ASSERT_ATTACHED(PlaneSettingsAccessorC)
}

// Meant for a fresh block. The origin point and the offset value get no entry here; their getters
// answer a null ref and 0.0 for the absent key.
void PlaneSettingsAccessorC::InitDefaults()
{
    SetPositiveSidePointRef(ODM::DbTechnicalPointRefC());
    SetCoordType(DEFAULT_COORD_TYPE);
    SetOriginLocalX(0.0);
    SetOriginLocalZ(0.0);
    // Zero is OFFSET_NONE of PlaneNewEditModelC, so a plane with default settings is not shifted.
    SetOffsetDefKind(0);
    SetOffsetPointRef(ODM::DbTechnicalPointRefC());
}

void PlaneSettingsAccessorC::SetPositiveSidePointRef(const ODM::DbTechnicalPointRefC& point)
{
    // Expands to two statements, an assertion with the text of class and setter and the
    // declaration of the local write used below. It therefore cannot serve as the body of an if
    // without braces.
    REP_WRITER(PlaneSettingsAccessorC, SetPositiveSidePointRef);
    // The plus sign belongs to the key, and GetPositiveSidePointRef spells it the same way.
    write.Point("_+SidePointRef", point);
}

void PlaneSettingsAccessorC::SetCoordType(int32_t type)
{
    REP_WRITER(PlaneSettingsAccessorC, SetCoordType);
    write.Long("_CoordType", type);
}

void PlaneSettingsAccessorC::SetOriginPointRef(const ODM::DbTechnicalPointRefC& point)
{
    REP_WRITER(PlaneSettingsAccessorC, SetOriginPointRef);
    write.Point("_OriginPointRef", point);
}

void PlaneSettingsAccessorC::SetOriginLocalX(double x)
{
    REP_WRITER(PlaneSettingsAccessorC, SetOriginLocalX);
    write.Double("_OriginLocalX", x);
}

void PlaneSettingsAccessorC::SetOriginLocalZ(double z)
{
    REP_WRITER(PlaneSettingsAccessorC, SetOriginLocalZ);
    write.Double("_OriginLocalZ", z);
}

void PlaneSettingsAccessorC::SetOffsetDefKind(int32_t kind)
{
    REP_WRITER(PlaneSettingsAccessorC, SetOffsetDefKind);
    write.Long("_OffsetDefKind", kind);
}

void PlaneSettingsAccessorC::SetOffsetPointRef(const ODM::DbTechnicalPointRefC& point)
{
    REP_WRITER(PlaneSettingsAccessorC, SetOffsetPointRef);
    // This record spells out Point in the key, while SetOffsetPntRef of the task record uses
    // _OffsetPntRef; the two are not interchangeable.
    write.Point("_OffsetPointRef", point);
}

void PlaneSettingsAccessorC::SetOffsetVal(double value)
{
    REP_WRITER(PlaneSettingsAccessorC, SetOffsetVal);
    write.Double("_OffsetVal", value);
}

ODM::DbTechnicalPointRefC PlaneSettingsAccessorC::GetPositiveSidePointRef() const
{
    ODM::DbVariantC value;
    // An absent key and a stored null ref give the same answer, so a caller only has to test the
    // ref.
    return read(*this, "_+SidePointRef", value) ? value.GetTechPointRefVal() : ODM::DbTechnicalPointRefC();
}

int32_t PlaneSettingsAccessorC::GetCoordType() const
{
    ODM::DbVariantC value;
    // Falls back to the constant that InitDefaults writes, so a block without the key reads like a
    // fresh one.
    return read(*this, "_CoordType", value) ? value.GetLongVal() : DEFAULT_COORD_TYPE;
}

ODM::DbTechnicalPointRefC PlaneSettingsAccessorC::GetOriginPointRef() const
{
    ODM::DbVariantC value;
    return read(*this, "_OriginPointRef", value) ? value.GetTechPointRefVal() : ODM::DbTechnicalPointRefC();
}

double PlaneSettingsAccessorC::GetOriginLocalX() const
{
    ODM::DbVariantC value;
    return read(*this, "_OriginLocalX", value) ? value.GetDoubleVal() : 0.0;
}

double PlaneSettingsAccessorC::GetOriginLocalZ() const
{
    ODM::DbVariantC value;
    return read(*this, "_OriginLocalZ", value) ? value.GetDoubleVal() : 0.0;
}

int32_t PlaneSettingsAccessorC::GetOffsetDefKind() const
{
    ODM::DbVariantC value;
    // Without the key the plane counts as having no offset, whatever offset point or value the
    // block holds.
    return read(*this, "_OffsetDefKind", value) ? value.GetLongVal() : 0;
}

ODM::DbTechnicalPointRefC PlaneSettingsAccessorC::GetOffsetPointRef() const
{
    ODM::DbVariantC value;
    return read(*this, "_OffsetPointRef", value) ? value.GetTechPointRefVal() : ODM::DbTechnicalPointRefC();
}

double PlaneSettingsAccessorC::GetOffsetVal() const
{
    ODM::DbVariantC value;
    // The key is _OffsetVal here but _OffsetValue in the task record.
    return read(*this, "_OffsetVal", value) ? value.GetDoubleVal() : 0.0;
}

ApplSettingsAccessorC::ApplSettingsAccessorC(ODM::DbGenericResultC* block) : DbGenericResultAccessorC(block)
{
    REP_ASSERT_ATTACHED(ApplSettingsAccessorC)
}

// Writes an entry for each value of the record, so a task that ends early still leaves a complete
// set of keys. Texts start empty, numbers at zero and the offset point as a null ref.
void ApplSettingsAccessorC::InitDefaults()
{
    SetTaskName("");
    SetStationX(0.0);
    SetStationY(0.0);
    SetStationZ(0.0);
    SetPlaneId(u"");
    SetDeltaDLimit(0.0);
    SetDeltaDMax(0.0);
    SetStdDev(0.0);
    SetNoOfPoints(0);
    SetOriginPntId(u"");
    SetOriginX(0.0);
    SetOriginY(0.0);
    SetOriginZ(0.0);
    SetOffsetPntRef(ODM::DbTechnicalPointRefC());
    SetOffsetValue(0.0);
}

void ApplSettingsAccessorC::SetTaskName(const char* name)
{
    REP_WRITER(ApplSettingsAccessorC, SetTaskName);
    // The task name is the one narrow text in these records; ids and flags are stored as wide
    // strings.
    write.Ascii("_TaskName", name);
}

void ApplSettingsAccessorC::SetStationX(double x)
{
    REP_WRITER(ApplSettingsAccessorC, SetStationX);
    write.Double("_StationX", x);
}

void ApplSettingsAccessorC::SetStationY(double y)
{
    REP_WRITER(ApplSettingsAccessorC, SetStationY);
    write.Double("_StationY", y);
}

void ApplSettingsAccessorC::SetStationZ(double z)
{
    REP_WRITER(ApplSettingsAccessorC, SetStationZ);
    write.Double("_StationZ", z);
}

void ApplSettingsAccessorC::SetPlaneId(const char16_t* id)
{
    REP_WRITER(ApplSettingsAccessorC, SetPlaneId);
    write.Wide("_PlaneID", id);
}

void ApplSettingsAccessorC::SetDeltaDLimit(double limit)
{
    REP_WRITER(ApplSettingsAccessorC, SetDeltaHtFromPlane);
    write.Double("_DeltaDLimit", limit);
}

void ApplSettingsAccessorC::SetDeltaDMax(double largest)
{
    REP_WRITER(ApplSettingsAccessorC, SetDeltaDMax);
    write.Double("_DeltaDMax", largest);
}

void ApplSettingsAccessorC::SetStdDev(double rms)
{
    REP_WRITER(ApplSettingsAccessorC, SetStdDev);
    // The value comes in as an RMS and is stored under the standard deviation key without
    // conversion.
    write.Double("_StdDev", rms);
}

void ApplSettingsAccessorC::SetNoOfPoints(uint32_t count)
{
    REP_WRITER(ApplSettingsAccessorC, SetNoOfPoints);
    // Stored unsigned, unlike the kinds and types of the plane settings, so a reader has to ask
    // for the unsigned variant value.
    write.ULong("_NoOfPnts", count);
}

void ApplSettingsAccessorC::SetOriginPntId(const char16_t* id)
{
    REP_WRITER(ApplSettingsAccessorC, SetOriginPntId);
    write.Wide("_OriginPntID", id);
}

void ApplSettingsAccessorC::SetOriginX(double x)
{
    REP_WRITER(ApplSettingsAccessorC, SetOriginX);
    // The key names the origin point, _OriginPntX, although the setter is called SetOriginX; the
    // same holds for Y and Z.
    write.Double("_OriginPntX", x);
}

void ApplSettingsAccessorC::SetOriginY(double y)
{
    REP_WRITER(ApplSettingsAccessorC, SetOriginY);
    write.Double("_OriginPntY", y);
}

void ApplSettingsAccessorC::SetOriginZ(double z)
{
    REP_WRITER(ApplSettingsAccessorC, SetOriginZ);
    write.Double("_OriginPntZ", z);
}

void ApplSettingsAccessorC::SetOffsetPntRef(const ODM::DbTechnicalPointRefC& point)
{
    REP_WRITER(ApplSettingsAccessorC, SetOffsetPntRef);
    write.Point("_OffsetPntRef", point);
}

void ApplSettingsAccessorC::SetOffsetValue(double value)
{
    REP_WRITER(ApplSettingsAccessorC, SetOffsetValue);
    write.Double("_OffsetValue", value);
}

PlaneDefPntsAccessorC::PlaneDefPntsAccessorC(ODM::DbGenericResultC* block) : DbGenericResultAccessorC(block)
{
    REP_ASSERT_ATTACHED(PlaneDefPntsAccessorC)
}

// A definition point starts as used and within the limit, at distance zero.
void PlaneDefPntsAccessorC::InitDefaults()
{
    SetXCoordinate(0.0);
    SetYCoordinate(0.0);
    SetZCoordinate(0.0);
    // The flags are stored as the words Yes and No, not as booleans. The setter takes any text, so
    // callers have to keep to the same words.
    SetUseFlag(StringC(u"Yes"));
    SetOutOfLimit(StringC(u"No"));
    SetDeltaDFromPlane(0.0);
}

void PlaneDefPntsAccessorC::SetXCoordinate(double x)
{
    REP_WRITER(PlaneDefPntsAccessorC, SetXCoordinate);
    write.Double("_XCoordinate", x);
}

void PlaneDefPntsAccessorC::SetYCoordinate(double y)
{
    REP_WRITER(PlaneDefPntsAccessorC, SetYCoordinate);
    write.Double("_YCoordinate", y);
}

void PlaneDefPntsAccessorC::SetZCoordinate(double z)
{
    REP_WRITER(PlaneDefPntsAccessorC, SetZCoordinate);
    write.Double("_ZCoordinate", z);
}

void PlaneDefPntsAccessorC::SetUseFlag(const StringC& text)
{
    REP_WRITER(PlaneDefPntsAccessorC, SetUseFlag);
    // The pointer from c_str is valid for this call, as the caller's string outlives it.
    write.Wide("_UseFlag", text.c_str());
}

void PlaneDefPntsAccessorC::SetOutOfLimit(const StringC& text)
{
    REP_WRITER(PlaneDefPntsAccessorC, SetOutOfLimit);
    write.Wide("_OutOfLimit", text.c_str());
}

void PlaneDefPntsAccessorC::SetDeltaDFromPlane(double distance)
{
    REP_WRITER(PlaneDefPntsAccessorC, SetDeltaDFromPlane);
    // The definition points keep their distance under _DeltaDFromPlane, the measured points under
    // _DeltaD, although both setters have the same name.
    write.Double("_DeltaDFromPlane", distance);
}

MeasurePntsResultAccessorC::MeasurePntsResultAccessorC(ODM::DbGenericResultC* block)
    : DbGenericResultAccessorC(block)
{
    REP_ASSERT_ATTACHED(MeasurePntsResultAccessorC)
}

// Distance and height difference are separate entries and both start at zero, so a reader cannot
// tell a point not yet computed from one exactly on the plane.
void MeasurePntsResultAccessorC::InitDefaults()
{
    SetDeltaDFromPlane(0.0);
    SetDeltaHtFromPlane(0.0);
    SetXCoordinate(0.0);
    SetYCoordinate(0.0);
    SetZCoordinate(0.0);
}

void MeasurePntsResultAccessorC::SetDeltaDFromPlane(double distance)
{
    REP_WRITER(MeasurePntsResultAccessorC, SetDeltaDFromPlane);
    write.Double("_DeltaD", distance);
}

void MeasurePntsResultAccessorC::SetDeltaHtFromPlane(double difference)
{
    REP_WRITER(MeasurePntsResultAccessorC, SetDeltaHtFromPlane);
    // Kept apart from _DeltaD: the two values differ as soon as the plane is inclined.
    write.Double("_DeltaHt", difference);
}

void MeasurePntsResultAccessorC::SetXCoordinate(double x)
{
    REP_WRITER(MeasurePntsResultAccessorC, SetXCoordinate);
    // The same coordinate keys as in the definition point record; the two are told apart only by
    // the block they are in.
    write.Double("_XCoordinate", x);
}

void MeasurePntsResultAccessorC::SetYCoordinate(double y)
{
    REP_WRITER(MeasurePntsResultAccessorC, SetYCoordinate);
    write.Double("_YCoordinate", y);
}

void MeasurePntsResultAccessorC::SetZCoordinate(double z)
{
    REP_WRITER(MeasurePntsResultAccessorC, SetZCoordinate);
    write.Double("_ZCoordinate", z);
}

} // namespace REP
