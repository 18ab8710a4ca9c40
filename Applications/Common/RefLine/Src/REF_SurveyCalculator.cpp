/*
 * Turns one measured position into offsets, distances and a height difference relative to the line
 * or arc of the task, and stores them in the survey model. The position is first projected onto
 * the reference; the height of the reference there follows from the projection, and the spatial
 * distances follow from that height. Each stage marks its results invalid when the one before it
 * failed. The height difference takes its own path, chosen by the height source and the height
 * setting, and can come from a terrain lookup. Nothing is kept between calls except what the model
 * holds.
 */
#include "REF_SurveyCalculator.h"

#include "REF_RefLineModel.h"
#include "REF_SurveyModel.h"
#include "REF_Util.h"

#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"
#include "utilkit/UTL_LogManagement.h"

#include <cmath>

namespace REF {

namespace {

// A value is valid when it is a number: an end without height makes none.
STO::ValueC numberOf(bool computed, double value)
{
    return STO::ValueC(computed && std::isfinite(value), value);
}

// Heights play no part, so an end without height still gives a distance; a missing end gives an
// invalid one.
STO::ValueC planDistance(const GMP::Point3DC& from, const GMP::Point3DC* to)
{
    double distance = 0.0;
    const bool found = to != nullptr && GMP::Succeeded(from.GetClosestDistance(*to, distance, GMP::GeometryC::eDim2D));
    return numberOf(found, distance);
}

} // namespace

std::optional<bool> SurveyCalculatorC::Calc(SurveyModelC& model, const SDI::PositionC& position, bool grid,
                                            int32_t heightSource)
{
    const RefLineModelC* reference = model.GetRefLineModel();
    GMP::LineC line;
    GMP::CircularArcC arc;
    // Points at one of the two locals above, so it holds only within this call; null means that no
    // reference is defined.
    const GMP::SegmentC* segment = nullptr;
    if (reference != nullptr && reference->IsLineTask() && reference->GetDefinedLine(line)) {
        segment = &line;
    } else if (reference != nullptr && reference->IsArcTask() && reference->GetDefinedArc(arc)) {
        segment = &arc;
    }
    const bool onLine = segment == &line;
    const bool usable = grid && segment != nullptr;
    const double zP = position.GetCoords().GetOrd3();

    double station = 0.0;
    double offset = 0.0;
    // usable implies a reference, so the call is reached only with a non-null pointer.
    const bool projected = usable && reference->GetStationOffset(position, station, offset);
    STO::ValueC zRef;
    STO::ValueC zA;
    STO::ValueC distanceAlong;
    STO::ValueC distanceToReference;
    STO::ValueC distanceToStart;
    STO::ValueC distanceToEnd;
    if (usable) {
        const GMP::Point3DC* a = segment->GetFromPoint();
        const GMP::Point3DC* b = segment->GetToPoint();
        zA = numberOf(true, a->GetZ());
        // The point takes the second ordinate as x and the first as y; the plan distances depend
        // on this swap.
        GMP::Point3DC p(position.GetCoords().GetOrd2(), position.GetCoords().GetOrd1(), zP);
        (void)p.SetSpatialReference(segment->GetSpatialReference()); // a point takes any reference
        distanceToStart = planDistance(p, a);
        distanceToEnd = planDistance(p, b);
        if (projected) {
            const double length = segment->GetLength();
            // With end heights 100 and 102, length 50 and station 25, rise is 1 and the reference
            // height 101; at station 75, beyond the end, rise is 3. A reference of no length keeps
            // the start height.
            const double rise = length > 0.0 ? (b->GetZ() - a->GetZ()) * station / length : 0.0;
            zRef = numberOf(true, a->GetZ() + rise);
            const double dz = zRef.GetValue() - zP;
            if (onLine) {
                const double dx = b->GetX() - a->GetX();
                const double dy = b->GetY() - a->GetY();
                const double dh = b->GetZ() - a->GetZ();
                const double spatial = std::sqrt(dx * dx + dy * dy + dh * dh);
                const double t = spatial > 0.0 ? std::asin(dh / spatial) : 0.0;
                // The height error dz is split along and across the slope. For dx 30, dy 0 and dh
                // 40, sin(t) is 0.8 and cos(t) 0.6; with station 3, rise 4 and dz 1 the distance
                // along is 5 - 0.8 = 4.2, and with offset 0.8 the distance to the reference is 1.
                distanceAlong = numberOf(zRef.IsValid(), std::sqrt(rise * rise + station * station) - std::sin(t) * dz);
                distanceToReference = numberOf(zRef.IsValid(), std::hypot(std::cos(t) * dz, offset));
            } else {
                GMP::Point3DC foot;
                // The foot point serves the log only; the distances below do not use it.
                if (reference->GetPointAt(station, offset, foot)) {
                    UTL::LogManagementC::Log(__FILE__, __LINE__, 100, "Proj point(%f/%f/%f)\n", foot.GetX(),
                                             foot.GetY(), foot.GetZ());
                }
                distanceAlong = numberOf(zRef.IsValid(), std::hypot(rise, station));
                distanceToReference = numberOf(zRef.IsValid(), std::hypot(dz, offset));
            }
        }
    }

    const ConfigModelC* configuration = reference != nullptr ? reference->GetConfiguration() : nullptr;
    const int setting = configuration != nullptr ? configuration->GetHeightSetting() : ConfigModelC::HS_START_POINT;
    std::optional<bool> lookup;
    STO::ValueC terrain;
    // The terrain setting can only come from a configuration, and that only from a reference, so
    // reference is not null inside.
    if (heightSource == HS_REFERENCE && setting == ConfigModelC::HS_DTM) {
        SDI::PositionC level(position);
        lookup = DropPositionOnDtm(model.GetTerrainModel(), level);
        terrain = STO::ValueC(*lookup, level.GetCoords().GetOrd3() + reference->GetHeightShift());
    }

    // The reference's height of the setting; on an arc, as on a line,
    // setting 0 follows the reference between its end heights.
    STO::ValueC referenceHeight;
    switch (setting) {
    case ConfigModelC::HS_INTERPOLATED:
        referenceHeight = zRef;
        break;
    case ConfigModelC::HS_START_POINT:
        referenceHeight = zA;
        break;
    default:
        referenceHeight = terrain;
        break;
    }
    STO::ValueC heightDifference;
    if (heightSource == HS_REFERENCE) {
        heightDifference = numberOf(referenceHeight.IsValid(), zP - referenceHeight.GetValue());
        // An invalid height is passed on too. The model's reference height is the same value that
        // the entered branch below reads.
        if (configuration != nullptr && configuration->GetEditHeight() == STO::YES) {
            model.SetReferenceHeight(referenceHeight);
        }
    } else if (heightSource == HS_ENTERED) {
        const STO::ValueC entered = model.GetReferenceHeight();
        heightDifference = numberOf(entered.IsValid() && grid, zP - entered.GetValue());
    }

    model.SetOffset(numberOf(projected, offset));
    model.SetStation(numberOf(projected, station));
    // Negative beyond the end: length 50 and station 60 give -10. The inner condition keeps
    // segment from being read when it is null.
    model.SetRemaining(numberOf(projected, projected ? segment->GetLength() - station : 0.0));
    model.SetHeightDifference(heightDifference);
    model.SetDistanceToReference(distanceToReference);
    model.SetDistanceAlong(distanceAlong);
    model.SetDistanceToStart(distanceToStart);
    model.SetDistanceToEnd(distanceToEnd);
    // Empty when no terrain lookup was made, which differs from false, a lookup without a height.
    return lookup;
}

} // namespace REF
