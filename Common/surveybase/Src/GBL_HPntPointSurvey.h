#pragma once
// An auxiliary or bearing point measured on the spot from a hidden-point
// page: the survey screen (controller 114) ends the occupation by itself
// and closes after storing the point, never starts one unattended and never
// switches the instrument off; it proposes the next id of the sub-screens'
// series. When it closed with anything but "back" (2) and stored its point,
// the page selects that point of the job in its point line.
#include "utilkit/String.h"

namespace ABL {
class DataManagementPointCtrlC;
}
namespace GUI {
class ControllerC;
}

namespace GBL {

class HPntPointSurveyC {
public:
    static constexpr long RESULT_BACK = 2;

    // A new survey screen set up as above; null when the factory makes none
    // (logged).
    [[nodiscard]] static GUI::ControllerC* NewSurveyScreen();
    // Selects in `line` the point the closed `screen` stored; false when it
    // was left with `result` 2, its model holds no id, it stored no point or
    // the job could not be read (the line then keeps its choice).
    [[nodiscard]] static bool TakeMeasuredPoint(GUI::ControllerC* screen, long result,
                                                ABL::DataManagementPointCtrlC& line);
};

} // namespace GBL
