/*
 * Reads and writes the inverse's settings and its point result as named values in a generic result
 * block. The setters in both accessors go through put, which asserts the block and then stores a
 * typed variant under a key; the getters look the key up again. The Solution methods draw their
 * answers from which keys hold a value, so what a caller leaves unset matters as much as what it
 * sets.
 */
#include "COG_InverseRecords.h"

#include "COG_RecordValues.h"

#include "Api/ODM_DbGenericResult.h"

namespace COG {

using InvVariantT = REC::VariantT;

DbCogoInverseApplSettingsAccessorC::DbCogoInverseApplSettingsAccessorC(ODM::DbGenericResultC* block)
    : ODM::DbGenericResultAccessorC(block)
{
    // An accessor may be built on a null block without an assertion here; put asserts again before
    // it writes.
    if (block != nullptr) {
        AssertPointer("DbCogoInverseApplSettingsAccessorC::DbCogoInverseApplSettingsAccessorC()\n");
    }
}

const char* DbCogoInverseApplSettingsAccessorC::GetAccessorName() const { return "CogoInverseApplSettings"; }

// The task gets no default, so it has to be set separately with SetTask.
void DbCogoInverseApplSettingsAccessorC::InitDefaults()
{
    SetPlanificationMode("");
    SetHeightReduction(0.0);
}

// The setter's name is passed along for the assertion, so a failure names the method that was
// called and not this helper.
void DbCogoInverseApplSettingsAccessorC::put(const char* setter, const char* key, const ODM::DbVariantC& value)
{
    AssertPointer(setter);
    GetGenericResult()->FW_setVariantIntern(key, value);
}

void DbCogoInverseApplSettingsAccessorC::SetPlanificationMode(const char* mode)
{
    put("DbCogoInverseApplSettingsAccessorC::SetPlanificationMode()\n", c_szKEY_PLANIFICATION_MODE,
        ODM::DbVariantC(InvVariantT::VT_ASCIIString, mode, InvVariantT::kUpToTerminator));
}

// The text is kept in m_mode so that a pointer can be returned. The pointer holds until the next
// call or the end of the accessor; a caller that needs the text longer has to copy it.
const char* DbCogoInverseApplSettingsAccessorC::GetPlanificationMode()
{
    ODM::DbVariantC value;
    // One character more than the longest string and filled with zeros, so even a text of full
    // length stays terminated.
    char text[InvVariantT::kMaxStringLength + 1] = {};
    unsigned count = InvVariantT::kMaxStringLength;
    if (GetVariant(c_szKEY_PLANIFICATION_MODE, value) && value.GetValueType() == InvVariantT::VT_ASCIIString) {
        value.CopyASCIIStringVal(text, count);
    } else {
        // A missing key or a value of another type gives an empty string; without the reset, the
        // full buffer length would be assigned as text.
        count = 0;
    }
    m_mode.assign(text, count);
    return m_mode.c_str();
}

void DbCogoInverseApplSettingsAccessorC::SetHeightReduction(double value)
{
    put("DbCogoInverseApplSettingsAccessorC::SetHeightReduction()\n", c_szKEY_HEIGHT_REDUCTION, REC::Length(value));
}

double DbCogoInverseApplSettingsAccessorC::GetHeightReduction() const
{
    return REC::DoubleOf(*this, c_szKEY_HEIGHT_REDUCTION);
}

void DbCogoInverseApplSettingsAccessorC::SetTask(const char16_t* task)
{
    put("DbCogoInverseApplSettingsAccessorC::SetTask()\n", c_szKEY_TASK, REC::Wide(task));
}

StringC DbCogoInverseApplSettingsAccessorC::GetTask() const { return REC::WideOf(*this, c_szKEY_TASK); }

DbCogoInversePointResultAccessorC::DbCogoInversePointResultAccessorC(ODM::DbGenericResultC* block)
    : ODM::DbGenericResultAccessorC(block)
{
    if (block != nullptr) {
        AssertPointer("DbCogoInversePointResultAccessorC::DbCogoInversePointResultAccessorC()\n");
    }
}

// The type name comes from a static method, so it can be asked for without an accessor and the two
// names cannot drift apart.
const char* DbCogoInversePointResultAccessorC::GetAccessorName() const { return GetResultType(); }

const char* DbCogoInversePointResultAccessorC::GetResultType() { return "CogoInversePointResult"; }

// Starts with a null point and zeros; the quadrant gets no default.
void DbCogoInversePointResultAccessorC::InitDefaults()
{
    SetPoint1(ODM::DbTechnicalPointRefC());
    for (const char* key : {c_szKEY_BEARING, c_szKEY_HORIZ_DIST, c_szKEY_SLOPE_DIST, c_szKEY_GRADE, c_szKEY_DIFF_HEIGHT,
                            c_szKEY_DIFF_EASTING, c_szKEY_DIFF_NORTHING, c_szKEY_CREATION_TIME}) {
        put("DbCogoInversePointResultAccessorC::InitDefaults()\n", key, REC::Length(0.0));
    }
}

void DbCogoInversePointResultAccessorC::put(const char* setter, const char* key, const ODM::DbVariantC& value)
{
    AssertPointer(setter);
    GetGenericResult()->FW_setVariantIntern(key, value);
}

void DbCogoInversePointResultAccessorC::SetPoint1(const ODM::DbTechnicalPointRefC& point)
{
    put("DbCogoInversePointResultAccessorC::SetPoint1()\n", c_szKEY_POINT1,
        REC::Point(point));
}

ODM::DbTechnicalPointRefC DbCogoInversePointResultAccessorC::GetPoint1() const
{
    return REC::PointOf(*this, c_szKEY_POINT1);
}

// Makes a setter and getter pair for one number. Make chooses the variant type for writing only;
// each getter reads a plain double. For example, Bearing gives SetBearing, which stores
// REC::Angle(value), and GetBearing.
#define COG_INVERSE_VALUE(Name, Key, Make)                                                              \
    void DbCogoInversePointResultAccessorC::Set##Name(double value)                                   \
    {                                                                                                 \
        put("DbCogoInversePointResultAccessorC::Set" #Name "()\n", Key, Make(value));                 \
    }                                                                                                 \
    double DbCogoInversePointResultAccessorC::Get##Name() const { return REC::DoubleOf(*this, Key); }

// Bearing and grade are stored as angles, the other five as lengths. A new value needs its
// declarations in the header as well as a row here.
COG_INVERSE_VALUE(Bearing, c_szKEY_BEARING, REC::Angle)
COG_INVERSE_VALUE(HorizDist, c_szKEY_HORIZ_DIST, REC::Length)
COG_INVERSE_VALUE(DiffEasting, c_szKEY_DIFF_EASTING, REC::Length)
COG_INVERSE_VALUE(DiffNorthing, c_szKEY_DIFF_NORTHING, REC::Length)
COG_INVERSE_VALUE(DiffHeight, c_szKEY_DIFF_HEIGHT, REC::Length)
COG_INVERSE_VALUE(SlopeDist, c_szKEY_SLOPE_DIST, REC::Length)
COG_INVERSE_VALUE(Grade, c_szKEY_GRADE, REC::Angle)

#undef COG_INVERSE_VALUE

void DbCogoInversePointResultAccessorC::SetCreationTime(double value)
{
    put("DbCogoInversePointResultAccessorC::SetCreationTime()\n", c_szKEY_CREATION_TIME,
        REC::Time(value));
}

double DbCogoInversePointResultAccessorC::GetCreationTime() const { return REC::DoubleOf(*this, c_szKEY_CREATION_TIME); }

void DbCogoInversePointResultAccessorC::SetQuadrant(const char16_t* quadrant)
{
    put("DbCogoInversePointResultAccessorC::SetQuadrant()\n", c_szKEY_QUADRANT, REC::Wide(quadrant));
}

StringC DbCogoInversePointResultAccessorC::GetQuadrant() const { return REC::WideOf(*this, c_szKEY_QUADRANT); }

// The height difference alone stands for the heights, so a caller without valid heights must not
// set it, not even to 0.
bool DbCogoInversePointResultAccessorC::SolutionHasHeight() const { return REC::Has(*this, c_szKEY_DIFF_HEIGHT); }

bool DbCogoInversePointResultAccessorC::SolutionHasPosition() const { return REC::Has(*this, c_szKEY_HORIZ_DIST); }

// Both conditions are needed: a horizontal distance without a bearing means two points in one
// place, while a result with heights only has neither and gives false.
bool DbCogoInversePointResultAccessorC::SolutionHasSamePoints() const
{
    return SolutionHasPosition() && !REC::Has(*this, c_szKEY_BEARING);
}

} // namespace COG
