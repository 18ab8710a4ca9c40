#pragma once
// The results of a measured grid position relative to the reference of a
// measuring task, into the survey model:
//
// - station s, offset o and remaining distance (length - s) of the position
//   P projected onto the line (extended beyond its ends) or the arc (round
//   its circle); plan distances from P to the reference's start A and end B;
// - the reference's height there z_ref = z_A + rise with
//   rise = (z_B - z_A) x s / length;
// - line: with its elevation t, dz = z_ref - z_P, distance along
//   sqrt(rise^2 + s^2) - sin(t) x dz and distance to the reference
//   sqrt((cos(t) x dz)^2 + o^2); arc: sqrt(rise^2 + s^2) and
//   sqrt((z_ref - z_P)^2 + o^2);
// - the height difference z_P minus the reference's height of the height
//   setting: z_ref between the end heights (0; on an arc as on a line), z_A
//   (1), or the terrain model's height under P plus the height shift (2);
//   with the height entered on the screen (height source 2), z_P minus it.
//
// A value that cannot be computed (no grid position, no projection, an end
// without height, no terrain height) is invalid; every value is written.
#include "SDI_Position.h"

#include <optional>

namespace REF {

class SurveyModelC;

class SurveyCalculatorC {
public:
    // Heights of the reference (1) or the one entered on the screen (2).
    enum HeightSourceT : int32_t { HS_NONE = 0, HS_REFERENCE = 1, HS_ENTERED = 2 };

    // `grid`: the position is in the reference's grid. Returns whether the
    // terrain lookup found a height when one was made.
    static std::optional<bool> Calc(SurveyModelC& model, const SDI::PositionC& position, bool grid,
                                    int32_t heightSource);
};

} // namespace REF
