/*
 * Keeps typed set-out values in slots that are found by id and kind, and builds twelve concrete
 * tables from plain lists of ids. A table constructor adds its slots, adjusts the reset rule or
 * short form of some where needed, and ends with Init, which already applies those adjustments.
 * Reads and writes go through Find and return false when no slot matches, which lets a model try
 * its next table. Three tables override the access to doubles for ids whose value comes from
 * somewhere other than a double slot.
 */
#include "WYM_SetoutData.h"

#include "WYM_RoadFunctions.h"
#include "WYM_SetoutValueIds.h"

namespace WYM {

// Appends without looking for duplicates; a lookup takes the first match. Growing the vector can
// move the slots, so a pointer from Find must not be used after a later Add.
void SetoutValueTableC::Add(KindT kind, std::initializer_list<long> ids)
{
    for (long id : ids) {
        SlotT slot;
        slot.id = id;
        slot.kind = kind;
        m_slots.push_back(slot);
    }
}

// Id and kind must both match. Asking for a grade id as a double therefore gives null, and the
// accessor refuses it.
SetoutValueTableC::SlotT* SetoutValueTableC::Find(long id, KindT kind)
{
    for (SlotT& slot : m_slots) {
        if (slot.id == id && slot.kind == kind) {
            return &slot;
        }
    }
    return nullptr;
}

const SetoutValueTableC::SlotT* SetoutValueTableC::Find(long id, KindT kind) const
{
    // The search itself changes nothing, so the cast only saves a second copy of the loop; the
    // result is const again for the caller.
    return const_cast<SetoutValueTableC*>(this)->Find(id, kind);
}

// Touches only the member that belongs to the slot's kind; the other members of the slot are
// unused.
void SetoutValueTableC::Reset(SlotT& slot)
{
    switch (slot.kind) {
    case KindT::Chainage: slot.chainage.Init(); break;
    case KindT::Double: slot.number.Init(); break;
    case KindT::Short:
        // Plain and Bool shorts always read as valid, so they go back to a valid default instead
        // of being initialised: 1 for the zigzag side, 0 for the others.
        if (slot.shortForm == ShortFormT::Flagged) {
            slot.shortValue.Init();
        } else {
            slot.shortValue = ShortC(slot.shortDefault, true);
        }
        break;
    case KindT::Str: slot.text.Init(); break;
    case KindT::Grade: slot.grade.Init(); break;
    case KindT::Line: slot.line.SetEmpty(); break;
    case KindT::Triangle: slot.triangle.SetEmpty(); break;
    case KindT::Pt3D: slot.point.Init(); break;
    }
}

void SetoutValueTableC::Init()
{
    for (SlotT& slot : m_slots) {
        switch (slot.onInit) {
        case OnInitT::Reset: Reset(slot); break;
        case OnInitT::ValidZero: slot.number = DoubleC(0.0, true); break;
        case OnInitT::Keep: break;
        }
    }
}

// Ignores onInit. A Keep slot such as SV_DTM2_INDEX is reset here although Init spares it, and a
// ValidZero slot gets the ordinary reset of a double, not a valid 0. Only the resettable flag can
// refuse a known id.
bool SetoutValueTableC::InitValue(long id)
{
    for (SlotT& slot : m_slots) {
        if (slot.id == id) {
            if (!slot.resettable) {
                return false;
            }
            Reset(slot);
            return true;
        }
    }
    return false;
}

namespace {

// The member pointer picks the field of the slot. It has to fit the kind that the caller passed to
// Find, as nothing checks the pair. When the slot is null, out keeps its former value.
template <class Slot, class Value, class Member>
bool read(const Slot* slot, Value& out, Member member)
{
    if (slot == nullptr) {
        return false;
    }
    out = slot->*member;
    return true;
}

template <class Slot, class Value, class Member>
bool write(Slot* slot, const Value& value, Member member)
{
    if (slot == nullptr) {
        return false;
    }
    slot->*member = value;
    return true;
}

} // namespace

bool SetoutValueTableC::GetChainage(long id, ChainageC& out) const
{
    return read(Find(id, KindT::Chainage), out, &SlotT::chainage);
}
bool SetoutValueTableC::SetChainage(long id, const ChainageC& value)
{
    return write(Find(id, KindT::Chainage), value, &SlotT::chainage);
}
bool SetoutValueTableC::GetDouble(long id, DoubleC& out) const
{
    return read(Find(id, KindT::Double), out, &SlotT::number);
}
bool SetoutValueTableC::SetDouble(long id, const DoubleC& value)
{
    return write(Find(id, KindT::Double), value, &SlotT::number);
}
bool SetoutValueTableC::GetShort(long id, ShortC& out) const
{
    return read(Find(id, KindT::Short), out, &SlotT::shortValue);
}
bool SetoutValueTableC::SetShort(long id, const ShortC& value)
{
    SlotT* slot = Find(id, KindT::Short);
    if (slot == nullptr) {
        return false;
    }
    // The short form is applied on writing, so reading needs no conversion. Plain drops the
    // incoming flag and marks the number valid; Bool stores 5 as 1 and 0 as 0.
    switch (slot->shortForm) {
    case ShortFormT::Flagged: slot->shortValue = value; break;
    case ShortFormT::Plain: slot->shortValue = ShortC(value.GetSht(), true); break;
    case ShortFormT::Bool: slot->shortValue = ShortC(value.GetSht() != 0 ? 1 : 0, true); break;
    }
    return true;
}
bool SetoutValueTableC::GetStr(long id, StrC& out) const { return read(Find(id, KindT::Str), out, &SlotT::text); }
bool SetoutValueTableC::SetStr(long id, const StrC& value) { return write(Find(id, KindT::Str), value, &SlotT::text); }
bool SetoutValueTableC::GetGrade(long id, GradeC& out) const { return read(Find(id, KindT::Grade), out, &SlotT::grade); }
bool SetoutValueTableC::SetGrade(long id, const GradeC& value)
{
    return write(Find(id, KindT::Grade), value, &SlotT::grade);
}
bool SetoutValueTableC::GetLine(long id, GMP::LineC& out) const { return read(Find(id, KindT::Line), out, &SlotT::line); }
bool SetoutValueTableC::SetLine(long id, const GMP::LineC& value)
{
    return write(Find(id, KindT::Line), value, &SlotT::line);
}
bool SetoutValueTableC::GetTriangle(long id, GMP::TriangleC& out) const
{
    return read(Find(id, KindT::Triangle), out, &SlotT::triangle);
}
bool SetoutValueTableC::SetTriangle(long id, const GMP::TriangleC& value)
{
    return write(Find(id, KindT::Triangle), value, &SlotT::triangle);
}
bool SetoutValueTableC::GetPt3D(long id, Pt3DC& out) const { return read(Find(id, KindT::Pt3D), out, &SlotT::point); }
bool SetoutValueTableC::SetPt3D(long id, const Pt3DC& value)
{
    return write(Find(id, KindT::Pt3D), value, &SlotT::point);
}

SetoutStringlineDataC::SetoutStringlineDataC() : SetoutValueTableC(1)
{
    Add(KindT::Double, {125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135});
    // Find's result is used without a test here and in the other constructors, so an adjusted id
    // must be in the list added before it, under the same kind.
    Find(SV_STAKE_OFFSET, KindT::Double)->onInit = OnInitT::ValidZero;
    Find(SV_STAKE_HDIFF, KindT::Double)->onInit = OnInitT::ValidZero;
    Init();
}

SetoutCentrelineDataC::SetoutCentrelineDataC() : SetoutValueTableC(2)
{
    Add(KindT::Chainage, {35, 37, 38, 39});
    Add(KindT::Double, {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50});
    Add(KindT::Grade, {51});
    Add(KindT::Short, {52});
    Find(SV_CTL_ELEMENT_TYPE, KindT::Short)->shortForm = ShortFormT::Plain;
    Add(KindT::Pt3D, {53, 54});
    Add(KindT::Str, {136, 137});
    Add(KindT::Line, {55});
    Init();
}

bool SetoutCentrelineDataC::GetDouble(long id, DoubleC& out) const
{
    if (id == SV_HZ_CORRIDOR) {
        out = GetHzWorkingCorridor();
        return true;
    }
    return SetoutValueTableC::GetDouble(id, out);
}

DoubleC SetoutCentrelineDataC::GetProjectionCorridor() const
{
    // The base class version is called by name because the override above would answer with the
    // working corridor and hide whether a value was stored.
    DoubleC stored;
    (void)SetoutValueTableC::GetDouble(SV_HZ_CORRIDOR, stored);
    return stored.IsValid() ? stored : GetHzWorkingCorridor();
}

SetoutCoordinateDataC::SetoutCoordinateDataC() : SetoutValueTableC(3)
{
    Add(KindT::Double, {56, 57, 58, 59, 60, 61, 62, 67, 68, 69, 63, 64, 65});
    Add(KindT::Short, {66});
    SlotT* zigzag = Find(SV_ZIGZAG_SIDE, KindT::Short);
    zigzag->shortForm = ShortFormT::Bool;
    // Has to be set before Init below, which writes this default into the slot.
    zigzag->shortDefault = 1;
    Add(KindT::Pt3D, {70, 74});
    // Both positions survive Init and InitValue, so a reset of the whole table does not lose the
    // measurement.
    for (long id : {SV_MEAS_POS, SV_PREV_MEAS_POS}) {
        SlotT* point = Find(id, KindT::Pt3D);
        point->onInit = OnInitT::Keep;
        point->resettable = false;
    }
    Init();
}

bool SetoutCoordinateDataC::GetDouble(long id, DoubleC& out) const
{
    // The three coordinates have no slots of their own. They are taken from the measured point, so
    // they cannot disagree with it, and InitValue refuses their ids.
    if (id == SV_MEAS_E || id == SV_MEAS_N || id == SV_MEAS_H) {
        const Pt3DC& measured = Find(SV_MEAS_POS, KindT::Pt3D)->point;
        out = id == SV_MEAS_E ? measured.GetE() : id == SV_MEAS_N ? measured.GetN() : measured.GetH();
        return true;
    }
    return SetoutValueTableC::GetDouble(id, out);
}

bool SetoutCoordinateDataC::SetDouble(long id, const DoubleC& value)
{
    if (id == SV_MEAS_E || id == SV_MEAS_N || id == SV_MEAS_H) {
        Pt3DC& measured = Find(SV_MEAS_POS, KindT::Pt3D)->point;
        // Exactly one of the three pointers is not null, the one for the coordinate that the id
        // names.
        measured.SetENH(id == SV_MEAS_E ? &value : nullptr, id == SV_MEAS_N ? &value : nullptr,
                        id == SV_MEAS_H ? &value : nullptr);
        return true;
    }
    return SetoutValueTableC::SetDouble(id, value);
}

// No slot is adjusted here, so the defaults hold: Init resets each value and InitValue accepts
// each id. The first DTM, crown, layer and error tables work in the same way.
SetoutBullseyeDataC::SetoutBullseyeDataC() : SetoutValueTableC(4)
{
    Add(KindT::Double, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    Add(KindT::Str, {12});
    Init();
}

SetoutDtmDataC::SetoutDtmDataC() : SetoutValueTableC(5)
{
    Add(KindT::Str, {14, 15});
    Add(KindT::Double, {16, 17, 18});
    Add(KindT::Grade, {19});
    Add(KindT::Triangle, {20});
    Init();
}

Setout2ndDtmDataC::Setout2ndDtmDataC() : SetoutValueTableC(6)
{
    Add(KindT::Str, {21});
    Add(KindT::Double, {22, 23, 24});
    Add(KindT::Grade, {25});
    Add(KindT::Triangle, {26});
    Add(KindT::Short, {27});
    // The index outlives Init, so clearing the calculated height, flow and triangle does not drop
    // the chosen DTM.
    Find(SV_DTM2_INDEX, KindT::Short)->onInit = OnInitT::Keep;
    Init();
}

SetoutManDtmDataC::SetoutManDtmDataC() : SetoutValueTableC(7)
{
    Add(KindT::Str, {28});
    Add(KindT::Double, {29, 30, 31});
    Add(KindT::Grade, {32});
    Add(KindT::Triangle, {33});
    Add(KindT::Short, {34});
    // Kept for the same reason as the index of the second DTM.
    Find(SV_MANDTM_INDEX, KindT::Short)->onInit = OnInitT::Keep;
    Init();
}

SetoutSlopeDataC::SetoutSlopeDataC() : SetoutValueTableC(8)
{
    Add(KindT::Str, {97, 98, 99});
    Add(KindT::Double, {100, 101, 102, 103, 104, 105, 106, 109, 110, 111, 112});
    Add(KindT::Grade, {113});
    Add(KindT::Double, {114, 120, 121, 122, 115, 116, 117});
    Add(KindT::Grade, {107, 108});
    Add(KindT::Short, {119, 123, 118, 124});
    // None of the four shorts of this table keeps a validity flag; after Init they read as a valid
    // 0.
    Find(SV_SLOPE_QUADRANT, KindT::Short)->shortForm = ShortFormT::Plain;
    Find(SV_SLOPE_MAN_MODE, KindT::Short)->shortForm = ShortFormT::Plain;
    Find(SV_REFPEG_PLACED, KindT::Short)->shortForm = ShortFormT::Bool;
    Find(SV_SLOPE_MANUAL, KindT::Short)->shortForm = ShortFormT::Bool;
    Init();
}

SetoutXSlopeDataC::SetoutXSlopeDataC() : SetoutValueTableC(9)
{
    Add(KindT::Str, {138, 139, 140, 142});
    Add(KindT::Grade, {141});
    Add(KindT::Double, {144, 146, 147, 149, 148, 150, 151, 152, 143, 145});
    Init();
}

// The value sits in a grade slot, so the base class lookup for a double would refuse the id. It is
// converted to a double on the way out.
bool SetoutXSlopeDataC::GetDouble(long id, DoubleC& out) const
{
    if (id == SV_XS_RATIO) {
        out = Find(id, KindT::Grade)->grade;
        return true;
    }
    return SetoutValueTableC::GetDouble(id, out);
}

bool SetoutXSlopeDataC::SetDouble(long id, const DoubleC& value)
{
    if (id == SV_XS_RATIO) {
        // Writes the same slot that GetGrade reads, so both views of the ratio stay equal.
        Find(id, KindT::Grade)->grade = GradeC(value);
        return true;
    }
    return SetoutValueTableC::SetDouble(id, value);
}

SetoutCrownDataC::SetoutCrownDataC() : SetoutValueTableC(10)
{
    Add(KindT::Str, {78, 79, 80});
    Add(KindT::Grade, {81, 82, 83});
    Add(KindT::Double, {84, 85, 86, 87, 88, 89, 90, 91, 92});
    Init();
}

SetoutLayerDataC::SetoutLayerDataC() : SetoutValueTableC(11)
{
    Add(KindT::Str, {93, 94});
    Add(KindT::Double, {95, 96});
    Init();
}

SetoutErrorDataC::SetoutErrorDataC() : SetoutValueTableC(12)
{
    Add(KindT::Str, {153, 154, 155});
    Init();
}

} // namespace WYM
