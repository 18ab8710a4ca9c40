#pragma once
// The units page: one choice line each for the distance unit, the angle
// format, the grade format, the time format and the north of a units model,
// and the magnetic declination entered as an angle.
//
// Decisions of this stand-in:
// - The page holds the model (a reference) for as long as it exists.
// - The declination is shown in the angle format in use, east positive
//   (+/- turns it west), from -180 to 180 degrees; it is entered whatever
//   north is chosen and applies with magnetic north.
// - The lines offer the toolkit's values the screens format with: metre,
//   kilometre, international foot; gon, decimal degrees, degrees-minutes-
//   seconds; percent, per mille, ratio, degrees; 24-hour and 12-hour clock;
//   grid and magnetic north.
//   A stored value a line does not offer leaves the line's item as it was
//   (the first when the page is made).
// - The lines show the model's values when the page is made and whenever it
//   is refreshed; UpdateData takes them into the model and marks the model
//   modified when one of them changed.
#include "appframe/ABL_UnitsFormatsModel.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {

class UnitsFormatsPageC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr unsigned short TITLE_TOKEN = 7006;
    enum LineIdT : long {
        LINE_DISTANCE = 1,
        LINE_ANGLE = 2,
        LINE_GRADE = 3,
        LINE_TIME = 4,
        LINE_NORTH = 5,
        LINE_DECLINATION = 6
    };

    explicit UnitsFormatsPageC(UnitsFormatsModelC* model);

    void RefreshControls() override;
    void UpdateData() override;

private:
    UnitsFormatsModelC* Model() const { return static_cast<UnitsFormatsModelC*>(GetModel()); }

    GUI::ComboLineCtrlC* m_distance;
    GUI::ComboLineCtrlC* m_angle;
    GUI::ComboLineCtrlC* m_grade;
    GUI::ComboLineCtrlC* m_time;
    GUI::ComboLineCtrlC* m_north;
    GUI::ComboLineCtrlC* m_declination;
};

} // namespace ABL
