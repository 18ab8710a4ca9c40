/*
 * Keeps the plot's points as a doubly linked list that the section allocates and frees, plus a
 * cursor that the editing calls act on. AddEnd appends a node and moves the cursor to it; AddPoint
 * and AddLine build small groups of nodes on top of AddEnd. Copy overwrites the node under the
 * cursor, while the index-based changes move the cursor first. The start pointer leads the owned
 * chain, and the cursor, selection and centreline only point into it, so Destroy clears all four
 * together. SetDeltasString is separate from the list: it reads the active setout model and
 * formats one line of text for the plot.
 */
#include "WYM_CrossSection.h"

#include "WYM_ConfigContainer.h"
#include "WYM_RoadFunctions.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "uikit/GUI_Config.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace WYM {

// A new point starts with valid zero values, no links and the surface flag set, so a point that
// nobody marks otherwise is found by the on-surface searches.
struct CrossSectionPointC::DataC {
    DoubleC offset{0.0, true};
    DoubleC height{0.0, true};
    SymbolT symbol = SYM_NONE;
    LineWeightT weight = LW_NONE;
    CrossSectionPointC* next = nullptr;
    CrossSectionPointC* previous = nullptr;
    unsigned long uniqueId = 0;
    bool onSurface = true;
};

CrossSectionPointC::CrossSectionPointC() : m_data(std::make_unique<DataC>()) {}
CrossSectionPointC::~CrossSectionPointC() = default;

DoubleC CrossSectionPointC::GetOff() const { return m_data->offset; }
void CrossSectionPointC::SetOff(const DoubleC& offset) { m_data->offset = offset; }
DoubleC CrossSectionPointC::GetHgt() const { return m_data->height; }
void CrossSectionPointC::SetHgt(const DoubleC& height) { m_data->height = height; }
CrossSectionPointC::SymbolT CrossSectionPointC::GetSymbol() const { return m_data->symbol; }
void CrossSectionPointC::SetSymbol(SymbolT symbol) { m_data->symbol = symbol; }
CrossSectionPointC::LineWeightT CrossSectionPointC::GetLineWeight() const { return m_data->weight; }
void CrossSectionPointC::SetLineWeight(LineWeightT weight) { m_data->weight = weight; }
unsigned long CrossSectionPointC::GetUniqueId() const { return m_data->uniqueId; }
void CrossSectionPointC::SetUniqueId(unsigned long id) { m_data->uniqueId = id; }
bool CrossSectionPointC::IsOnLayerSurface() const { return m_data->onSurface; }
void CrossSectionPointC::SetOnLayerSurface(bool on) { m_data->onSurface = on; }
CrossSectionPointC* CrossSectionPointC::GetNext() const { return m_data->next; }
void CrossSectionPointC::SetNext(CrossSectionPointC* next) { m_data->next = next; }
CrossSectionPointC* CrossSectionPointC::GetPrevious() const { return m_data->previous; }
void CrossSectionPointC::SetPrevious(CrossSectionPointC* previous) { m_data->previous = previous; }

// Starts at the neighbour, so the point itself is not a candidate. Off-surface points are skipped,
// and the result is null when no surface point follows. With the flags on, off, off, on, the first
// point yields the fourth.
CrossSectionPointC* CrossSectionPointC::GetNextOnSurface() const
{
    CrossSectionPointC* point = GetNext();
    while (point != nullptr && !point->IsOnLayerSurface()) {
        point = point->GetNext();
    }
    return point;
}

CrossSectionPointC* CrossSectionPointC::GetPreviousOnSurface() const
{
    CrossSectionPointC* point = GetPrevious();
    while (point != nullptr && !point->IsOnLayerSurface()) {
        point = point->GetPrevious();
    }
    return point;
}

// AddEnd and Copy both rely on this to fill a node without disturbing its place in the list.
void CrossSectionPointC::CopyValues(const CrossSectionPointC& other)
{
    SetOff(other.GetOff());
    SetHgt(other.GetHgt());
    SetSymbol(other.GetSymbol());
    SetLineWeight(other.GetLineWeight());
    SetUniqueId(other.GetUniqueId());
    SetOnLayerSurface(other.IsOnLayerSurface());
}

// Only the chain from start is owned. The other three pointers borrow nodes from it and are raw,
// so they are valid only as long as the chain lives.
struct CrossSectionC::SectionDataC {
    std::u16string deltas;
    DoubleC poleHeight{0.0, true};
    DoubleC poleOffset{0.0, true};
    DoubleC poleLevel{0.0, true};
    CrossSectionPointC* start = nullptr;
    CrossSectionPointC* current = nullptr;
    CrossSectionPointC* selected = nullptr;
    CrossSectionPointC* centreline = nullptr;
    DoubleC piOffset{0.0, true};
    DoubleC piHeight{0.0, true};
};

CrossSectionC::CrossSectionC() : m_section(std::make_unique<SectionDataC>()) {}

// The nodes hang on raw pointers inside the section data, so they must be freed here, before the
// unique_ptr releases that data.
CrossSectionC::~CrossSectionC() { Destroy(); }

// Stores a copy, so the caller keeps its own point. The tail is searched from the start and not
// from the cursor, because the cursor may stand anywhere or be null; each append therefore costs a
// walk over the whole list.
void CrossSectionC::AddEnd(const CrossSectionPointC& point)
{
    auto* added = new CrossSectionPointC();
    added->CopyValues(point);
    CrossSectionPointC* last = m_section->start;
    while (last != nullptr && last->GetNext() != nullptr) {
        last = last->GetNext();
    }
    if (last == nullptr) {
        m_section->start = added;
    } else {
        last->SetNext(added);
        added->SetPrevious(last);
    }
    // The cursor follows the new node, so a Copy directly after an append overwrites that node.
    m_section->current = added;
}

void CrossSectionC::AddEnd(const DoubleC& offset, const DoubleC& height, SymbolT symbol, LineWeightT weight,
                           unsigned long uniqueId, bool onLayerSurface)
{
    CrossSectionPointC point;
    point.SetOff(offset);
    point.SetHgt(height);
    point.SetSymbol(symbol);
    point.SetLineWeight(weight);
    point.SetUniqueId(uniqueId);
    point.SetOnLayerSurface(onLayerSurface);
    AddEnd(point);
}

// One call appends three nodes, with the real point between two blank ones. On an empty section
// the point is at index 1, which callers of the index-based changes must count in.
void CrossSectionC::AddPoint(const DoubleC& offset, const DoubleC& height, SymbolT symbol, unsigned long uniqueId,
                             bool onLayerSurface)
{
    AddEnd(DoubleC(), DoubleC(), SYM_NONE, LW_THIN, 0, true);
    AddEnd(offset, height, symbol, LW_NONE, uniqueId, onLayerSurface);
    AddEnd(DoubleC(), DoubleC(), SYM_NONE, LW_THIN, 0, true);
}

void CrossSectionC::AddLine(const DoubleC& offset1, const DoubleC& height1, const DoubleC& offset2,
                            const DoubleC& height2, LineWeightT weight)
{
    AddEnd(DoubleC(), DoubleC(), SYM_NONE, LW_THIN, 0, true);
    // The weight goes on the first end because a node's weight describes the line leaving it. With
    // its blank neighbours the line takes four nodes, and its ends are the second and third of
    // them.
    AddEnd(offset1, height1, SYM_NONE, weight, 0, true);
    AddEnd(offset2, height2, SYM_NONE, LW_THIN, 0, true);
    AddEnd(DoubleC(), DoubleC(), SYM_NONE, LW_THIN, 0, true);
}

void CrossSectionC::Copy(const CrossSectionPointC& point)
{
    if (m_section->current != nullptr) {
        m_section->current->CopyValues(point);
    }
}

void CrossSectionC::Copy(const DoubleC& offset, const DoubleC& height, SymbolT symbol, LineWeightT weight,
                         unsigned long uniqueId, bool onLayerSurface)
{
    CrossSectionPointC* point = m_section->current;
    if (point == nullptr) {
        return;
    }
    point->SetOff(offset);
    point->SetHgt(height);
    point->SetSymbol(symbol);
    point->SetLineWeight(weight);
    point->SetUniqueId(uniqueId);
    point->SetOnLayerSurface(onLayerSurface);
}

CrossSectionPointC* CrossSectionC::GetStart() const { return m_section->start; }
CrossSectionPointC* CrossSectionC::GetCurr() const { return m_section->current; }
CrossSectionPointC* CrossSectionC::GetSelected() const { return m_section->selected; }
void CrossSectionC::SetSelected(CrossSectionPointC* point) { m_section->selected = point; }
CrossSectionPointC* CrossSectionC::GetCenterline() const { return m_section->centreline; }
void CrossSectionC::SetCenterline(CrossSectionPointC* point) { m_section->centreline = point; }

// An empty list leaves the cursor untouched.
void CrossSectionC::GotoStart()
{
    if (m_section->start != nullptr) {
        m_section->current = m_section->start;
    }
}

void CrossSectionC::GotoEnd()
{
    // A null cursor, as left by stepping past either end or by a failed index search, restarts the
    // walk from the first node.
    CrossSectionPointC* point = m_section->current != nullptr ? m_section->current : m_section->start;
    while (point != nullptr && point->GetNext() != nullptr) {
        point = point->GetNext();
    }
    if (point != nullptr) {
        m_section->current = point;
    }
}

// The result tells whether there was a point to leave, not whether one was reached. From the first
// of three points, three calls return true, the third leaves the cursor null, and the fourth
// returns false.
bool CrossSectionC::Advance()
{
    if (m_section->current == nullptr) {
        return false;
    }
    m_section->current = m_section->current->GetNext();
    return true;
}

// Mirrors Advance: stepping back from the first point returns true and leaves the cursor null.
// From there neither direction can move, so GotoStart or GotoEnd is needed to get back into the
// list.
bool CrossSectionC::StepBack()
{
    if (m_section->current == nullptr) {
        return false;
    }
    m_section->current = m_section->current->GetPrevious();
    return true;
}

// Counts from zero and moves the cursor as a side effect. An index below zero or past the last
// node gives null and also sets the cursor to null, after which Copy does nothing until the cursor
// is placed again.
CrossSectionPointC* CrossSectionC::AtIndex(short index)
{
    CrossSectionPointC* point = m_section->start;
    for (short i = 0; point != nullptr && i < index; ++i) {
        point = point->GetNext();
    }
    m_section->current = index < 0 ? nullptr : point;
    return m_section->current;
}

bool CrossSectionC::ChangeLineWeightAtIndex(short index, LineWeightT weight)
{
    CrossSectionPointC* point = AtIndex(index);
    if (point == nullptr) {
        return false;
    }
    point->SetLineWeight(weight);
    return true;
}

bool CrossSectionC::ChangeSymbolAtIndex(short index, SymbolT symbol)
{
    CrossSectionPointC* point = AtIndex(index);
    if (point == nullptr) {
        return false;
    }
    point->SetSymbol(symbol);
    return true;
}

bool CrossSectionC::GetIsEmpty() const { return m_section->start == nullptr; }

// Frees the list only; the pole, PI and deltas values stay. Pointers obtained earlier from the
// section are invalid afterwards.
void CrossSectionC::Destroy()
{
    CrossSectionPointC* point = m_section->start;
    while (point != nullptr) {
        // The link lives in the node's own data, so it has to be read before the node is deleted.
        CrossSectionPointC* next = point->GetNext();
        delete point;
        point = next;
    }
    m_section->start = m_section->current = m_section->selected = m_section->centreline = nullptr;
}

DoubleC CrossSectionC::GetPoleHgt() const { return m_section->poleHeight; }
void CrossSectionC::SetPoleHgt(const DoubleC& value) { m_section->poleHeight = value; }
DoubleC CrossSectionC::GetPoleOff() const { return m_section->poleOffset; }
void CrossSectionC::SetPoleOff(const DoubleC& value) { m_section->poleOffset = value; }
DoubleC CrossSectionC::GetPoleLev() const { return m_section->poleLevel; }
void CrossSectionC::SetPoleLev(const DoubleC& value) { m_section->poleLevel = value; }

void CrossSectionC::SetPI(const DoubleC& offset, const DoubleC& height)
{
    m_section->piOffset = offset;
    m_section->piHeight = height;
}

DoubleC CrossSectionC::GetPIOffset() const { return m_section->piOffset; }
DoubleC CrossSectionC::GetPIHeight() const { return m_section->piHeight; }

// Writes the text and one terminator. SetDeltas is the only writer of the text and limits its
// length, which is what bounds the write into the caller's buffer.
void CrossSectionC::GetDeltasString(char16_t* buffer) const
{
    std::copy(m_section->deltas.begin(), m_section->deltas.end(), buffer);
    buffer[m_section->deltas.size()] = u'\0';
}

void CrossSectionC::SetDeltas(const StringC& text)
{
    // One place is left for the terminator: a text of 60 characters keeps its first 51.
    m_section->deltas = std::u16string(text.View().substr(0, DELTAS_CHARS - 1));
}

namespace {

// ":%0.3lf" of the value in the unit, or "-----", then the unit text.
StringC deltaValue(bool shown, double value, double factor, const char16_t* unit)
{
    StringC text;
    if (shown) {
        char number[64];
        std::snprintf(number, sizeof number, ":%0.3lf", value * factor);
        // The formatted number is plain ASCII, so widening it character by character gives the
        // right UTF-16 text.
        text = StringC(std::u16string(number, number + std::char_traits<char>::length(number)));
    } else {
        text = StringC(u"-----");
    }
    return text + StringC(unit);
}

} // namespace

// Builds two parts, a chainage and then a height or offset difference. Without values a fixed text
// replaces both. Without an active model the previous text stays as it was.
void CrossSectionC::SetDeltasString(bool withValues)
{
    if (!withValues) {
        SetDeltas(StringC(ROADS_TEXT_APP, 43));
        return;
    }
    const long unitKind = GUI::ConfigC::GetUnitDistance();
    const bool feet = unitKind == 1 || unitKind == 2 || unitKind == 3 || unitKind == 4 || unitKind == 6;
    // Kinds 1 and 2 are tested first because they also count as feet: they share the factor and
    // differ only in the label. A value of 1.0 m prints as ":3.281" with either label.
    const char16_t* unit = unitKind == 1 || unitKind == 2 ? u"fi" : feet ? u"ft" : u"m";
    const double factor = feet ? 1 / 0.3048 : 1.0;
    ConfigContainerC* configs = ConfigContainerC::Instance();
    const SetoutModelC* model = configs->GetActiveSetoutModel();
    if (model == nullptr) {
        return;
    }
    StringC text;
    const DoubleC deltaChainage = model->GetDouble(SV_DELTA_CHAINAGE);
    // The chainage difference is shown only outside check mode and when it is valid; otherwise the
    // current chainage takes its place, with NaN treated as no value.
    if (!configs->IsCheckSetoutActive() && deltaChainage.IsValid()) {
        text = StringC(ROADS_TEXT_APP, 25) + deltaValue(true, deltaChainage.GetDbl(), factor, unit);
    } else {
        const double current = model->GetChainage(SV_CUR_CHAINAGE).GetChainage().GetDbl();
        text = StringC(ROADS_TEXT_APP, 23) + deltaValue(!std::isnan(current), current, factor, unit);
    }
    text += StringC(u"  ");
    const long type = configs->GetActiveSetoutType();
    if (type == 6 || type == 506) {
        const DoubleC cutFill = model->GetDouble(SV_CUT_FILL);
        text += StringC(ROADS_TEXT_APP, 27) + deltaValue(cutFill.IsValid(), cutFill.GetDbl(), factor, unit);
    } else {
        const DoubleC deltaOffset = model->GetDouble(SV_DELTA_OFFSET);
        // A difference of 999.999 or more in either direction is shown as dashes. The limit is
        // applied before the unit factor, so it is the same for feet and metres.
        const bool shown = deltaOffset.IsValid() && std::fabs(deltaOffset.GetDbl()) < 999.999;
        text += StringC(ROADS_TEXT_APP, 26) + deltaValue(shown, deltaOffset.GetDbl(), factor, unit);
    }
    SetDeltas(text);
}

} // namespace WYM
