#pragma once
// The page of the point editor and the new-point screen: the point id and
// the three coordinates of the point's position.
//
// Decisions of this stand-in:
// - A position in WGS84 (coordinate system kind 2) is shown as latitude,
//   longitude (angles) and height; every other as easting (the second
//   ordinate), northing (the first) and height, in the user's distance
//   unit. A position without coordinates is shown as a local grid point
//   (system kind 3, local datum, orthometric height) whose coordinates are
//   still to be entered.
// - Every line must hold a value: a line may be emptied while it is
//   edited, and ValidateInput answers the first empty one (the point id of
//   up to 16 characters, as the job keeps them, comes first). A typed value a line refuses (not a number, a latitude beyond a
//   quarter turn) is refused by the line itself, which says why.
// - GetPosition answers the shown position with the entered coordinates;
//   its reference system and classification stay those it was shown with.
#include "SDI_Position.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {

class DMPointPageC : public GUI::StandardDialogC {
public:
    enum LineIdT : long { LINE_POINT_ID = 1, LINE_FIRST = 2, LINE_SECOND = 3, LINE_HEIGHT = 4 };

    DMPointPageC();

    void ShowPoint(const StringC& id, const SDI::PositionC& position);
    // The first empty line (IV_Empty), else the lines' own checks.
    GUI::InputValidationC::ResultT ValidateInput(GUI::BaseCtrlC*& failed) override;
    void SetPointId(const StringC& id);
    [[nodiscard]] StringC GetPointId() const;
    [[nodiscard]] SDI::PositionC GetPosition() const;
    [[nodiscard]] GUI::ComboLineCtrlC* GetPointIdLine() const { return m_id; }

private:
    GUI::ComboLineCtrlC* m_id;
    GUI::ComboLineCtrlC* m_first;
    GUI::ComboLineCtrlC* m_second;
    GUI::ComboLineCtrlC* m_height;
    SDI::PositionC m_position;
    bool m_geographic = false;
};

} // namespace ABL
