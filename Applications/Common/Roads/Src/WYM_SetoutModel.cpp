/*
 * Holds the set-out values of a staking or checking task in owned tables, addressed by value id,
 * and works from them. The typed getters and setters pass an id along the tables until one of them
 * handles it, so callers need not know which table holds a value. CalcGuidanceValues turns the
 * design point and the measured position into directions and distances and writes them back to the
 * same tables. CheckTolerance and the storing methods then read those results, so the positions
 * must be set and the guidance calculated before a tolerance check or a store.
 */
#include "WYM_SetoutModel.h"

#include "WYM_BullsEye.h"
#include "WYM_ConfigContainer.h"
#include "WYM_DbSetoutRecords.h"
#include "WYM_JobConfig.h"
#include "WYM_ProjectManagement.h"
#include "WYM_ModelManager.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutData.h"
#include "WYM_SetoutValueIds.h"

#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "SDI_Position.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_MeasResults.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_EditCtrl.h"
#include "utilkit/UTL_TextConvert.h"

#include <cmath>
#include <numbers>

namespace WYM {

namespace {

constexpr double TWO_PI = 2 * std::numbers::pi;

// The survey bearing from (e1, n1) to (e2, n2), invalid unless all four are valid.
DoubleC bearingFromTo(const DoubleC& e1, const DoubleC& n1, const DoubleC& e2, const DoubleC& n2)
{
    // The target goes in first and the origin second, so the polar angle points from (e1, n1)
    // towards (e2, n2); swapping the pairs would turn the bearing by half a circle.
    DoubleC angle, distance;
    if (!WYM_RectToPolar(e2, n2, e1, n1, &angle, &distance).IsValid()) {
        return DoubleC();
    }
    // The polar angle counts from the east axis and a survey bearing clockwise from north: a
    // target due east has angle 0 and bearing pi/2.
    return DoubleC(MAT::SwitchMathSurveyAngle(angle.GetDbl()), true);
}

// The sun's grid bearing seen from the measured position, invalid when it
// cannot be computed.
DoubleC sunBearing(const Pt3DC& measured)
{
    using CrsT = SDI::CoordinateReferenceSystemC;
    SDI::PositionC position;
    position.SetCRS(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{2}));
    position.SetCoords(SDI::CoordinatePointC(measured.GetY(), measured.GetX(), measured.GetZ()));
    double azimuth = 0.0;
    // A non-zero return from the azimuth calculation means failure, and a position with fewer than
    // two dimensions is not tried.
    if (position.GetNumOfDimensions() <= 1 || MAT::CalcWGS84SunAzimuth(azimuth, position) != 0) {
        return DoubleC();
    }
    double convergence = 0.0;
    // Subtracting the meridian convergence turns the azimuth from true north to grid north;
    // without a convergence the azimuth is used as it stands.
    if (MAT::CalcMeridianConvergence(position, convergence)) {
        azimuth -= convergence;
    }
    // The subtraction can leave the circle: 0.01 less a convergence of 0.03 is -0.02, which
    // becomes about 6.263.
    return DoubleC(MAT::AdjustAngle(azimuth, 0.0, TWO_PI), true);
}

} // namespace

SetoutModelC::SetoutModelC() = default;
SetoutModelC::~SetoutModelC() = default;

// Takes ownership of the table and puts it in the first free slot. Slot order is also search
// order, so a table added earlier is asked first. A table that finds no free slot is destroyed on
// return.
void SetoutModelC::AddSetoutData(SetoutDataI* table)
{
    std::unique_ptr<SetoutDataI> owned(table);
    for (std::unique_ptr<SetoutDataI>& slot : m_tables) {
        if (slot == nullptr) {
            slot = std::move(owned);
            return;
        }
    }
}

// Shared lookup behind the typed getters. The call returns true when a table answers for the id,
// which ends the search at the first such table; empty slots are skipped.
template <class Value, class Call>
Value SetoutModelC::ask(Call call) const
{
    Value value;
    for (const std::unique_ptr<SetoutDataI>& table : m_tables) {
        if (table != nullptr && call(*table, value)) {
            return value;
        }
    }
    // An id no table answers gives a fresh default value, not the local one, which a declining
    // table may have written to.
    return Value();
}

DoubleC SetoutModelC::GetDouble(long id) const
{
    return ask<DoubleC>([id](const SetoutDataI& t, DoubleC& v) { return t.GetDouble(id, v); });
}
GradeC SetoutModelC::GetGrade(long id) const
{
    return ask<GradeC>([id](const SetoutDataI& t, GradeC& v) { return t.GetGrade(id, v); });
}
ShortC SetoutModelC::GetShort(long id) const
{
    return ask<ShortC>([id](const SetoutDataI& t, ShortC& v) { return t.GetShort(id, v); });
}
StrC SetoutModelC::GetStr(long id) const
{
    return ask<StrC>([id](const SetoutDataI& t, StrC& v) { return t.GetStr(id, v); });
}
ChainageC SetoutModelC::GetChainage(long id) const
{
    return ask<ChainageC>([id](const SetoutDataI& t, ChainageC& v) { return t.GetChainage(id, v); });
}
Pt3DC SetoutModelC::GetPt3D(long id) const
{
    return ask<Pt3DC>([id](const SetoutDataI& t, Pt3DC& v) { return t.GetPt3D(id, v); });
}
GMP::LineC SetoutModelC::GetLine(long id) const
{
    return ask<GMP::LineC>([id](const SetoutDataI& t, GMP::LineC& v) { return t.GetLine(id, v); });
}
GMP::TriangleC SetoutModelC::GetTriangle(long id) const
{
    return ask<GMP::TriangleC>([id](const SetoutDataI& t, GMP::TriangleC& v) { return t.GetTriangle(id, v); });
}

namespace {

// Counterpart of ask for writing: the first table that accepts the call ends the loop, so a value
// lands in one table only. When none accepts, the value is dropped without notice to the caller.
template <class Tables, class Call>
void offer(Tables& tables, Call call)
{
    for (auto& table : tables) {
        if (table != nullptr && call(*table)) {
            return;
        }
    }
}

} // namespace

void SetoutModelC::SetDouble(long id, const DoubleC& value)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.SetDouble(id, value); });
}
void SetoutModelC::SetGrade(long id, const GradeC& value)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.SetGrade(id, value); });
}
void SetoutModelC::SetShort(long id, const ShortC& value)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.SetShort(id, value); });
}
void SetoutModelC::SetStr(long id, const StrC& value)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.SetStr(id, value); });
}
void SetoutModelC::SetChainage(long id, const ChainageC& value)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.SetChainage(id, value); });
}
void SetoutModelC::SetPt3D(long id, const Pt3DC& value)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.SetPt3D(id, value); });
}
void SetoutModelC::SetLine(long id, const GMP::LineC& value)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.SetLine(id, value); });
}
void SetoutModelC::SetTriangle(long id, const GMP::TriangleC& value)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.SetTriangle(id, value); });
}
// Resets a single value through the same first-taker rule as the setters; what the reset value is
// depends on the table.
void SetoutModelC::InitValue(long id)
{
    offer(m_tables, [&](SetoutDataI& t) { return t.InitValue(id); });
}

// Type 0 resets each table held. Another type resets only the first table of that type, and a type
// that no table has changes nothing.
void SetoutModelC::InitSetoutData(long dataType)
{
    for (std::unique_ptr<SetoutDataI>& table : m_tables) {
        if (table == nullptr) {
            continue;
        }
        if (dataType == 0) {
            table->Init();
        } else if (table->GetSetoutDataType() == dataType) {
            table->Init();
            return;
        }
    }
}

} // namespace WYM

namespace WYM {

// Works out how to walk from the measured position to the design point. It first settles an
// orientation bearing by the configured mode, then takes the bearing and distance to the point,
// and lastly expresses them relative to that orientation. Modes that need a history or the road
// direction read it from the tables, so those values must be current before the call.
void SetoutModelC::CalcGuidanceValues()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    RoadModelC* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    if (road == nullptr || configs->GetActiveSetoutModel() == nullptr) {
        return;
    }
    const DoubleC designE = GetDouble(SV_DESIGN_E), designN = GetDouble(SV_DESIGN_N);
    const Pt3DC measured = GetPt3D(SV_MEAS_POS);
    const DoubleC measE = measured.GetE(), measN = measured.GetN();
    // Only the plan coordinates count here; a missing height does not stop the guidance. With one
    // of the four missing, the values listed below are reset so that they do not keep figures for
    // an earlier point.
    if (!IsValidValue(&designE, &designN, &measE, &measN)) {
        for (long id : {SV_GUIDE_REL_BEARING, SV_GUIDE_FORWARD, SV_GUIDE_RIGHT, SV_GUIDE_BEARING, SV_GUIDE_DIST,
                        SV_DIR_TO_POINT, SV_DIST_TO_POINT}) {
            InitValue(id);
        }
        return;
    }
    const RoadConfigModelC* config = configs->GetActiveRoadConfigModel();
    if (config == nullptr) {
        return;
    }
    // The configuration is asked with a flag for a GNSS instrument, so the mode can differ between
    // instrument kinds.
    const OrientateT orientate =
        config->GetOrientate(ABL::AppSystemInfoC::Instance()->GetInstrumentType() == ABL::AppSystemInfoC::INSTRUMENT_GNSS);
    // Several branches may leave SV_ORIENT_BEARING unwritten. The bearing from an earlier call
    // then stays in the tables and is used again further down.
    switch (orientate) {
    case 0:
        SetDouble(SV_ORIENT_BEARING, DoubleC(0.0, true));
        break;
    case 1:
        SetDouble(SV_ORIENT_BEARING, sunBearing(measured));
        break;
    case 2:
    case 3:
        // The point's coordinates are read from the tables, not looked up here; if they are
        // invalid, the orientation bearing becomes invalid too.
        SetStr(SV_ORIENT_POINT_NAME, StrC(config->GetToPoint(), true));
        SetDouble(SV_ORIENT_BEARING,
                  bearingFromTo(measE, measN, GetDouble(SV_ORIENT_POINT_E), GetDouble(SV_ORIENT_POINT_N)));
        break;
    case 4: {
        // Orientation by direction of walking: the bearing from the previous measured position to
        // the present one, renewed only while the user really moves.
        const double now = GetClockSeconds();
        const DoubleC last = GetDouble(SV_ORIENT_TIME);
        const Pt3DC previous = GetPt3D(SV_PREV_MEAS_POS);
        double fromDesign = 0.0, travelled = 0.0, angle = 0.0;
        (void)WYM_RectToPolar(measE.GetDbl(), measN.GetDbl(), designE.GetDbl(), designN.GetDbl(), &angle, &fromDesign);
        // The first call has no stored time, so elapsed is 0 and no speed is formed; this also
        // keeps the division below from dividing by zero.
        const double elapsed = last.IsValid() ? now - last.GetDbl() : 0.0;
        // Within 0.5 of the design point the last bearing is kept, since short steps around the
        // target would make the display swing.
        if (previous.IsValid() && elapsed > 0.0 && fromDesign > 0.5) {
            (void)WYM_RectToPolar(measured.GetX(), measured.GetY(), previous.GetX(), previous.GetY(), &angle, &travelled);
            // Slow movement says little about direction. Moving 0.3 in 2 seconds gives 0.15 and
            // renews the bearing; 0.1 in 2 seconds gives 0.05 and leaves it as it was.
            if (travelled / elapsed > 0.1) {
                SetDouble(SV_ORIENT_BEARING, DoubleC(MAT::SwitchMathSurveyAngle(angle), true));
            }
        }
        // The time is stored on each pass through this mode, even when the bearing was kept, so
        // elapsed measures from the last call and not from the last renewal.
        SetDouble(SV_ORIENT_TIME, DoubleC(now, true));
        break;
    }
    case 5:
    case 6:
        if (road->GetBullsEye() != nullptr) {
            // The display's reference point is the origin.
            const DoubleC zero(0.0, true);
            SetDouble(SV_ORIENT_BEARING, orientate == 5 ? bearingFromTo(zero, zero, measE, measN)
                                                        : bearingFromTo(measE, measN, zero, zero));
        }
        break;
    case 7: {
        // A negative chainage increment means the user works against the road's direction, so the
        // tangent is turned by half a circle and the signs of along and across are reversed.
        const bool backwards = GetDouble(SV_CHAINAGE_INC) < 0.0;
        DoubleC bearing = GetDouble(SV_CTL_TANGENT);
        if (backwards) {
            bearing += std::numbers::pi;
            // Brings the turned bearing back into the circle: a tangent of 1.5 pi becomes 2.5 pi
            // and then 0.5 pi.
            if (bearing > TWO_PI) {
                bearing -= TWO_PI;
            }
        }
        SetDouble(SV_ORIENT_BEARING, bearing);
        // Along and across come from the road's own differences here, not from the straight line
        // to the point. Working backwards, a chainage difference of 2.0 is shown as -2.0.
        SetDouble(SV_GUIDE_ALONG, backwards ? -GetDouble(SV_DELTA_CHAINAGE) : GetDouble(SV_DELTA_CHAINAGE));
        SetDouble(SV_GUIDE_ACROSS, backwards ? -GetDouble(SV_DELTA_OFFSET) : GetDouble(SV_DELTA_OFFSET));
        break;
    }
    default:
        break;
    }

    const DoubleC toPoint = bearingFromTo(measE, measN, designE, designN);
    // Only the distance is wanted from this call; the bearing was already taken above, and the
    // angle is ignored.
    double angle = 0.0, distance = 0.0;
    (void)WYM_RectToPolar(designE.GetDbl(), designN.GetDbl(), measE.GetDbl(), measN.GetDbl(), &angle, &distance);
    SetDouble(SV_DIR_TO_POINT, toPoint);
    SetDouble(SV_GUIDE_BEARING, toPoint);
    SetDouble(SV_DIST_TO_POINT, DoubleC(distance, true));
    SetDouble(SV_GUIDE_DIST, DoubleC(distance, true));
    // Read back from the tables, because the branch above may have kept an earlier bearing instead
    // of writing one.
    const DoubleC orientation = GetDouble(SV_ORIENT_BEARING);
    DoubleC guideAngle;
    if (orientation.IsValid()) {
        // The angle is clockwise from the orientation. Facing south (pi) with the point due east
        // (pi/2) gives -pi/2, adjusted to 1.5 pi; at distance 10, forward is 0 and right is -10,
        // so the point lies 10 to the left.
        double a = toPoint.GetDbl() - orientation.GetDbl();
        guideAngle = DoubleC(MAT::AdjustAngle(a, 0.0, TWO_PI), true);
    }
    SetDouble(SV_GUIDE_ANGLE, guideAngle);
    SetDouble(SV_GUIDE_REL_BEARING, guideAngle);
    SetDouble(SV_GUIDE_FORWARD, DoubleC(std::cos(guideAngle.GetDbl()) * distance, true));
    SetDouble(SV_GUIDE_RIGHT, DoubleC(std::sin(guideAngle.GetDbl()) * distance, true));
    // Mode 7 has already written its road-based along and across, which must not be overwritten;
    // the other modes use the forward and right parts.
    if (orientate != 7) {
        SetDouble(SV_GUIDE_ALONG, GetDouble(SV_GUIDE_FORWARD));
        SetDouble(SV_GUIDE_ACROSS, GetDouble(SV_GUIDE_RIGHT));
    }
}

// Compares the deviations chosen by the quality check mode with their limits and writes a text for
// each one that fails. The result tells whether the check could run, not whether it passed: false
// means no configuration or an unknown mode. Texts of passed tests are left untouched, so callers
// should hand in empty strings.
bool SetoutModelC::CheckTolerance(StringC& first, StringC& second, StringC& third) const
{
    const RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    if (config == nullptr) {
        return false;
    }
    // One comparison: the value to read, the largest deviation allowed either way, and the text
    // token that labels it in the message.
    struct TestT {
        long id;
        double limit;
        unsigned short token;
    };
    const TestT chainage{SV_DELTA_CHAINAGE, config->GetChainLimit(), 131};
    const TestT offset{SV_DELTA_OFFSET, config->GetOffsetLimit(), 156};
    const TestT position{SV_GUIDE_DIST, config->GetPosLimit(), 157};
    const TestT height{SV_CUT_FILL, config->GetHeightLimit(), 158};
    std::vector<TestT> tests;
    // Mode 0 tests nothing and still counts as a check that ran. No mode may list more than three
    // tests, as there are only three texts to fill.
    switch (config->GetQualityCheck()) {
    case 0:
        break;
    case 1:
        tests = {chainage, offset, height};
        break;
    case 2:
        tests = {chainage, offset};
        break;
    case 3:
        tests = {position, height};
        break;
    case 4:
        tests = {position};
        break;
    case 5:
        tests = {height};
        break;
    default:
        return false;
    }
    // A text belongs to the test's place in the list, not to the count of failures: if only the
    // second test fails, first stays empty and second is filled.
    StringC* texts[] = {&first, &second, &third};
    for (std::size_t i = 0; i < tests.size(); ++i) {
        const DoubleC value = GetDouble(tests[i].id);
        // The limit itself still passes and the sign is ignored: with a limit of 0.05, -0.05
        // passes and -0.06 fails. An invalid value counts as a failure and is shown as dashes.
        if (value.IsValid() && std::fabs(value.GetDbl()) <= tests[i].limit) {
            continue;
        }
        StringC text(ROADS_TEXT_APP, tests[i].token);
        text += StringC(u": ");
        text += value.IsValid() ? GUI::EditDistanceCtrlC::Value2String(value.GetDbl(), true, 0) : StringC(u"-----");
        *texts[i] = text;
    }
    return true;
}

// Asks the user when a tolerance test has failed. No message appears when the three texts are
// empty. True therefore means that a test failed and the message was answered with result 32; a
// different answer gives false despite the failure.
bool SetoutModelC::IsOutOfTolerance() const
{
    StringC first, second, third;
    (void)CheckTolerance(first, second, third);
    if (first.IsEmpty() && second.IsEmpty() && third.IsEmpty()) {
        return false;
    }
    StringC text;
    (void)text.Format(StringC(ROADS_TEXT_APP, 554), first, second, third);
    RoadMessageT message;
    message.messageType = 1;
    message.titleToken = 6617;
    message.text = text;
    message.resultMask = 34;
    return RunRoadMessage(message).result == 32;
}

} // namespace WYM

namespace WYM {

namespace {

// The road job name of a configuration's job, empty without one.
std::u16string jobNameOf(const ConfigI& config)
{
    // The name is copied into a string of its own, so a missing job or a null name simply becomes
    // an empty one.
    const JobConfigI* job = config.GetJobConfig();
    const char16_t* name = job != nullptr ? job->GetJobInfo().GetJobName() : nullptr;
    return name != nullptr ? std::u16string(name) : std::u16string();
}

const char16_t* orEmpty(const char16_t* text) { return text != nullptr ? text : u""; }

} // namespace

// Fills the header with the DTM job, the project and the road and tunnel jobs, then adds the
// set-out type text. A road or tunnel name is set only when a configuration of that application
// exists.
void SetoutModelC::StoreCommonApplSettings(DbHeaderAccessorC& header) const
{
    header.SetDtmJobName(orEmpty(ABL::AppSystemInfoC::Instance()->GetDTMJobDbInfo().GetJobName()));
    header.SetProjectName(orEmpty(GetCurrentProjectInfo()->GetJobName()));
    const ConfigContainerC* configs = ConfigContainerC::Instance();
    for (int i = 0; i < configs->GetConfigCount(); ++i) {
        const ConfigI* config = configs->GetConfigByIndex(i);
        const unsigned long id = config->GetApplInfo().GetApplId();
        if (id == APPL_ROADS) {
            header.SetRoadJobName(jobNameOf(*config).c_str());
        } else if (id == APPL_TUNNEL) {
            header.SetTunnelJobName(jobNameOf(*config).c_str());
        }
    }
    SetSetoutTypeText(header);
}

// Copies the common values of the current point into its database record. Most go through putValid
// with the matching setter; element type, radius and the cut or fill text need rules of their own.
void SetoutModelC::StoreCommonPointResult(DbPointsAccessorC& points) const
{
    using P = DbPointsAccessorC;
    // Wraps a setter of the accessor as a plain function of a double. The setter is captured by
    // value because the parameter is gone once the wrapper is returned; points outlives the
    // wrappers, so a reference is enough.
    const auto with = [&points](void (P::*setter)(double)) { return [&points, setter](double v) { (points.*setter)(v); }; };
    putValid(GetGrade(SV_CTL_GRADE), with(&P::SetCentreLineGrade));
    putValid(GetDouble(SV_CTL_HEIGHT), with(&P::SetCentreLineHeight));
    const ShortC type = GetShort(SV_CTL_ELEMENT_TYPE);
    // Type 0 stores neither type nor radius. Type 1 without a valid radius stores the type alone.
    if (type.GetSht() != 0) {
        points.SetCentreLineType(static_cast<unsigned char>(type.GetSht()));
        const DoubleC radius = GetDouble(SV_CTL_RADIUS);
        if (!(type.GetSht() == 1 && !radius.IsValid())) {
            points.SetCentreLineRadius(radius.GetDbl());
        }
    }
    putValid(GetDouble(SV_CTL_TANGENT), with(&P::SetCentreLineTangent));
    putValid(GetDouble(SV_CHAINAGE_INC), with(&P::SetChainageIncrement));
    putValid(GetChainage(SV_CUR_CHAINAGE).GetChainage(), with(&P::SetCurrentChainage));
    putValid(GetChainage(SV_DEF_CHAINAGE).GetChainage(), with(&P::SetDefinedChainage));
    putValid(GetDouble(SV_DELTA_CHAINAGE), with(&P::SetDeltaChainage));
    putValid(GetDouble(SV_CTL_HDIFF), with(&P::SetHeightDiffCentreLine));
    putValid(GetDouble(SV_CTL_TANGENT_DIST), with(&P::SetNearestTangentPoint));
    putValid(GetDouble(SV_CTL_OFFSET), with(&P::SetOffsetCentreLine));
    putValid(GetDouble(SV_DELTA_HEIGHT), with(&P::SetDeltaHeight));
    putValid(GetDouble(SV_DELTA_OFFSET), with(&P::SetDeltaOffset));
    putValid(GetDouble(SV_STAKE_HDIFF), with(&P::SetStakeHeightDiff));
    putValid(GetDouble(SV_STAKE_OFFSET), with(&P::SetStakeOffset));

    // Differences are measured minus design, so a positive dE means the measured point lies east
    // of the design point.
    const DoubleC dE = GetDouble(SV_MEAS_E) - GetDouble(SV_DESIGN_E);
    const DoubleC dN = GetDouble(SV_MEAS_N) - GetDouble(SV_DESIGN_N);
    const DoubleC dH = GetDouble(SV_MEAS_H) - GetDouble(SV_DESIGN_H);
    // The 3D distance builds on the 2D one: dE 0.3 and dN 0.4 give d2 0.5, and with dH 1.2 d3 is
    // 1.3.
    const DoubleC d2 = GetHypotenuse(dE, dN);
    const DoubleC d3 = GetHypotenuse(dH, d2);
    const DoubleC cutFill = GetDouble(SV_CUT_FILL);
    if (cutFill.IsValid()) {
        // IsCut is asked with the sign reversed, so a value of 0.2 is passed as -0.2. The text is
        // converted into a fixed buffer whose size limits it.
        char text[64] = {};
        (void)UTL::UnicodeToAscii(StringC(ROADS_TEXT_APP, IsCut(-cutFill.GetDbl()) ? 607 : 608), text, sizeof text);
        points.SetCutFill(text);
    }
    putValid(GetDouble(SV_DESIGN_E), with(&P::SetDesignPointEasting));
    putValid(GetDouble(SV_DESIGN_N), with(&P::SetDesignPointNorthing));
    putValid(GetDouble(SV_DESIGN_H), with(&P::SetDesignPointOrthoHeight));
    putValid(dH, with(&P::SetStakeDiff1D));
    putValid(d2, with(&P::SetStakeDiff2D));
    putValid(d3, with(&P::SetStakeDiff3D));
    putValid(dE, with(&P::SetStakeDiffEasting));
    putValid(dN, with(&P::SetStakeDiffNorthing));
    putValid(dH, with(&P::SetStakeDiffHeight));
    putValid(GetDouble(SV_CUR_DESIGN_E), with(&P::SetCurrentDesignPointEasting));
    putValid(GetDouble(SV_CUR_DESIGN_N), with(&P::SetCurrentDesignPointNorthing));
    putValid(GetDouble(SV_CUR_DESIGN_H), with(&P::SetCurrentDesignPointHeight));
    putValid(GetDouble(SV_DIR_TO_POINT), with(&P::SetDirToPoint));
    putValid(GetDouble(SV_DIST_TO_POINT), with(&P::SetDistToPoint));
}

// Runs the body inside a database transaction and reports success as a bool. A body that returns
// false leaves without a commit. Database errors are handled here and become false; exceptions of
// other types pass through to the caller.
bool SetoutModelC::StoreInTransaction(const std::function<bool()>& body) const
{
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        if (!body()) {
            return false;
        }
        // A transaction that joined an outer one is not committed here; that is left to the outer
        // one, so true does not yet mean the data is final in that case.
        if (!transaction.IsJoined()) {
            transaction.Commit();
        }
        return true;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
}

// Passes a callback along with the measurement so that this model's own records are written for
// the point being stored.
bool SetoutModelC::StoreMeasuredPoint(ABL::MeasResultsC& results)
{
    return results.StoreWithRecords([this](const ODM::DbPointResultRefC& point) { return StorePointResult(point); });
}

// Adds the second DTM's height, difference, name and flow values to a stored point, in a
// transaction of its own or a joined one.
bool SetoutModelC::Store2ndDtmPointResult(const ODM::DbPointResultRefC& point) const
{
    // With no second DTM active there is nothing to store, which counts as success even for a null
    // point; this test must stay ahead of the null check.
    if (!Get2ndDtmActive()) {
        return true;
    }
    if (point.IsNull()) {
        return false;
    }
    return StoreInTransaction([&] {
        Db2ndDTMPointsAccessorC record;
        // The record is tied to its point before any value is set.
        record.AttachPointResult(point.operator->());
        putValid(GetDouble(SV_DTM2_HEIGHT), [&record](double v) { record.SetSecondDTMHeight(v); });
        putValid(GetDouble(SV_DTM2_HDIFF), [&record](double v) { record.SetSecondDTMHeightDiff(v); });
        putValid(GetStr(SV_DTM2_NAME), [&record](const char16_t* t) { record.SetSecondDTMName(t); });
        putValid(GetDouble(SV_DTM2_FLOW_DIR), [&record](double v) { record.SetSecondDTMFlowDirection(v); });
        putValid(GetGrade(SV_DTM2_FLOW_RATIO), [&record](double v) { record.SetSecondDTMFlowRatio(v); });
        return true;
    });
}

} // namespace WYM
