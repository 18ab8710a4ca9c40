/*
 * Turns a station and offset on a line or arc into a stake position with an optional height, and
 * relates measured positions back to the same reference. ComputeStakePoint takes its input from
 * the entered values or from the grid indices and writes the results into both models.
 * UpdateDesignHeight, ShowGridTitle and SetGridPointId read those results, so they have to run
 * after it; InitStakeout and NextGridRow keep to that order. The Calc methods fill the current
 * values, and WriteStakeoutResult copies designed and current values into the result record.
 */
#include "REF_StakeoutController.h"

#include "REF_RefLineAppl.h"
#include "REF_RefLineModel.h"
#include "REF_StakeoutResultRecord.h"
#include "REF_Util.h"

#include "STO_CrsKinds.h"
#include "STO_StakeoutModel.h"

#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"
#include "appframe/ABL_SurveyModel.h"
#include "mathkit/MAT_Survey.h"
#include "utilkit/UTL_LogManagement.h"

#include <cmath>
#include <numbers>

namespace REF {

namespace {

constexpr unsigned long STAKE_LOG_LEVEL = 100;

bool isGridPosition(const SDI::PositionC& position)
{
    const SDI::CoordinateReferenceSystemC& crs = position.GetCRS();
    return crs.GetSystemKind() == STO::SYSTEM_GRID && crs.GetDatumKind() == STO::DATUM_LOCAL;
}

// Both tests are needed: ComputeStakePoint stores 0.0 as third ordinate with height kind none,
// which the NaN test alone would take for a real height.
bool hasHeight(const SDI::PositionC& position)
{
    return position.GetCRS().GetHeightKind() != STO::HEIGHT_NONE && !std::isnan(position.GetCoords().GetOrd3());
}

// The point of an arc grid: from the arc's point at the station across, in
// the direction of the normal at the arc's start, by the row's offset.
bool arcGridPoint(const RefLineModelC& reference, double station, double offset, GMP::Point3DC& point)
{
    // The arc is fetched for its start direction and spatial reference; the point itself comes
    // from the model at offset 0 and is then moved across. On failure the content of point must
    // not be used.
    GMP::CircularArcC arc;
    double startDirection = 0.0;
    if (!reference.GetDefinedArc(arc) || !reference.GetPointAt(station, 0.0, point) ||
        GMP::Failed(arc.GetDirection(startDirection, 0.0, GMP::CurveC::eExtCurveBoth))) {
        return false;
    }
    // A quarter turn clockwise from the start direction, in mathematical angles. An arc starting
    // north (pi/2) gives 0, so a row with offset 5 lies 5 to the east at each station, however far
    // the arc has turned.
    const double across = startDirection - std::numbers::pi / 2;
    UTL::LogManagementC::Log(__FILE__, __LINE__, STAKE_LOG_LEVEL, "AlongPt(%f/%f/%f)\n", point.GetX(), point.GetY(),
                             point.GetZ());
    UTL::LogManagementC::Log(__FILE__, __LINE__, STAKE_LOG_LEVEL, "ArcStart: NormalDirection(%f)\n", across);
    if (offset != 0.0) {
        // A row at offset 0 is the arc itself: no line of length 0 is made.
        GMP::LineC row(arc.GetSpatialReference());
        if (GMP::Failed(row.Create(point, across, offset, 0.0))) {
            return false;
        }
        UTL::LogManagementC::Log(__FILE__, __LINE__, STAKE_LOG_LEVEL, "AcrossLine: FromPt(%f/%f/%f)\n",
                                 row.GetFromPoint()->GetX(), row.GetFromPoint()->GetY(), row.GetFromPoint()->GetZ());
        UTL::LogManagementC::Log(__FILE__, __LINE__, STAKE_LOG_LEVEL, "AcrossLine: ToPt(%f/%f/%f)\n",
                                 row.GetToPoint()->GetX(), row.GetToPoint()->GetY(), row.GetToPoint()->GetZ());
        // The far end of the across line is the grid point.
        point = *row.GetToPoint();
    }
    UTL::LogManagementC::Log(__FILE__, __LINE__, STAKE_LOG_LEVEL, "StakePt(%f/%f/%f)\n", point.GetX(), point.GetY(),
                             point.GetZ());
    return true;
}

} // namespace

StakeoutControllerC::StakeoutControllerC(StakeoutModelC* reference, STO::StakeoutModelC* stakeout)
    : m_reference(reference), m_stakeout(stakeout)
{
}

// True implies that a reference model exists; WriteStakeoutResult relies on this before it
// dereferences the model.
bool StakeoutControllerC::IsGridTask() const
{
    const RefLineModelC* reference = GetRefLineModel();
    return reference != nullptr && (reference->GetTask() == RefLineModelC::TASK_GRID_LINE ||
                                    reference->GetTask() == RefLineModelC::TASK_GRID_ARC);
}

// With start 0 and interval 10, index 3 gives station 30 and index -1 gives -10.
double StakeoutControllerC::GridStation() const
{
    return m_reference->GetGridStartStation() + m_reference->GetGridStationInterval() * m_gridStationIndex;
}

double StakeoutControllerC::GridOffset() const
{
    return m_reference->GetGridOffsetInterval() * m_gridOffsetIndex;
}

void StakeoutControllerC::InitStakeout()
{
    const RefLineModelC* reference = GetRefLineModel();
    if (reference == nullptr) {
        return;
    }
    // A line has one direction, so it is set once here. An arc's direction changes with the
    // station and is set by ComputeStakePoint instead.
    if (reference->IsLineTask()) {
        m_reference->SetReferenceDirection(ReferenceOrientation());
    } else {
        GMP::CircularArcC arc;
        const bool defined = reference->GetDefinedArc(arc);
        m_reference->SetArcRadius(STO::ValueC(defined, defined ? arc.GetRadius() : 0.0));
    }
    const bool grid = IsGridTask();
    // The indices must be reset before ComputeStakePoint, which would otherwise start from the
    // place where an earlier walk ended.
    if (grid) {
        m_gridOffsetIndex = 0;
        m_gridStationIndex = 0;
        m_gridStationStep = 1;
        m_savedStationIndex = 0;
    }
    ComputeStakePoint();
    UpdateDesignHeight();
    if (grid) {
        ShowGridTitle();
        if (m_reference->GetGridPointIdMode() == StakeoutModelC::GID_STATION_OFFSET) {
            SetGridPointId();
        }
    }
}

void StakeoutControllerC::ComputeStakePoint()
{
    const RefLineModelC* reference = GetRefLineModel();
    if (reference == nullptr) {
        return;
    }
    const bool grid = IsGridTask();
    const bool arcGrid = grid && reference->IsArcTask();
    const double station = grid ? GridStation() : m_reference->GetStation();
    // Not const because an arc grid replaces it with the offset measured from the arc.
    double offset = grid ? GridOffset() : m_reference->GetOffset();
    const double heightOffset = grid ? 0.0 : m_reference->GetHeightDifference();

    GMP::Point3DC point;
    bool valid = false;
    double directionStation = station;
    if (arcGrid) {
        GMP::CircularArcC arc;
        GMP::Point3DC foot;
        double projected = 0.0;
        double across = 0.0;
        // The row runs parallel to the normal at the arc's start, so the point's true offset and
        // station differ from the nominal ones. On an arc of radius 100 that starts north and
        // turns right, station 157.08 with row offset 10 lies only about 0.50 from the arc, at
        // projected station 167.05. The curve is extended at both ends, so points beyond them can
        // be projected too.
        valid = arcGridPoint(*reference, station, offset, point) && reference->GetDefinedArc(arc) &&
                GMP::Succeeded(arc.ProjectPointToCurve(point, GMP::CurveC::eProjAlongCurve, foot,
                                                       GMP::CurveC::eExtCurveBoth, &projected, &across, nullptr));
        if (valid) {
            offset = across;
            directionStation = projected;
        }
    } else {
        valid = reference->GetPointAt(station, offset, point);
    }

    // An invalid point still overwrites the earlier results, with invalid values. For an arc grid
    // this is the projected offset, while the grid offset keeps the row's nominal one; the stake
    // station stays nominal as well.
    m_reference->SetStakeOffset(STO::ValueC(valid, offset));
    m_reference->SetGridOffset(STO::ValueC(valid, arcGrid ? GridOffset() : 0.0));
    m_reference->SetStakeStation(STO::ValueC(valid, station));
    m_reference->SetStakeRemaining(STO::ValueC(valid, reference->GetReferenceLength() - station));
    m_reference->SetStakeHeightOffset(STO::ValueC(valid, heightOffset));
    if (reference->IsArcTask()) {
        GMP::CircularArcC arc;
        double direction = 0.0;
        // The tangent is taken at the projected station for an arc grid and at the nominal station
        // otherwise.
        const bool found = valid && reference->GetDefinedArc(arc) &&
                           GMP::Succeeded(arc.GetDirection(direction, directionStation, GMP::CurveC::eExtCurveBoth));
        m_reference->SetReferenceDirection(STO::ValueC(found, found ? MAT::SwitchMathSurveyAngle(direction) : 0.0));
    }

    // The height of the reference there, and the stake point's.
    const ConfigModelC* configuration = reference->GetConfiguration();
    const int heightSetting = configuration != nullptr ? configuration->GetHeightSetting() : ConfigModelC::HS_START_POINT;
    // NaN stands for no height and survives the addition of the height offset below, so one NaN
    // test on the stake height is enough. A reference height of 100 and a difference of 0.5 give
    // 100.5.
    double referenceHeight = std::nan("");
    if (valid && heightSetting != ConfigModelC::HS_DTM && (grid || m_reference->IsHeightGiven())) {
        referenceHeight = reference->GetReferenceHeight(station);
    }
    double stakeHeight = referenceHeight + heightOffset;

    SDI::PositionC position;
    if (valid) {
        // Northing comes first, then easting. The height kind stays none until a height is known.
        position.SetCoords(SDI::CoordinatePointC(point.GetY(), point.GetX(), 0.0));
        position.SetCRS(SDI::CoordinateReferenceSystemC(STO::SYSTEM_GRID, STO::DATUM_LOCAL, STO::HEIGHT_NONE));
        // The terrain model replaces the reference's own height: the level there plus the height
        // shift serves as both stake and reference height. A position that can't be dropped onto
        // the model gets no height.
        if (heightSetting == ConfigModelC::HS_DTM) {
            SDI::PositionC level(position);
            stakeHeight = std::nan("");
            if (DropPositionOnDtm(m_stakeout->GetTerrainModel(), level)) {
                stakeHeight = level.GetCoords().GetOrd3() + reference->GetHeightShift();
                referenceHeight = stakeHeight;
            }
        }
    }
    const bool withHeight = valid && !std::isnan(stakeHeight);
    if (withHeight) {
        const auto spatial = point.GetSpatialReference();
        position.GetCoords().SetOrd3(stakeHeight);
        // The height takes the kind of the computed point, so that it is compared and stored as
        // the same sort of height as the reference.
        position.GetCRS().SetHeightKind(spatial != nullptr ? spatial->GetHeightKind() : STO::HEIGHT_NONE);
    }
    m_stakeout->SetStakePos(position);
    // Overwrites the flag that the height step above reads for a single point, so that read has to
    // come first.
    m_reference->SetHeightGiven(withHeight);
    m_reference->SetReferenceHeight(STO::ValueC(withHeight, referenceHeight));
}

void StakeoutControllerC::UpdateDesignHeight()
{
    const RefLineModelC* reference = GetRefLineModel();
    if (reference == nullptr) {
        return;
    }
    const ConfigModelC* configuration = reference->GetConfiguration();
    if (IsGridTask()) {
        // A grid point without height has no design height (not 0).
        const SDI::PositionC& stake = m_stakeout->GetStakePos();
        // Validity follows the stake position, so ComputeStakePoint must have set it for the
        // current indices.
        m_reference->SetManualDesignHeight(STO::ValueC(hasHeight(stake), stake.GetCoords().GetOrd3()));
    } else if (configuration != nullptr && configuration->GetHeightSetting() == ConfigModelC::HS_DTM) {
        m_reference->SetManualDesignHeight(m_reference->GetReferenceHeight());
    } else {
        m_reference->SetManualDesignHeight(STO::ValueC::Of(m_reference->GetDesignHeight()));
    }
}

// Station 30 and offset -10 give "+30.00 -10.00". The check looks at the stake position last
// computed, while the numbers come from the indices, so both must belong to the same grid point.
StringC StakeoutControllerC::GridPointText() const
{
    StringC text(u"---.-- ---.--");
    if (isGridPosition(m_stakeout->GetStakePos())) {
        (void)text.Format(u"%+03.2f %+03.2f", GridStation(), GridOffset()); // numbers always format
    }
    return text;
}

void StakeoutControllerC::ShowGridTitle()
{
    StringC title;
    (void)title.Format(u"%s %s", StringC(static_cast<unsigned short>(RefLineApplC::APPLICATION_NUMBER), TOK_GRID_TITLE), GridPointText());
    SetGridTitle(title);
}

// Both ids get the same text, so the staked and the measured point match by name.
void StakeoutControllerC::SetGridPointId()
{
    const StringC id = GridPointText();
    m_stakeout->SetStakePtId(id);
    SetSurveyPointId(id);
}

void StakeoutControllerC::NextGridPoint(bool keepSaved)
{
    // Has to happen before the index moves: the remembered station is the one being left, not the
    // next one.
    if (!keepSaved) {
        m_savedStationIndex = m_gridStationIndex;
    }
    m_gridStationIndex = static_cast<int16_t>(m_gridStationIndex + m_gridStationStep);
    ComputeStakePoint();
    UpdateDesignHeight();
    ShowGridTitle();
}

void StakeoutControllerC::NextGridRow()
{
    m_gridOffsetIndex = static_cast<int16_t>(m_gridOffsetIndex + 1);
    // Back and forth: after points 0 to 3 with step 1, where point 3 was the last one remembered,
    // the next row starts at index 3 with step -1 and runs 3, 2, 1, 0. The row after that turns
    // round again. The restart pattern leaves the step unchanged.
    if (m_reference->GetGridPattern() != StakeoutModelC::GP_RESTART) {
        m_gridStationIndex = m_savedStationIndex;
        m_gridStationStep = m_gridStationStep <= 0 ? 1 : -1;
    } else {
        m_gridStationIndex = 0;
    }
    ComputeStakePoint();
    UpdateDesignHeight();
    ShowGridTitle();
    if (m_reference->GetGridPointIdMode() == StakeoutModelC::GID_STATION_OFFSET) {
        SetGridPointId();
    }
}

void StakeoutControllerC::CalcCurrentResults(const SDI::PositionC& measured)
{
    const RefLineModelC* reference = GetRefLineModel();
    double station = 0.0;
    double offset = 0.0;
    // The order of the tests matters: a null reference or a position without a coordinate system
    // stops before the projection. Station and offset then stay 0 and are stored as invalid.
    const bool projected = reference != nullptr && measured.GetCRS().GetSystemKind() != STO::SYSTEM_NONE &&
                           reference->GetStationOffset(measured, station, offset);
    m_reference->SetCurrentOffset(STO::ValueC(projected, offset));
    m_reference->SetCurrentStation(STO::ValueC(projected, station));
    // The conditional keeps a null reference from being dereferenced when there is no projection.
    m_reference->SetCurrentRemaining(
        STO::ValueC(projected, projected ? reference->GetReferenceLength() - station : 0.0));
}

void StakeoutControllerC::CalcLineResults(const SDI::PositionC& measured, const SDI::PositionC& /*stake*/)
{
    CalcCurrentResults(measured);
}

void StakeoutControllerC::CalcArcResults(const SDI::PositionC& measured, const SDI::PositionC& /*stake*/)
{
    CalcCurrentResults(measured);
}

void StakeoutControllerC::CalcHeightResults(const SDI::PositionC& measured, const SDI::PositionC& stake)
{
    // An empty measured point (no fix yet, or outside the grid) has no height: no difference is
    // taken to it, whatever the design height.
    const bool measuredHeight = hasHeight(measured);
    const double height = measured.GetCoords().GetOrd3();
    STO::ValueC difference;
    // The difference is design minus measured, positive when the measured point is too low: a
    // stake height of 100.5 and a measured 100.2 give 0.3. A source that matches neither branch
    // leaves the difference invalid.
    if (m_heightSource == HS_STAKE_POINT) {
        const bool both = m_reference->IsHeightGiven() && hasHeight(stake) && measuredHeight;
        difference = STO::ValueC(both, stake.GetCoords().GetOrd3() - height);
    } else if (m_heightSource == HS_MANUAL) {
        const STO::ValueC design = m_reference->GetManualDesignHeight();
        difference = STO::ValueC(design.IsValid() && measuredHeight, design.GetValue() - height);
    }
    m_stakeout->SetDeltaHt(difference);
    const STO::ValueC referenceHeight = m_reference->GetReferenceHeight();
    // The sign is the other way round here: measured 100.2 over a reference of 100.0 gives 0.2
    // above it. This doesn't depend on the height source.
    m_reference->SetCurrentHeightAboveRef(
        STO::ValueC(referenceHeight.IsValid() && measuredHeight, height - referenceHeight.GetValue()));
}

STO::ValueC StakeoutControllerC::ReferenceOrientation() const
{
    const RefLineModelC* reference = GetRefLineModel();
    if (reference == nullptr) {
        return {};
    }
    // The arc branch uses the direction at the arc's start, unlike ComputeStakePoint, which sets
    // the tangent at the stake station.
    if (reference->IsLineTask()) {
        GMP::LineC line;
        return reference->GetDefinedLine(line) ? STO::ValueC::Of(MAT::SwitchMathSurveyAngle(line.GetDirection()))
                                               : STO::ValueC();
    }
    GMP::CircularArcC arc;
    return reference->GetDefinedArc(arc) ? STO::ValueC::Of(MAT::SwitchMathSurveyAngle(arc.GetFromDir()))
                                         : STO::ValueC();
}

void StakeoutControllerC::WriteStakeoutResult(DbStakeoutResultAccessorC& record) const
{
    const RefLineModelC* reference = GetRefLineModel();
    // An arc grid records the row's nominal offset, as the projected one varies along the row.
    // Design values come from the last ComputeStakePoint and staked ones from the last Calc calls,
    // so the record has to be written before the grid moves on.
    const bool arcGrid = IsGridTask() && reference->IsArcTask();
    record.SetDesignOffset(arcGrid ? m_reference->GetGridOffset() : m_reference->GetStakeOffset());
    record.SetDesignDistStart(m_reference->GetStakeStation());
    record.SetDesignDistEnd(m_reference->GetStakeRemaining());
    record.SetDesignHtOffset(m_reference->GetStakeHeightOffset());
    record.SetStakedOffset(m_reference->GetCurrentOffset());
    record.SetStakedDistStart(m_reference->GetCurrentStation());
    record.SetStakedDistEnd(m_reference->GetCurrentRemaining());
    record.SetStakedHtOffset(m_reference->GetCurrentHeightAboveRef());
}

} // namespace REF
