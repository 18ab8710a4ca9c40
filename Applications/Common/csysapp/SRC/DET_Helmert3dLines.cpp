/*
 * Builds the eight input lines of a 3D Helmert transformation and converts between what they show
 * and what the parameter record holds. Show and Store are the two directions: whether a line is
 * filled stands for its flag bit, and storedValue and storeValue change the units. Line ids run
 * from 1 to 8 and serve as the common key for labels, array slots (id - 1) and flag bits (id - 2).
 */
#include "DET_Helmert3dLines.h"

#include "Api/ODM_DbTransformationParam.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_EditCtrl.h"

namespace DET {

namespace {

constexpr unsigned short LABELS[] = {7379, 7374, 7367, 7375, 7376, 7377, 7378, 7356};
constexpr unsigned short ITEM_ABOUT_ORIGIN = 7384;
constexpr unsigned short ITEM_ABOUT_ROTATION_ORIGIN = 7380;
constexpr double SHIFT_LIMIT = 999999999.99999;
constexpr double ROTATION_LIMIT = 99999999.99999;
// Staying below 1 keeps the stored scale, which is the shown value plus 1, above zero: the lowest
// entry gives 0.0000000001.
constexpr double SCALE_LIMIT = 0.9999999999;
constexpr long ROTATION_DECIMALS = 5;
constexpr long SCALE_DECIMALS = 4;

bool isRotation(long id) { return id >= Helmert3dLinesC::LINE_RX && id <= Helmert3dLinesC::LINE_RZ; }

double storedValue(const ODM::DbHelmert3dTrfParamC& p, long id)
{
    switch (id) {
    case Helmert3dLinesC::LINE_DX: return p.GetShiftdX();
    case Helmert3dLinesC::LINE_DY: return p.GetShiftdY();
    case Helmert3dLinesC::LINE_DZ: return p.GetShiftdZ();
    // Rotations are held in radians and shown in seconds of arc, so a stored 4.84813681109536e-6
    // appears as 1. storeValue applies the inverse factor, and the two must stay a pair.
    case Helmert3dLinesC::LINE_RX: return p.GetRotationX() * Helmert3dLinesC::ARC_SECONDS_PER_RADIAN;
    case Helmert3dLinesC::LINE_RY: return p.GetRotationY() * Helmert3dLinesC::ARC_SECONDS_PER_RADIAN;
    case Helmert3dLinesC::LINE_RZ: return p.GetRotationZ() * Helmert3dLinesC::ARC_SECONDS_PER_RADIAN;
    default: return p.GetScale() == 0 ? 0.0 : p.GetScale() - 1; // a scale never set is shown as 1
    }
}

void storeValue(ODM::DbHelmert3dTrfParamC& p, long id, double value)
{
    switch (id) {
    case Helmert3dLinesC::LINE_DX: p.SetShiftdX(value); break;
    case Helmert3dLinesC::LINE_DY: p.SetShiftdY(value); break;
    case Helmert3dLinesC::LINE_DZ: p.SetShiftdZ(value); break;
    case Helmert3dLinesC::LINE_RX: p.SetRotationX(value * Helmert3dLinesC::RADIANS_PER_ARC_SECOND); break;
    case Helmert3dLinesC::LINE_RY: p.SetRotationY(value * Helmert3dLinesC::RADIANS_PER_ARC_SECOND); break;
    case Helmert3dLinesC::LINE_RZ: p.SetRotationZ(value * Helmert3dLinesC::RADIANS_PER_ARC_SECOND); break;
    // The inverse of storedValue: an entry of 0.000002 is stored as 1.000002, and 0 as 1. The
    // default branch stands for the scale line, since Store passes ids 2 to 8.
    default: p.SetScale(value + 1); break;
    }
}

} // namespace

Helmert3dLinesC::Helmert3dLinesC(unsigned short textAppId)
{
    // The item numbers 1 and 2 are the model kind numbers themselves; Show and Store pass them
    // through without a table.
    m_lines[0] = ABL::NewChoiceLine(LINE_MODEL_KIND, LABELS[0],
                                    {{ITEM_ABOUT_ORIGIN, 1}, {ITEM_ABOUT_ROTATION_ORIGIN, 2}}, textAppId);
    for (long id = LINE_DX; id <= LINE_SCALE; ++id) {
        GUI::ComboLineCtrlC* line = nullptr;
        if (id <= LINE_DZ) {
            line = ABL::NewValueLine(id, LABELS[id - 1], GUI::ComboLineCtrlC::IC_Distance, -SHIFT_LIMIT, SHIFT_LIMIT, -1);
        } else if (isRotation(id)) {
            line = ABL::NewValueLine(id, LABELS[id - 1], GUI::ComboLineCtrlC::IC_Value, -ROTATION_LIMIT, ROTATION_LIMIT,
                                     ROTATION_DECIMALS);
            line->GetValueInputCtrl()->SetUnitStr(StringC(u"\""));
        } else {
            line = ABL::NewValueLine(id, LABELS[id - 1], GUI::ComboLineCtrlC::IC_Fraction, -SCALE_LIMIT, SCALE_LIMIT,
                                     SCALE_DECIMALS);
        }
        line->SetTextTok(LABELS[id - 1], textAppId);
        // Lines start empty, so until Show runs or the user types, each parameter counts as free.
        line->GetValueInputCtrl()->SetEmpty();
        m_lines[id - 1] = line;
    }
}

void Helmert3dLinesC::AddTo(GUI::StandardDialogC& dialog, bool spacers)
{
    for (long id = LINE_MODEL_KIND; id <= LINE_SCALE; ++id) {
        if (spacers && (id == LINE_DX || id == LINE_RX)) {
            (void)dialog.InsertEmptyLineHalf();
        }
        (void)dialog.AddCtrl(m_lines[id - 1]); // lines of their own ids: never refused
    }
}

GUI::ComboLineCtrlC* Helmert3dLinesC::Line(long id) const
{
    // An id outside 1 to 8 gives null, which IsEmpty and Toggle rely on for their own checks.
    return id >= LINE_MODEL_KIND && id <= LINE_SCALE ? m_lines[id - 1] : nullptr;
}

std::uint16_t Helmert3dLinesC::FlagOf(long id)
{
    // dX gives 1, rotation X (id 5) gives 8 and the scale (id 8) gives 64; all seven together make
    // 127.
    return id >= LINE_DX && id <= LINE_SCALE ? static_cast<std::uint16_t>(1u << (id - LINE_DX)) : 0;
}

void Helmert3dLinesC::Show(const ODM::DbHelmert3dTrfParamC& parameters)
{
    ABL::SelectChoice(m_lines[0], static_cast<long>(parameters.GetModelKind()));
    for (long id = LINE_DX; id <= LINE_SCALE; ++id) {
        // The flag decides, not the value: a parameter fixed to 0 shows 0, while a free one shows
        // nothing even if a value is stored.
        if ((parameters.GetFlags() & FlagOf(id)) != 0) {
            ABL::ShowValue(m_lines[id - 1], storedValue(parameters, id));
        } else {
            m_lines[id - 1]->GetValueInputCtrl()->SetEmpty();
        }
    }
}

void Helmert3dLinesC::Store(ODM::DbHelmert3dTrfParamC& parameters) const
{
    parameters.SetModelKind(ODM::TransformationModelKindT(ABL::SelectedChoice(m_lines[0])));
    // The flags are built anew, so old bits do not survive: with just dX and the scale filled the
    // result is 1 + 64 = 65. A parameter whose line is empty loses its bit but keeps its value in
    // the record.
    std::uint16_t flags = 0;
    for (long id = LINE_DX; id <= LINE_SCALE; ++id) {
        if (!IsEmpty(id)) {
            storeValue(parameters, id, ABL::ValueOf(m_lines[id - 1]));
            flags = static_cast<std::uint16_t>(flags | FlagOf(id));
        }
    }
    parameters.SetFlags(flags);
}

bool Helmert3dLinesC::IsEmpty(long id) const
{
    const GUI::ComboLineCtrlC* line = Line(id);
    return line == nullptr || line->GetValueInputCtrl() == nullptr || line->GetValueInputCtrl()->IsEmpty();
}

void Helmert3dLinesC::Toggle(long id)
{
    GUI::ComboLineCtrlC* line = Line(id);
    // Toggle changes the line alone; the record follows at the next Store. The model kind has no
    // free state, so its line is left as it is.
    if (line == nullptr || id == LINE_MODEL_KIND) {
        return;
    }
    if (IsEmpty(id)) {
        ABL::ShowValue(line, 0);
    } else {
        line->GetValueInputCtrl()->SetEmpty();
    }
}

} // namespace DET
