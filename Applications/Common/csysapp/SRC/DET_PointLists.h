#pragma once
// The point lists of the localisation panels and the survey screen they
// measure with: WGS84 points from the job of the WGS84 side, local points
// from the other job (which job is which follows the instrument type), all
// with point filter 7 and no points without coordinates; F5 opens the
// framework's survey screen (controller 114) as a sub-controller of the
// panel, marked to end after one stored point.
#include "Api/ODM_DbTechnicalPointRef.h"
#include "SDI_Position.h"
#include "utilkit/String.h"

#include <optional>

namespace ABL {
class DataManagementPointCtrlC;
class SurveyModelC;
}
namespace GUI {
class ControllerC;
}

namespace DET {

// Whether the WGS84 points come from the measurement job (GNSS).
[[nodiscard]] bool IsGnssInstrument();
// A new list line; `wgs84` lists WGS84 points, else local ones.
[[nodiscard]] ABL::DataManagementPointCtrlC* NewPointList(long id, unsigned short label, bool wgs84,
                                                          unsigned short textAppId);
// The position of the list's chosen point, read in a job-database
// transaction (one of its own when none is active); nothing when no point
// is chosen. Throws ODM::DbErrorC.
[[nodiscard]] std::optional<SDI::PositionC> SelectedPosition(const ABL::DataManagementPointCtrlC& list);

// F5: the survey screen as sub-controller `slot` of `owner`, made active
// with its own keys alone (the panel's are off the bar while it is up);
// false when this build has no survey screen.
bool OpenSurveyScreen(GUI::ControllerC& owner, long slot);
// The survey screen's model when sub-controller `slot` closed with `kind`
// other than back after storing a point; null otherwise.
[[nodiscard]] ABL::SurveyModelC* MeasuredSurvey(const GUI::ControllerC& owner, long slot, long kind);
// The list read again and set to the measured point (a point it does not
// list leaves the choice as it was); a database error is shown.
void SelectMeasuredPoint(ABL::DataManagementPointCtrlC& list, const ODM::DbTechnicalPointRefC& point);

} // namespace DET
