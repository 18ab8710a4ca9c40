/*
 * Gives typed access to the named values of the traverse's generic results, with one accessor for
 * the run's task and one for a stored leg. Setters turn their value into a variant with the REC
 * helpers and hand it to put, which checks the attached block before it writes. Getters read the
 * block directly through REC. A block has to be attached before a setter runs, and InitDefaults
 * has the same precondition because it goes through the setters.
 */
#include "COG_TraverseRecords.h"

#include "COG_RecordValues.h"

#include "Api/ODM_DbGenericResult.h"

namespace COG {

DbCogoTraverseApplSettingsAccessorC::DbCogoTraverseApplSettingsAccessorC(ODM::DbGenericResultC* block)
    : ODM::DbGenericResultAccessorC(block)
{
    // Null is accepted so that an accessor can be made first and attached later, as WriteResults
    // in the result screen does. The pointer check therefore runs just for a block that was given.
    if (block != nullptr) {
        AssertPointer("DbCogoTraverseApplSettingsAccessorC::DbCogoTraverseApplSettingsAccessorC()\n");
    }
}

void DbCogoTraverseApplSettingsAccessorC::put(const char* setter, const char* key, const ODM::DbVariantC& value)
{
    // The check has to come first because GetGenericResult() is dereferenced on the next line. The
    // setter's name goes along to identify the call.
    AssertPointer(setter);
    GetGenericResult()->FW_setVariantIntern(key, value);
}
const char* DbCogoTraverseApplSettingsAccessorC::GetAccessorName
() const { return "CogoTraversePointResult"; }

void DbCogoTraverseApplSettingsAccessorC::InitDefaults() { SetTask(u"Traverse"); }

void DbCogoTraverseApplSettingsAccessorC::SetTask(const char16_t* task)
{
    put("DbCogoTraverseApplSettingsAccessorC::SetTask()\n", c_szKEY_TASK, REC::Wide(task));
}

StringC DbCogoTraverseApplSettingsAccessorC::GetTask() const { return REC::WideOf(*this, c_szKEY_TASK); }

DbCogoTraversePointResultAccessorC::DbCogoTraversePointResultAccessorC(ODM::DbGenericResultC* block)
    : ODM::DbGenericResultAccessorC(block)
{
    if (block != nullptr) {
        AssertPointer("DbCogoTraversePointResultAccessorC::DbCogoTraversePointResultAccessorC()\n");
    }
}

void DbCogoTraversePointResultAccessorC::put(const char* setter, const char* key, const ODM::DbVariantC& value)
{
    AssertPointer(setter);
    GetGenericResult()->FW_setVariantIntern(key, value);
}
const char* DbCogoTraversePointResultAccessorC::GetResultType
() { return "CogoTraversePointResult"; }

// Six of the seven keys exist after this; the quadrant's key stays absent until SetQuadrant writes
// it.
void DbCogoTraversePointResultAccessorC::InitDefaults()
{
    SetPointFrom(ODM::DbTechnicalPointRefC());
    SetCreationTime(0.0);
    SetDirection(0.0);
    SetHorizDist(0.0);
    SetOffset(0.0);
    SetPointCalc(ODM::DbTechnicalPointRefC());
}

// Makes a setter and getter pair over one key. Make picks the kind of variant written, while the
// getter reads a plain double. With the arguments Offset, c_szKEY_OFFSET and REC::Length it yields
// SetOffset, whose name is passed to put as text, and GetOffset.
#define COG_TRAVERSE_VALUE(Name, Key, Make)                                                            \
    void DbCogoTraversePointResultAccessorC::Set##Name(double value)                                 \
    {                                                                                                \
        put("DbCogoTraversePointResultAccessorC::Set" #Name "()\n", Key, Make(value));     \
    }                                                                                                \
    double DbCogoTraversePointResultAccessorC::Get##Name() const { return REC::DoubleOf(*this, Key); }

COG_TRAVERSE_VALUE(CreationTime, c_szKEY_CREATION_TIME, REC::Time)
COG_TRAVERSE_VALUE(Direction, c_szKEY_DIRECTION, REC::Angle)
COG_TRAVERSE_VALUE(HorizDist, c_szKEY_HORIZ_DIST, REC::Length)
COG_TRAVERSE_VALUE(Offset, c_szKEY_OFFSET, REC::Length)

#undef COG_TRAVERSE_VALUE

#define COG_TRAVERSE_POINT(Name, Key)                                                                  \
    void DbCogoTraversePointResultAccessorC::Set##Name(const ODM::DbTechnicalPointRefC& point)       \
    {                                                                                                \
        put("DbCogoTraversePointResultAccessorC::Set" #Name "()\n", Key, REC::Point(point)); \
    }                                                                                                \
    ODM::DbTechnicalPointRefC DbCogoTraversePointResultAccessorC::Get##Name() const                 \
    {                                                                                                \
        return REC::PointOf(*this, Key);                                                             \
    }

COG_TRAVERSE_POINT(PointFrom, c_szKEY_POINT_FROM)
COG_TRAVERSE_POINT(PointCalc, c_szKEY_POINT_CALC)

#undef COG_TRAVERSE_POINT

void DbCogoTraversePointResultAccessorC::SetQuadrant(const char16_t* quadrant)
{
    put("DbCogoTraversePointResultAccessorC::SetQuadrant()\n", c_szKEY_QUADRANT, REC::Wide(quadrant));
}

StringC DbCogoTraversePointResultAccessorC::GetQuadrant() const { return REC::WideOf(*this, c_szKEY_QUADRANT); }

} // namespace COG
