/*
 * Reads and writes values by key on the generic result that an accessor is attached to. A setter
 * first asserts the attachment, then wraps the value as a variant with its quantity kind and
 * stores it under the key. Points go from WritePoint through WritePosition, which converts to
 * local grid before SetLength writes each coordinate. The InitDefaults overrides each build a
 * table of keys and let WriteDefaults fill it through SetText and SetLength.
 */
#include "COG_ElementRecords.h"

#include "COG_RecordValues.h"

#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "Api/ODM_DbGenericResult.h"

#include <iterator>

namespace COG {

bool ElementRecordC::Has(const char* key) const { return REC::Has(*this, key); }

double ElementRecordC::GetNumber(const char* key) const { return REC::DoubleOf(*this, key); }

StringC ElementRecordC::GetText(const char* key) const { return REC::WideOf(*this, key); }

void ElementRecordC::SetLength(const char* key, double value)
{
    // The assertion has to come before GetGenericResult() is dereferenced, so that an unattached
    // accessor ends in the job database's error. The other setters keep the same order.
    AssertPointer("ElementRecordC::SetLength()\n");
    GetGenericResult()->FW_setVariantIntern(key, REC::Length(value));
}

void ElementRecordC::SetAngle(const char* key, double value)
{
    AssertPointer("ElementRecordC::SetAngle()\n");
    GetGenericResult()->FW_setVariantIntern(key, REC::Angle(value));
}

void ElementRecordC::SetTime(const char* key, double value)
{
    AssertPointer("ElementRecordC::SetTime()\n");
    GetGenericResult()->FW_setVariantIntern(key, REC::Time(value));
}

// The count is widened to a double without a quantity kind, so 12 is kept as a plain 12.0 and is
// not treated as a length or an angle.
void ElementRecordC::SetCount(const char* key, long value)
{
    AssertPointer("ElementRecordC::SetCount()\n");
    GetGenericResult()->FW_setVariantIntern(
        key, ODM::DbVariantC(REC::VariantT::VT_Double, static_cast<double>(value), REC::VariantT::PQ_None));
}

void ElementRecordC::SetText(const char* key, const StringC& text)
{
    AssertPointer("ElementRecordC::SetText()\n");
    GetGenericResult()->FW_setVariantIntern(key, REC::Wide(text.c_str()));
}

// An empty id leaves the id key as it was; an id written earlier is not erased. The position is
// written either way.
void ElementRecordC::WritePoint(const RecordPointKeysT& keys, const StringC& id, const SDI::PositionC& position)
{
    if (!id.IsEmpty()) {
        SetText(keys.id, id);
    }
    WritePosition(keys, position);
}

void ElementRecordC::WritePosition(const RecordPointKeysT& keys, const SDI::PositionC& position)
{
    // Conversion works on a copy, so the caller's position keeps its own system. No key is set
    // before the conversion has succeeded, which keeps a failed one from leaving half a point.
    SDI::PositionC local(position);
    try {
        CVT::ActiveCoordSysC().Convert2LocalGridPosition(position, local);
    } catch (const CVT::ErrorC&) {
        return; // not a local grid position: none is written
    }
    // The second ordinate is the easting and the first the northing: a local position with
    // ordinates 5000, 300 is written as east 300 and north 5000.
    SetLength(keys.east, local.GetCoords().GetOrd2());
    SetLength(keys.north, local.GetCoords().GetOrd1());
    if (local.GetNumOfDimensions() <= 2) {
        return;
    }
    // At most one height key is written. With kind 1 and a third ordinate of 412.5, ellHt gets
    // 412.5 and orthoHt keeps whatever it held before.
    const long heightKind = static_cast<long>(local.GetCRS().GetHeightKind());
    if (heightKind == 0 || heightKind == 2) {
        SetLength(keys.orthoHt, local.GetCoords().GetOrd3());
    } else if (heightKind == 1) {
        SetLength(keys.ellHt, local.GetCoords().GetOrd3());
    }
}

// Walks the half-open range from first up to last, so equal pointers write nothing. Text keys get
// an empty text, the others a length of 0. It does not look at what a key already holds, so call
// it before real values are set.
void ElementRecordC::WriteDefaults(const DefaultT* first, const DefaultT* last)
{
    for (const DefaultT* d = first; d != last; ++d) {
        if (d->text) {
            SetText(d->key, StringC());
        } else {
            SetLength(d->key, 0.0);
        }
    }
}

// Lists 28 keys: 8 for the task and the figures, then 5 for each of the start, end, base and
// offset points. A new key belongs in this table too if readers are to find a default for it.
void CogoLineCalcsApplResults::InitDefaults()
{
    const DefaultT defaults[] = {
        {c_szKEY_TASK, true}, {c_szKEY_SUB_TASK, true}, {c_szKEY_METHOD, true},
        {c_szKEY_LINE_LENGTH, false}, {c_szKEY_LINE_AZIMUTH, false}, {c_szKEY_DELTA_LINE, false},
        {c_szKEY_DELTA_OFFSET, false}, {c_szKEY_NEW_POINT_DATETIME, false},
        {c_START.id, true}, {c_START.east, false}, {c_START.north, false}, {c_START.orthoHt, false}, {c_START.ellHt, false},
        {c_END.id, true}, {c_END.east, false}, {c_END.north, false}, {c_END.orthoHt, false}, {c_END.ellHt, false},
        {c_BASE.id, true}, {c_BASE.east, false}, {c_BASE.north, false}, {c_BASE.orthoHt, false}, {c_BASE.ellHt, false},
        {c_OFFSET.id, true}, {c_OFFSET.east, false}, {c_OFFSET.north, false},
        {c_OFFSET.orthoHt, false}, {c_OFFSET.ellHt, false},
    };
    WriteDefaults(std::begin(defaults), std::end(defaults));
}

// Lists 38 keys: 8 for the task and the figures, then 5 for each of six points. The arc adds the
// second point and the centre to those a line has.
void CogoArcCalcsApplResults::InitDefaults()
{
    const DefaultT defaults[] = {
        {c_szKEY_TASK, true}, {c_szKEY_SUB_TASK, true}, {c_szKEY_METHOD, true}, {c_szKEY_ARC_LENGTH, false},
        {c_szKEY_ARC_RADIUS, false}, {c_szKEY_DELTA_ARC, false}, {c_szKEY_DELTA_OFFSET, false},
        {c_szKEY_NEW_POINT_DATETIME, false},
        {c_START.id, true}, {c_START.east, false}, {c_START.north, false}, {c_START.orthoHt, false}, {c_START.ellHt, false},
        {c_SECOND.id, true}, {c_SECOND.east, false}, {c_SECOND.north, false},
        {c_SECOND.orthoHt, false}, {c_SECOND.ellHt, false},
        {c_END.id, true}, {c_END.east, false}, {c_END.north, false}, {c_END.orthoHt, false}, {c_END.ellHt, false},
        {c_BASE.id, true}, {c_BASE.east, false}, {c_BASE.north, false}, {c_BASE.orthoHt, false}, {c_BASE.ellHt, false},
        {c_OFFSET.id, true}, {c_OFFSET.east, false}, {c_OFFSET.north, false},
        {c_OFFSET.orthoHt, false}, {c_OFFSET.ellHt, false},
        {c_CENTER.id, true}, {c_CENTER.east, false}, {c_CENTER.north, false},
        {c_CENTER.orthoHt, false}, {c_CENTER.ellHt, false},
    };
    WriteDefaults(std::begin(defaults), std::end(defaults));
}

// A segmentation keeps no points of its own here, so the table has just three texts and three
// numbers.
void CogoSegmentationApplResults::InitDefaults()
{
    const DefaultT defaults[] = {
        {c_szKEY_TASK, true}, {c_szKEY_SUB_TASK, true}, {c_szKEY_METHOD, true},
        {c_szKEY_SEGMENT_LENGTH, false}, {c_szKEY_NUMBER_OF_SEGMENTS, false},
        {c_szKEY_NUMBER_OF_POINTS_CREATED, false},
    };
    WriteDefaults(std::begin(defaults), std::end(defaults));
}

} // namespace COG
