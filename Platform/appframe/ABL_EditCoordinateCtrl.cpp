/*
 * Shows the three ordinates of a position as text on three lines that it creates and hands over to
 * a page. Place has to run first, since the other methods skip lines that are still null. The
 * system kind kept from the last initial SetPosition decides how later values are formatted, so
 * the first position after placing must be an initial one for labels and values to fit.
 */
#include "appframe/ABL_EditCoordinateCtrl.h"

#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_EditCtrl.h"

namespace ABL {

namespace {

// Compared with GetSystemKind() cast to int, so these numbers must stay equal to the ones it
// returns.
enum SystemKindT : int { KIND_CARTESIAN = 1, KIND_ELLIPSOIDAL = 2, KIND_GRID = 3 };

const char16_t* const CARTESIAN_LABELS[] = {u"X", u"Y", u"Z"};
const char16_t* const ELLIPSOIDAL_LABELS[] = {u"Latitude", u"Longitude", u"Height"};
const char16_t* const GRID_LABELS[] = {u"Easting", u"Northing", u"Height"};

// Only ordinates 0 and 1 of an ellipsoidal position are angles; its ordinate 2 is a height and
// takes the distance path.
StringC Shown(int kind, int ordinate, double value)
{
    if (kind == KIND_ELLIPSOIDAL && ordinate < 2) {
        return GUI::EditAngleCtrlC::Value2String(value, GUI::ConfigC::GetDecimalPlacesAngle(), true);
    }
    return GUI::EditDistanceCtrlC::Value2String(value, true);
}

} // namespace

bool EditCoordinateCtrlC::Place(GUI::StandardDialogC& page)
{
    if (m_lines[0] != nullptr) {
        return false;
    }
    for (GUI::ComboLineCtrlC*& line : m_lines) {
        line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
        if (!page.AddCtrl(line)) {
            // A refused line still belongs to this control, so it is deleted here, and the null
            // keeps the other methods from using it.
            delete line;
            line = nullptr;
            return false;
        }
    }
    return true;
}

void EditCoordinateCtrlC::SetCtrlState(GUI::BaseCtrlC::CtrlStateT state)
{
    for (GUI::ComboLineCtrlC* line : m_lines) {
        if (line != nullptr) {
            (void)line->SetCtrlState(state); // the toolkit's own states: never refused
        }
    }
}

void EditCoordinateCtrlC::SetPosition(const SDI::PositionC& position, bool initial)
{
    const int kind = static_cast<int>(position.GetCRS().GetSystemKind());
    if (initial) {
        m_systemKind = kind;
        // Any kind other than 2 and 3 falls through to "X", "Y" and "Z".
        const char16_t* const* labels = kind == KIND_ELLIPSOIDAL ? ELLIPSOIDAL_LABELS
                                        : kind == KIND_GRID      ? GRID_LABELS
                                                                 : CARTESIAN_LABELS;
        for (int i = 0; i < 3; ++i) {
            if (m_lines[i] != nullptr) {
                m_lines[i]->GetTextCtrl()->SetTextStr(labels[i]);
            }
        }
    }
    const SDI::CoordinatePointC& point = position.GetCoords();
    const double values[] = {point.GetOrd1(), point.GetOrd2(), point.GetOrd3()};
    for (int i = 0; i < 3; ++i) {
        if (m_lines[i] != nullptr) {
            // Formats by the remembered kind, not by the one just read, so the values stay in step
            // with the labels on show.
            m_lines[i]->GetStringInputCtrl()->SetValueStr(Shown(m_systemKind, i, values[i]));
        }
    }
}

void EditCoordinateCtrlC::Clear()
{
    for (GUI::ComboLineCtrlC* line : m_lines) {
        if (line != nullptr) {
            line->GetStringInputCtrl()->SetEmpty();
        }
    }
    GUI::DesktopC::Instance()->Invalidate();
}

} // namespace ABL
