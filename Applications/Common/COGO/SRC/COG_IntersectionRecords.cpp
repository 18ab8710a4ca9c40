/*
 * Reads and writes the key-value records a job keeps for intersections: one accessor for the run's
 * settings, one for a stored point. A setter wraps its value in a typed variant and hands it to a
 * private put, which checks that a record is attached and then stores the variant under its key.
 * Getters go through the REC helpers, except the method's, which unpacks a narrow text itself. The
 * point and number members come from two macros, so a key and the kind of its value are paired in
 * one place.
 */
#include "COG_IntersectionRecords.h"

#include "COG_RecordValues.h"

#include "Api/ODM_DbGenericResult.h"

namespace COG {

DbCogoIntersectionApplSettingsAccessorC::DbCogoIntersectionApplSettingsAccessorC(ODM::DbGenericResultC* block)
    : ODM::DbGenericResultAccessorC(block)
{
    // An accessor may be built on nothing and attached to a record later, so the check runs only
    // when a block was given.
    if (block != nullptr) {
        AssertPointer("DbCogoIntersectionApplSettingsAccessorC::DbCogoIntersectionApplSettingsAccessorC()\n");
    }
}

void DbCogoIntersectionApplSettingsAccessorC::put(const char* setter, const char* key, const ODM::DbVariantC& value)
{
    // Must come before the write, which goes through the generic result's pointer. The setter's
    // name is the text that goes with a failed check.
    AssertPointer(setter);
    GetGenericResult()->FW_setVariantIntern(key, value);
}

const char* DbCogoIntersectionApplSettingsAccessorC::GetAccessorName() const { return "CogoIntersectionPointResult"; }

// Writes the method key and leaves the task key alone, so a caller sets the task separately.
void DbCogoIntersectionApplSettingsAccessorC::InitDefaults() { SetIntersectionMethod(nullptr); }

void DbCogoIntersectionApplSettingsAccessorC::SetTask(const char16_t* task)
{
    put("DbCogoIntersectionApplSettingsAccessorC::SetTask()\n", c_szKEY_TASK, REC::Wide(task));
}

void DbCogoIntersectionApplSettingsAccessorC::GetTask(StringC& task) const { task = REC::WideOf(*this, c_szKEY_TASK); }

void DbCogoIntersectionApplSettingsAccessorC::SetIntersectionMethod(const char* method)
{
    // A null pointer is replaced by an empty text, since the variant reads characters up to the
    // terminator.
    put("DbCogoIntersectionApplSettingsAccessorC::SetIntersectionMethod()\n", c_szKEY_Intersection_Method,
        ODM::DbVariantC(REC::VariantT::VT_ASCIIString, method != nullptr ? method : "", REC::VariantT::kUpToTerminator));
}

// The text goes through a local buffer into m_method because the pointer handed back must outlive
// the call. That write to the member is why this getter is not const.
const char* DbCogoIntersectionApplSettingsAccessorC::GetIntersectionMethod()
{
    ODM::DbVariantC value;
    // One character longer than the longest text and filled with zeros, which leaves room for a
    // terminator at full length.
    char text[REC::VariantT::kMaxStringLength + 1] = {};
    unsigned count = REC::VariantT::kMaxStringLength;
    // A key that holds another type counts as absent: count drops to 0 and the answer is an empty
    // text.
    if (GetVariant(c_szKEY_Intersection_Method, value) && value.GetValueType() == REC::VariantT::VT_ASCIIString) {
        value.CopyASCIIStringVal(text, count);
    } else {
        count = 0;
    }
    m_method.assign(text, count);
    return m_method.c_str();
}

DbCogoIntersectionPointResultAccessorC::DbCogoIntersectionPointResultAccessorC(ODM::DbGenericResultC* block)
    : ODM::DbGenericResultAccessorC(block)
{
    // The result screen's WriteResults builds this accessor empty and attaches it afterwards, so a
    // null block is no error here.
    if (block != nullptr) {
        AssertPointer("DbCogoIntersectionPointResultAccessorC::DbCogoIntersectionPointResultAccessorC()\n");
    }
}

void DbCogoIntersectionPointResultAccessorC::put(const char* setter, const char* key, const ODM::DbVariantC& value)
{
    AssertPointer(setter);
    GetGenericResult()->FW_setVariantIntern(key, value);
}

const char* DbCogoIntersectionPointResultAccessorC::GetResultType() { return "CogoIntersectionPointResult"; }

// Gives the points a null reference and the numbers 0.0. The two quadrant texts are not touched,
// so their keys stay as they are until their setters run.
void DbCogoIntersectionPointResultAccessorC::InitDefaults()
{
    SetPoint1(ODM::DbTechnicalPointRefC());
    SetPoint2(ODM::DbTechnicalPointRefC());
    SetPoint3(ODM::DbTechnicalPointRefC());
    SetPoint4(ODM::DbTechnicalPointRefC());
    SetPointCalc(ODM::DbTechnicalPointRefC());
    SetDirectionLine1(0.0);
    SetDirectionLine2(0.0);
    SetHorizDistLine1(0.0);
    SetHorizDistLine2(0.0);
    SetOffsetLine1(0.0);
    SetOffsetLine2(0.0);
    SetCreationTime(0.0);
}

// Generates the setter and getter of one point key. Name is pasted into the text that put
// receives, so a failed check names the real setter: Point3 gives "SetPoint3()". Both bodies use
// the same Key argument and so cannot drift apart.
#define COG_INTERSECTION_POINT(Name, Key)                                                              \
    void DbCogoIntersectionPointResultAccessorC::Set##Name(const ODM::DbTechnicalPointRefC& point)   \
    {                                                                                                \
        put("DbCogoIntersectionPointResultAccessorC::Set" #Name "()\n", Key, REC::Point(point));      \
    }                                                                                                \
    ODM::DbTechnicalPointRefC DbCogoIntersectionPointResultAccessorC::Get##Name() const             \
    {                                                                                                \
        return REC::PointOf(*this, Key);                                                             \
    }

// Points are stored as technical point references. The numbers further down name REC::Angle,
// REC::Length or REC::Time, which fixes the kind they are written with, while the getters read
// them all back as plain doubles.
COG_INTERSECTION_POINT(Point1, c_szKEY_POINT_1)
COG_INTERSECTION_POINT(Point2, c_szKEY_POINT_2)
COG_INTERSECTION_POINT(Point3, c_szKEY_POINT_3)
COG_INTERSECTION_POINT(Point4, c_szKEY_POINT_4)
COG_INTERSECTION_POINT(PointCalc, c_szKEY_POINT_CALC)

#undef COG_INTERSECTION_POINT

#define COG_INTERSECTION_VALUE(Name, Key, Make)                                                         \
    void DbCogoIntersectionPointResultAccessorC::Set##Name(double value)                              \
    {                                                                                                 \
        put("DbCogoIntersectionPointResultAccessorC::Set" #Name "()\n", Key, Make(value));            \
    }                                                                                                 \
    double DbCogoIntersectionPointResultAccessorC::Get##Name() const { return REC::DoubleOf(*this, Key); }

COG_INTERSECTION_VALUE(DirectionLine1, c_szKEY_DIRECTION_LINE_1, REC::Angle)
COG_INTERSECTION_VALUE(DirectionLine2, c_szKEY_DIRECTION_LINE_2, REC::Angle)
COG_INTERSECTION_VALUE(HorizDistLine1, c_szKEY_HORIZ_DIST_LINE_1, REC::Length)
COG_INTERSECTION_VALUE(HorizDistLine2, c_szKEY_HORIZ_DIST_LINE_2, REC::Length)
COG_INTERSECTION_VALUE(OffsetLine1, c_szKEY_OFFSET_LINE_1, REC::Length)
COG_INTERSECTION_VALUE(OffsetLine2, c_szKEY_OFFSET_LINE_2, REC::Length)
COG_INTERSECTION_VALUE(CreationTime, c_szKEY_CREATION_TIME, REC::Time)

#undef COG_INTERSECTION_VALUE

void DbCogoIntersectionPointResultAccessorC::SetQuadrantLine1(const char16_t* quadrant)
{
    put("DbCogoIntersectionPointResultAccessorC::SetQuadrantLine1()\n", c_szKEY_QUADRANT_LINE_1, REC::Wide(quadrant));
}

StringC DbCogoIntersectionPointResultAccessorC::GetQuadrantLine1() const
{
    return REC::WideOf(*this, c_szKEY_QUADRANT_LINE_1);
}

void DbCogoIntersectionPointResultAccessorC::SetQuadrantLine2(const char16_t* quadrant)
{
    put("DbCogoIntersectionPointResultAccessorC::SetQuadrantLine2()\n", c_szKEY_QUADRANT_LINE_2, REC::Wide(quadrant));
}

StringC DbCogoIntersectionPointResultAccessorC::GetQuadrantLine2() const
{
    return REC::WideOf(*this, c_szKEY_QUADRANT_LINE_2);
}

} // namespace COG
