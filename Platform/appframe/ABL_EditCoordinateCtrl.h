#pragma once
// A position on a page: its three ordinates as three lines that the
// control adds to the page it is placed on, labelled by the position's
// coordinate system.
//
// Decisions of this stand-in:
// - The control is held by value by its page; Place adds its lines to the
//   page (which owns them from then on) and may run once. Until placed the
//   control shows nothing.
// - Cartesian positions (system kind 1) show "X", "Y" and "Z", grid
//   positions (3) "Easting", "Northing" and "Height", each as a distance in
//   the user's unit; ellipsoidal positions (2) "Latitude" and "Longitude" in
//   the user's angle unit and "Height" as a distance.
// - SetPosition(position, initial): an initial position also sets the
//   labels of its system kind; a later one changes only the values, so a
//   page that shows the same kind of position each second keeps its lines
//   as they are. Clear empties the values.
// - SetCtrlState applies to the three lines (a read-only page passes
//   CS_FocusUnable).
#include "SDI_Position.h"
#include "uikit/GUI_ComboLine.h"

#include <array>

namespace GUI {
class StandardDialogC;
}

namespace ABL {

class EditCoordinateCtrlC {
public:
    EditCoordinateCtrlC() = default;
    EditCoordinateCtrlC(const EditCoordinateCtrlC&) = delete;
    EditCoordinateCtrlC& operator=(const EditCoordinateCtrlC&) = delete;

    // False when placed already or when the page refuses a line.
    [[nodiscard]] bool Place(GUI::StandardDialogC& page);
    void SetCtrlState(GUI::BaseCtrlC::CtrlStateT state);
    void SetPosition(const SDI::PositionC& position, bool initial);
    void Clear();

private:
    std::array<GUI::ComboLineCtrlC*, 3> m_lines{};
    int m_systemKind = 0;
};

} // namespace ABL
