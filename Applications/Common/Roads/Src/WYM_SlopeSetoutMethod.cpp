/*
 * Compares measured positions with a slope, a line from a hinge to a second point in the plane of
 * offset and height. For each new position the handlers run CalculateLevel, which projects the
 * point onto the centreline, takes the line from two cut stringlines or from the user's
 * definition, adds the task's shift, checks the side of the hinge and writes the differences and
 * the design point into the set-out model. The handlers then plot or redraw and notify the model's
 * subject once at the end. The hinge and second point are members shared by the calculation, the
 * side checks, the plot and TakeCurrentSlope, so the latter two depend on an earlier calculation.
 */
#include "WYM_SlopeSetoutMethod.h"

#include "WYM_BullsEye.h"
#include "WYM_ConfigContainer.h"
#include "WYM_DbSetoutRecords.h"
#include "WYM_Layer.h"
#include "WYM_LineOffsetData.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutData.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_Stringline.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbPointResult.h"

#include <cmath>
#include <iterator>

namespace WYM {

namespace {

bool isManualType(long type) { return type == ST_STAKE_MANUAL_SLOPE || type == ST_CHECK_MANUAL_SLOPE; }
bool isDesignType(long type) { return type == ST_STAKE_SLOPE || type == ST_CHECK_SLOPE; }

// The slope the user defined (hinge, ratio, quadrant, hinge mode, reference
// peg): the resets of a failed calculation empty the computed values only.
class UserSlopeC {
public:
    // Copies the values out at once, so the object has to be built before the first step whose
    // failure handling can empty the model.
    explicit UserSlopeC(const SetoutModelC& model) : m_ratio(model.GetGrade(SV_SLOPE_MAN_RATIO))
    {
        for (std::size_t i = 0; i < std::size(DOUBLES); ++i) {
            m_doubles[i] = model.GetDouble(DOUBLES[i]);
        }
        for (std::size_t i = 0; i < std::size(SHORTS); ++i) {
            m_shorts[i] = model.GetShort(SHORTS[i]);
        }
    }
    void Restore(SetoutModelC& model) const
    {
        model.SetGrade(SV_SLOPE_MAN_RATIO, m_ratio);
        for (std::size_t i = 0; i < std::size(DOUBLES); ++i) {
            model.SetDouble(DOUBLES[i], m_doubles[i]);
        }
        for (std::size_t i = 0; i < std::size(SHORTS); ++i) {
            model.SetShort(SHORTS[i], m_shorts[i]);
        }
    }

private:
    // The storage below is sized from these lists, so an id added here is saved and restored
    // without further change. The ratio stands apart because it is a grade.
    static constexpr long DOUBLES[] = {SV_REFPEG_OFFSET, SV_REFPEG_HEIGHT, SV_SLOPE_DEF_HINGE_OFF,
                                       SV_SLOPE_DEF_HINGE_HGT, SV_SLOPE_DEF_HINGE_REL};
    static constexpr long SHORTS[] = {SV_REFPEG_PLACED, SV_SLOPE_QUADRANT, SV_SLOPE_MAN_MODE, SV_SLOPE_MANUAL};
    GradeC m_ratio;
    DoubleC m_doubles[std::size(DOUBLES)];
    ShortC m_shorts[std::size(SHORTS)];
};

} // namespace

// The order of the tables is the order in which the getters ask them: were an id held by two, the
// earlier table would answer.
SlopeModelC::SlopeModelC()
{
    AddSetoutData(new SetoutCentrelineDataC());
    AddSetoutData(new SetoutCoordinateDataC());
    AddSetoutData(new SetoutStringlineDataC());
    AddSetoutData(new SetoutXSlopeDataC());
    AddSetoutData(new SetoutSlopeDataC());
    AddSetoutData(new SetoutBullseyeDataC());
    AddSetoutData(new SetoutErrorDataC());
    AddSetoutData(new Setout2ndDtmDataC());
    AddSetoutData(new SetoutManDtmDataC());
}

// A null point is refused before a transaction is opened. Inside, the values are copied one by one
// into the point result's record, and the value returned by the body decides whether they are
// written.
bool SlopeModelC::StorePointResult(const ODM::DbPointResultRefC& point)
{
    if (point.IsNull()) {
        return false;
    }
    return StoreInTransaction([&] {
        DbSlopePointsAccessorC r;
        r.AttachPointResult(point.operator->());
        putValid(GetStr(SV_SLOPE_2ND_NAME), [&r](const char16_t* t) { r.SetSecondLineName(t); });
        putValid(GetGrade(SV_SLOPE_CUR_RATIO), [&r](double v) { r.SetCurrentRatio(v); });
        putValid(GetDouble(SV_SLOPE_2ND_HDIFF), [&r](double v) { r.SetHeightDiffSecondLine(v); });
        putValid(GetDouble(SV_SLOPE_HDIFF), [&r](double v) { r.SetHeightDiffSlope(v); });
        putValid(GetDouble(SV_SLOPE_HINGE_HDIFF), [&r](double v) { r.SetHingeHeightDiff(v); });
        putValid(GetStr(SV_SLOPE_HINGE_NAME), [&r](const char16_t* t) { r.SetHingeName(t); });
        putValid(GetDouble(SV_SLOPE_HINGE_OFFSET), [&r](double v) { r.SetHingeOffset(v); });
        putValid(GetDouble(SV_SLOPE_OFFSET), [&r](double v) { r.SetOffsetSlope(v); });
        putValid(GetDouble(SV_SLOPE_DIST_HINGE), [&r](double v) { r.SetSlopeDistToHinge(v); });
        putValid(GetStr(SV_SLOPE_TASK), [&r](const char16_t* t) { r.SetSlopeTask(t); });
        putValid(GetGrade(SV_SLOPE_RATIO), [&r](double v) { r.SetSlopeRatio(v); });
        putValid(GetDouble(SV_SQUARE_OFFSET), [&r](double v) { r.SetSquareOffset(v); });
        putValid(GetDouble(SV_SLOPE_TRAVELLER), [&r](double v) { r.SetTravelerHeights(v); });
        putValid(GetDouble(SV_SLOPE_2ND_OFFSET), [&r](double v) { r.SetOffsetSecondLine(v); });
        putValid(GetDouble(SV_SLOPE_DEF_HINGE_OFF), [&r](double v) { r.SetDefHingeAbsOffset(v); });
        putValid(GetDouble(SV_SLOPE_DEF_HINGE_HGT), [&r](double v) { r.SetDefHingeAbsHeight(v); });
        putValid(GetDouble(SV_SLOPE_DEF_HINGE_REL), [&r](double v) { r.SetDefHingeRelHeight(v); });
        // A run started with a design type counts as manual too once SV_SLOPE_MANUAL is set,
        // because CalculateLevel then works with the user's slope and not with the stringlines.
        const bool manual = isManualType(ConfigContainerC::Instance()->GetActiveSetoutType()) ||
                            GetShort(SV_SLOPE_MANUAL).GetSht() != 0;
        r.SetSlopeManual(StringC(ROADS_TEXT_APP, manual ? 609 : 610).c_str());
        StoreCommonPointResult(r);
        // The second DTM has the last word: its false ends the store without writing the slope
        // values above either.
        return Store2ndDtmPointResult(point);
    });
}

// Needs the application set by SetDbApplication beforehand; without one nothing is stored and the
// answer is false.
bool SlopeModelC::StoreApplSettings()
{
    if (GetDbApplication().IsNull()) {
        return false;
    }
    return StoreInTransaction([&] {
        DbSlopeHeaderAccessorC h;
        h.AttachApplSettings(GetDbApplication().operator->());
        putValid(GetStr(SV_SLOPE_2ND_NAME), [&h](const char16_t* t) { h.SetSecondLineName(t); });
        putValid(GetStr(SV_SLOPE_HINGE_NAME), [&h](const char16_t* t) { h.SetHingeName(t); });
        putValid(GetStr(SV_SLOPE_TASK), [&h](const char16_t* t) { h.SetSlopeTask(t); });
        StoreCommonApplSettings(h);
        return true;
    });
}

// Manual and design slopes share this model and therefore these texts; what separates them is
// whether a check or a stake-out is active.
void SlopeModelC::SetSetoutTypeText(DbHeaderAccessorC& header) const
{
    header.SetSetoutType(ConfigContainerC::Instance()->IsCheckSetoutActive() ? "Check Slope" : "Stake Slope");
}

// Init is named with its class because virtual dispatch during construction would not reach an
// override of a derived class anyway.
SlopeSetoutMethodC::SlopeSetoutMethodC(long setoutType)
    : SetoutMethodI(NewInfoPageConfig(setoutType), NewExtraMenuConfig(setoutType))
{
    SlopeSetoutMethodC::Init();
}

// The model is created once, so a repeated Init keeps the slope the user defined in it. The
// computed line, the copies of the second point and the warning flags start afresh.
void SlopeSetoutMethodC::Init()
{
    if (GetSetoutModel() == nullptr) {
        (void)SetModel(new SlopeModelC());
    }
    InvalidateLine();
    m_secondOffsetCopy.Init();
    m_secondHeightCopy.Init();
    m_offsetWarned = m_heightWarned = false;
}

// Leaves the copies of the second point alone: the manual plot still draws from them after the
// handler has emptied the point itself.
void SlopeSetoutMethodC::InvalidateSecondPoint()
{
    m_secondOffset.Init();
    m_secondHeight.Init();
}

// With these four values empty, SlopeSetoutMethodC::AddPlotLines draws no slope line, so a failed
// calculation does not leave the previous line in the plot.
void SlopeSetoutMethodC::InvalidateLine()
{
    m_hingeOffset.Init();
    m_hingeHeight.Init();
    InvalidateSecondPoint();
}

// Intersects one stringline with the cut line at the current chainage; both must already be in the
// model for this position. The result is read back from the stringline itself. If its offset or
// height is invalid, its name goes to the given error id so that the message can name it. A
// missing model or layer gives false without a name.
bool SlopeSetoutMethodC::Cut(StringlineC& stringline, long errorName)
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    if (model == nullptr || layer == nullptr) {
        return false;
    }
    layer->CutLayerStrings(model->GetLine(SV_CUT_LINE), model->GetChainage(SV_CUR_CHAINAGE), stringline.GetUniqueId(),
                           false, nullptr);
    if (stringline.GetCutOff().IsValid() && stringline.GetCutHgt().IsValid()) {
        return true;
    }
    model->SetStr(errorName, StrC(stringline.GetStringlineName(), true));
    return false;
}

long SlopeSetoutMethodC::CheckHingeHeightSide()
{
    const RoadConfigModelC* config = GetRegisteredModel<RoadConfigModelC>(MODEL_ROAD_CONFIG);
    if (config == nullptr) {
        return SR_OBJECT_MISSING;
    }
    if (config->GetSlopeExpand() == 1) {
        return SR_OK;
    }
    RoadModelC* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (road == nullptr || model == nullptr) {
        return SR_OBJECT_MISSING;
    }
    // Without a received position the warning is armed again, so the next wrong position is
    // reported even if the last one was too.
    if (!road->IsPositionReceived()) {
        m_heightWarned = false;
    }
    const long q = model->GetShort(SV_SLOPE_QUADRANT).GetSht();
    if (q < 0 || q > 3) {
        return SR_NOT_OFFERED;
    }
    // Quadrants 0 and 1 rise from the hinge (cut), 2 and 3 fall from it (fill).
    const bool cut = q <= 1;
    const double pH = model->GetDouble(SV_MEAS_H).GetDbl();
    const bool wrong = cut ? pH < m_hingeHeight.GetDbl() : pH > m_hingeHeight.GetDbl();
    if (!wrong) {
        m_heightWarned = false;
        return SR_OK;
    }
    if (config->GetSlopeExpand() == 0) {
        return cut ? SL_CUT_BELOW : SL_FILL_ABOVE;
    }
    // One message per run of wrong positions: the flag is cleared as soon as a position passes the
    // test, otherwise every new position would open another message.
    if (!m_heightWarned) {
        m_heightWarned = true;
        (void)ShowMessage(cut ? 6621 : 6620, cut ? 560 : 559, 2);
    }
    return SR_OK;
}

// The counterpart for the offset, with the same three settings. The flag it leaves has a second
// use: CalculateLevel reads it to give the slope distance a negative sign.
long SlopeSetoutMethodC::CheckHingeOffsetSide()
{
    const RoadConfigModelC* config = GetRegisteredModel<RoadConfigModelC>(MODEL_ROAD_CONFIG);
    if (config == nullptr) {
        return SR_OBJECT_MISSING;
    }
    if (config->GetSlopeExpand() == 1) {
        return SR_OK;
    }
    RoadModelC* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (road == nullptr || model == nullptr) {
        return SR_OBJECT_MISSING;
    }
    if (!road->IsPositionReceived()) {
        m_offsetWarned = false;
    }
    const long q = model->GetShort(SV_SLOPE_QUADRANT).GetSht();
    if (q < 0 || q > 3) {
        return SR_NOT_OFFERED;
    }
    const double pO = model->GetDouble(SV_CTL_OFFSET).GetDbl();
    // Quadrants 0 and 2 run from the hinge towards larger offsets, 1 and 3 towards smaller ones.
    // With the hinge at 5.0 and quadrant 0, a point at 4.2 is on the wrong side.
    const bool toRight = q == 0 || q == 2;
    const bool wrong = toRight ? pO < m_hingeOffset.GetDbl() : pO > m_hingeOffset.GetDbl();
    if (!wrong) {
        m_offsetWarned = false;
        return SR_OK;
    }
    if (config->GetSlopeExpand() == 0) {
        return SL_ROAD_SIDE;
    }
    if (!m_offsetWarned) {
        m_offsetWarned = true;
        (void)ShowMessage(6623, 564, 2);
    }
    return SR_OK;
}

// Works in stages, and a stage that fails returns its code at once: projection, line, shift, side
// checks, then the results. The output is emptied first and filled just before SR_OK, so a caller
// never sees an old height after a failure. Later stages read values from the model that earlier
// ones put there, so their order matters.
long SlopeSetoutMethodC::CalculateLevel(DoubleC* out)
{
    if (out != nullptr) {
        out->Init();
    }
    ConfigContainerC* configs = ConfigContainerC::Instance();
    RoadModelC* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    SetoutModelC* model = configs->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    LayerC* layer = configs->GetActiveLayer();
    const auto* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    const RoadConfigModelC* config = configs->GetActiveRoadConfigModel();
    if (road == nullptr || model == nullptr || layer == nullptr || project == nullptr || config == nullptr) {
        return SR_OBJECT_MISSING;
    }
    const long type = configs->GetActiveSetoutType();
    StringlineC* hinge = wizard->GetSetoutStringline(nullptr);
    StringlineC* second = wizard->GetSecondStringline();
    // A design type needs both stringlines even while the user's own slope is in force.
    if (isDesignType(type)) {
        if (hinge == nullptr || second == nullptr) {
            return SR_OBJECT_MISSING;
        }
        model->SetStr(SV_SLOPE_HINGE_NAME, StrC(hinge->GetStringlineName(), true));
    }
    const long slopeMethod = config->GetSlopeMethod();
    // Taken before the projection, since the handling of a failed projection, cut or shift may
    // empty these ids along with the computed ones.
    const UserSlopeC userSlope(*model);
    long code = ProjectPointToCentreline();
    // The hinge mode of a user-defined slope: 0 takes offset and height as entered, 1 takes the
    // height relative to the centreline, 2 takes the hinge from the set-out stringline.
    const long mode = model->GetShort(SV_SLOPE_MAN_MODE).GetSht();
    // A hinge height relative to a centreline point without height fails
    // like the projection: one message per run of such positions.
    if (code == SR_OK && isManualType(type) && mode == 1 && !model->GetPt3D(SV_CTL_POINT).GetH().IsValid()) {
        code = SR_NO_CUT_HEIGHT;
    }
    if (!HandleProjToCtlResult(code)) {
        userSlope.Restore(*model);
        return code;
    }
    const DoubleC pO = model->GetDouble(SV_CTL_OFFSET);
    const DoubleC pH = model->GetDouble(SV_MEAS_H);
    const DoubleC centreHeight = model->GetDouble(SV_CTL_HEIGHT);
    // A design type with SV_SLOPE_MANUAL set goes the way of the manual types.
    const bool fromDesign = model->GetShort(SV_SLOPE_MANUAL).GetSht() == 0 && isDesignType(type);
    if (fromDesign) {
        code = SR_OK;
        // Both stringlines are cut even if the first fails, so that each one that was missed is
        // named under its own error id.
        if (!Cut(*hinge, SV_ERR_NAME1)) {
            code = LR_NOT_CUT;
        }
        if (!Cut(*second, SV_ERR_NAME2)) {
            code = LR_NOT_CUT;
        }
        if (!HandleCutLayerResult(code)) {
            userSlope.Restore(*model);
            return code;
        }
        code = CalcShifts(model->GetChainage(SV_CUR_CHAINAGE).GetChainage());
        if (!HandleShiftResult(code)) {
            // The stringlines keep their shifted values between positions; emptying them prevents
            // those of an earlier position from being taken for this one.
            for (StringlineC* s : {hinge, second}) {
                s->SetCutOffShf(DoubleC());
                s->SetCutHgtShf(DoubleC());
            }
            userSlope.Restore(*model);
            return code;
        }
        for (StringlineC* s : {hinge, second}) {
            s->SetCutOffShf(s->GetCutOff() + model->GetDouble(SV_SHIFT_HZ));
            s->SetCutHgtShf(s->GetCutHgt() + model->GetDouble(SV_SHIFT_VT));
        }
        model->SetDouble(SV_SL_CUT_OFFSET, hinge->GetCutOff());
        model->SetDouble(SV_SL_DESIGN_HEIGHT, hinge->GetCutHgtShf() - model->GetPt3D(SV_CTL_POINT).GetH());
        // The user's definition follows the design, so a switch to a manual slope starts from the
        // design hinge. If a side check fails later, Restore brings back the definition as it
        // stood before this calculation, not these values.
        model->SetDouble(SV_SLOPE_DEF_HINGE_OFF, hinge->GetCutOffShf());
        model->SetDouble(SV_SLOPE_DEF_HINGE_HGT, hinge->GetCutHgtShf());
        model->SetDouble(SV_SLOPE_DEF_HINGE_REL, hinge->GetCutHgtShf() - centreHeight);
        m_hingeOffset = hinge->GetCutOffShf();
        m_hingeHeight = hinge->GetCutHgtShf();
        m_secondOffset = second->GetCutOffShf();
        m_secondHeight = second->GetCutHgtShf();
        // The copies survive InvalidateSecondPoint, which the handlers call after the calculation
        // for a manual slope.
        m_secondOffsetCopy = m_secondOffset;
        m_secondHeightCopy = m_secondHeight;
        model->SetShort(SV_SLOPE_QUADRANT,
                        ShortC(static_cast<short>(GetQuadrant(m_hingeOffset, m_hingeHeight, m_secondOffset, m_secondHeight)),
                               true));
    } else {
        model->InitValue(SV_SLOPE_HINGE_NAME);
        // Only the unshifted hinge is fetched in the three modes; the shift is added once for all
        // of them further down. In mode 1 a centreline height of 100.0 and a relative height of
        // -0.5 give a hinge at 99.5.
        if (mode == 0) {
            m_hingeOffset = model->GetDouble(SV_SLOPE_DEF_HINGE_OFF);
            m_hingeHeight = model->GetDouble(SV_SLOPE_DEF_HINGE_HGT);
        } else if (mode == 1) {
            m_hingeOffset = model->GetDouble(SV_SLOPE_DEF_HINGE_OFF);
            m_hingeHeight = centreHeight + model->GetDouble(SV_SLOPE_DEF_HINGE_REL);
        } else if (mode == 2) {
            if (hinge == nullptr) {
                return SR_OBJECT_MISSING;
            }
            code = Cut(*hinge, SV_ERR_NAME1) ? long{SR_OK} : long{LR_NOT_CUT};
            if (!HandleCutLayerResult(code)) {
                return code;
            }
            m_hingeOffset = hinge->GetCutOff();
            m_hingeHeight = hinge->GetCutHgt();
        }
        code = CalcShifts(model->GetChainage(SV_CUR_CHAINAGE).GetChainage());
        if (!HandleShiftResult(code)) {
            const GMP::LineC cutLine = model->GetLine(SV_CUT_LINE);
            const ChainageC current = model->GetChainage(SV_CUR_CHAINAGE);
            model->InitSetoutData(0);
            model->SetLine(SV_CUT_LINE, cutLine);
            model->SetChainage(SV_CUR_CHAINAGE, current);
            model->SetDouble(SV_CTL_OFFSET, pO);
            return code;
        }
        m_hingeOffset += model->GetDouble(SV_SHIFT_HZ);
        m_hingeHeight += model->GetDouble(SV_SHIFT_VT);
        const double ratio = model->GetGrade(SV_SLOPE_MAN_RATIO).GetSlopeHV().GetDbl();
        const long q = model->GetShort(SV_SLOPE_QUADRANT).GetSht();
        if (q >= 0 && q <= 3) {
            // A user-defined slope has no second point, so one is constructed on the line at the
            // measured height, or 2.0 above or below the hinge when there is no height. Hinge at
            // offset 5, height 100, ratio 1.5, measured height 102: t = 2, and quadrant 0 gives
            // offset 8, quadrant 1 offset 2. In quadrant 2 with height 98, t = -2 and the offset
            // is again 8.
            const double t = pH.IsValid() ? pH.GetDbl() - m_hingeHeight.GetDbl() : (q <= 1 ? 2.0 : -2.0);
            m_secondHeight = m_hingeHeight + t;
            m_secondOffset = (q == 0 || q == 3) ? m_hingeOffset + t * ratio : m_hingeOffset - t * ratio;
        }
        m_secondOffsetCopy = m_secondOffset;
        m_secondHeightCopy = m_secondHeight;
        model->SetGrade(SV_SLOPE_RATIO, model->GetGrade(SV_SLOPE_MAN_RATIO));
        model->SetDouble(SV_SL_CUT_OFFSET, m_hingeOffset);
        model->SetDouble(SV_SL_DESIGN_HEIGHT, m_hingeHeight - centreHeight);
    }

    // Has to follow the shift, because both checks compare with the shifted hinge. The offset is
    // tested only when the height has passed, so one code is returned.
    code = CheckHingeHeightSide();
    if (code == SR_OK) {
        code = CheckHingeOffsetSide();
    }
    if (code != SR_OK) {
        // The computed values go; the slope the user defined stays.
        for (long table : {1, 10, 11, 9, 8, 4}) {
            model->InitSetoutData(table);
        }
        userSlope.Restore(*model);
        return code;
    }

    const long sign = project->GetGradeSignConvention();
    // Turns a value into the sign the project displays, depending on the side of the centreline.
    // It is for values to be shown; the calculation below needs the raw signs.
    const auto display = [&](const DoubleC& value, bool grade) { return AlignSign(value, pO, sign, grade); };
    LineOffsetDataC line;
    line.Set(m_hingeOffset, m_hingeHeight, m_secondOffset, m_secondHeight, pO, pH);
    model->SetDouble(SV_SQUARE_OFFSET, line.GetSquareOffset());
    // Stored with its raw sign for now, since the rail method below calculates with it. The
    // displayed sign is applied near the end, and moving that step up would change the rail
    // offset.
    model->SetGrade(SV_SLOPE_RATIO, GradeC(line.GetRatioAngle()));
    if (fromDesign) {
        // Keeps the user's ratio in step with the design, as was done for the hinge above.
        model->SetGrade(SV_SLOPE_MAN_RATIO, GradeC(line.GetRatioAngle()));
    }
    model->SetDouble(SV_SLOPE_LINE_DEG, display(line.GetAngleDeg(), false));
    model->SetDouble(SV_SLOPE_LINE_GON, display(line.GetAngleGon(), false));
    model->SetDouble(SV_SLOPE_LINE_PCT, display(line.GetPercent(), false));
    DoubleC slopeDistance = line.GetSlopeDist().dfabs();
    // The flag means that the point lies on the wrong side of the hinge but was accepted: a
    // distance of 3.2 is then given as -3.2.
    if (m_offsetWarned) {
        slopeDistance.ChangeSign();
    }
    model->SetDouble(SV_SLOPE_DIST_HINGE, slopeDistance);

    // A chainage defined by the user fixes where the design point is placed; without one the point
    // is placed at the current chainage.
    ChainageC chainage = model->GetChainage(SV_DEF_CHAINAGE);
    if (!chainage.IsValid()) {
        chainage = model->GetChainage(SV_CUR_CHAINAGE);
    }
    DoubleC rail(0.0, true);
    DoubleC designOffset;
    const DoubleC stakeOffset = model->GetDouble(SV_STAKE_OFFSET);
    const DoubleC stakeHeight = model->GetDouble(SV_STAKE_HDIFF);
    const bool pegPlaced = model->GetShort(SV_REFPEG_PLACED).GetSht() != 0;
    // Both differences lead from the measured point to the slope, so adding them to the measured
    // values gives the design. At height 101.0 over a slope at 100.4 the vertical one is -0.6.
    const DoubleC vertical = line.GetVertDiff();
    const DoubleC horizontal = line.GetHorzDiff();
    const auto setCutFill = [model](const DoubleC& value) {
        model->SetDouble(SV_CUT_FILL, value);
        model->SetDouble(SV_DELTA_HEIGHT, value);
    };
    // The target of methods 1 and 3 as long as no reference peg has been placed.
    const auto catchPoint = [&] {
        designOffset = pO + horizontal;
        model->SetDouble(SV_DESIGN_H, pH + vertical);
        model->SetDouble(SV_DELTA_OFFSET, horizontal);
        setCutFill(vertical);
        model->SetDouble(SV_SLOPE_CATCH_OFFSET, pO + horizontal);
    };
    bool placeDesign = true;
    switch (slopeMethod) {
    // Both points move by the same stake offset and height, which keeps the ratio and sets a
    // parallel slope as the target. The slope differences written at the end still refer to the
    // line that was not moved.
    case 0: {
        model->InitValue(SV_SLOPE_TRAVELLER);
        LineOffsetDataC shifted;
        shifted.Set(m_hingeOffset + stakeOffset, m_hingeHeight + stakeHeight, m_secondOffset + stakeOffset,
                    m_secondHeight + stakeHeight, pO, pH);
        model->SetDouble(SV_DESIGN_H, pH + shifted.GetVertDiff());
        model->SetDouble(SV_DELTA_OFFSET, shifted.GetHorzDiff());
        setCutFill(shifted.GetVertDiff());
        designOffset = pO + shifted.GetHorzDiff();
        break;
    }
    case 1:
        model->InitValue(SV_SLOPE_TRAVELLER);
        // Once the peg is placed it is the target itself, so the differences no longer follow the
        // slope.
        if (pegPlaced) {
            designOffset = model->GetDouble(SV_REFPEG_OFFSET);
            model->SetDouble(SV_DESIGN_H, model->GetDouble(SV_REFPEG_HEIGHT));
            model->SetDouble(SV_DELTA_OFFSET, designOffset - pO);
            setCutFill(model->GetDouble(SV_REFPEG_HEIGHT) - pH);
        } else {
            catchPoint();
        }
        break;
    case 2: {
        // Here cut and fill are told apart by the line, not by the quadrant: a second point higher
        // than the hinge means cut.
        const bool cut = m_hingeHeight.GetDbl() < m_secondHeight.GetDbl();
        rail = DoubleC(cut ? wizard->GetRailOverBatterCut() : wizard->GetRailOverBatterFill(), true);
        const double ground = cut ? wizard->GetRailOverGroundCut() : wizard->GetRailOverGroundFill();
        model->SetDouble(SV_SLOPE_TRAVELLER, rail);
        const DoubleC r2 = model->GetGrade(SV_SLOPE_RATIO).GetSlopeHV();
        // The offset at which the slope reaches the measured height plus ground minus rail. Hinge
        // at 5 and 100, ratio 1.5, measured height 102, ground 0.5, rail 1.0: 5 + 1.5 * (2 - 0.5)
        // = 7.25.
        const DoubleC offset = m_hingeOffset + r2 * ((pH - m_hingeHeight) + (ground - rail.GetDbl()));
        // Replaces the hinge offset written earlier, so the reference offset computed at the end
        // is measured from the rail position.
        model->SetDouble(SV_SL_CUT_OFFSET, offset);
        model->SetDouble(SV_DELTA_OFFSET, offset - pO);
        setCutFill(vertical + rail);
        model->SetDouble(SV_DESIGN_H, pH + vertical + (ground - rail.GetDbl()));
        designOffset = offset;
        break;
    }
    case 3:
        if (pegPlaced) {
            model->SetDouble(SV_SLOPE_TRAVELLER, DoubleC(wizard->GetTravellerHeight(), true));
            designOffset = model->GetDouble(SV_REFPEG_OFFSET);
            model->SetDouble(SV_DESIGN_H, model->GetDouble(SV_REFPEG_HEIGHT));
            model->SetDouble(SV_DELTA_OFFSET, designOffset - pO);
            setCutFill(vertical + model->GetDouble(SV_SLOPE_TRAVELLER));
            // Chosen so that the rail difference at the end comes out as the traveller height:
            // vertical -0.6 and traveller 1.5 give a cut/fill of 0.9, a rail of -0.9 and a
            // difference of 0.6 + 0.9 = 1.5.
            rail = -model->GetDouble(SV_CUT_FILL);
        } else {
            catchPoint();
            // Without a peg the rail difference at the end becomes zero.
            rail = -vertical;
        }
        break;
    default:
        // An unknown method has no design offset, so the coordinates and the state of the bull's
        // eye stay untouched.
        placeDesign = false;
        break;
    }
    if (placeDesign) {
        Pt3DC point;
        // The design offset is set off from the centreline at the chosen chainage. If it is
        // invalid or the point cannot be computed, the coordinates are emptied and the bull's eye
        // is marked invalid, so no earlier target remains.
        const bool placed = designOffset.IsValid() &&
                            layer->GetCenterline()->ComputePointAlongCurve(chainage, designOffset, point,
                                                                           GMP::CurveC::eExtNone, false, nullptr) == SR_OK;
        model->SetDouble(SV_DESIGN_E, placed ? point.GetE() : DoubleC());
        model->SetDouble(SV_DESIGN_N, placed ? point.GetN() : DoubleC());
        (void)road->SetBullsEyeValid(placed);
    }
    // Needs the design coordinates just written, as it derives distance and direction to them.
    model->CalcGuidanceValues();
    model->SetDouble(SV_SLOPE_HINGE_OFFSET, pO - m_hingeOffset);
    model->SetDouble(SV_SLOPE_HINGE_HDIFF, pH - m_hingeHeight);
    model->SetDouble(SV_SLOPE_2ND_OFFSET, pO - m_secondOffset);
    model->SetDouble(SV_SLOPE_2ND_HDIFF, pH - m_secondHeight);
    model->SetGrade(SV_XS_RATIO, GradeC(display(line.GetRatioAngle(), true)));
    model->SetDouble(SV_XS_WIDTH, (m_hingeOffset - m_secondOffset).dfabs());
    // From here the view is reversed: positive means that the measured point lies beyond or above
    // the slope, hence the negated differences.
    model->SetDouble(SV_SLOPE_OFFSET, -horizontal);
    model->SetDouble(SV_SLOPE_HDIFF, -vertical);
    model->SetDouble(SV_SLOPE_RAIL_HDIFF, -vertical - rail);
    model->SetDouble(SV_XS_REF_OFFSET, pO - model->GetDouble(SV_SL_CUT_OFFSET));
    model->SetDouble(SV_XS_REF_HDIFF, model->GetDouble(SV_CTL_HDIFF) - model->GetDouble(SV_SL_DESIGN_HEIGHT));
    model->SetGrade(SV_SLOPE_RATIO, GradeC(display(model->GetGrade(SV_SLOPE_RATIO), true)));
    LineOffsetDataC toPosition;
    const DoubleC zero(0.0, true);
    // The line from the hinge to the measured point, used for its ratio alone; the two zeros fill
    // the place of a position that does not matter here.
    toPosition.Set(m_hingeOffset, m_hingeHeight, pO, pH, zero, zero);
    model->SetGrade(SV_SLOPE_CUR_RATIO, GradeC(display(toPosition.GetRatioAngle(), true)));
    if (out != nullptr) {
        *out = model->GetDouble(SV_DESIGN_H);
    }
    return SR_OK;
}

// Writes what stays the same from position to position, the names and the task, and notifies once.
// Stringline names are written for design types only.
bool SlopeSetoutMethodC::SetFixedModelData()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = GetSetoutModel();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    if (model == nullptr || GetRegisteredModel<RoadModelC>(MODEL_ROAD) == nullptr || wizard == nullptr) {
        return false;
    }
    if (isDesignType(GetSetoutType())) {
        const StringlineC* hinge = wizard->GetSetoutStringline(nullptr);
        const StringlineC* second = wizard->GetSecondStringline();
        model->SetStr(SV_SLOPE_HINGE_NAME, StrC(hinge != nullptr ? hinge->GetStringlineName() : StringC(), true));
        model->SetStr(SV_SLOPE_2ND_NAME, StrC(second != nullptr ? second->GetStringlineName() : StringC(), true));
    }
    model->SetStr(SV_SLOPE_TASK, StrC(wizard->GetTaskName(), true));
    if (configs->IsCheckSetoutActive()) {
        // A check has no chainage to aim for; with this one empty, CalculateLevel takes the
        // chainage of the measured point.
        model->InitValue(SV_DEF_CHAINAGE);
    }
    model->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
    return true;
}

// Uses the point at offset zero merely to learn whether the chainage can be computed on the
// centreline, and returns that code. The design coordinates belonged to the earlier chainage and
// are emptied whatever the code is; the next successful calculation fills them again.
long SlopeSetoutMethodC::SetDefCoordsToDefChainage()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    LayerC* layer = configs->GetActiveLayer();
    if (model == nullptr || layer == nullptr || layer->GetCenterline() == nullptr) {
        return SR_OBJECT_MISSING;
    }
    ChainageC defined = model->GetChainage(SV_DEF_CHAINAGE);
    Pt3DC point;
    const long code = layer->GetCenterline()->ComputePointAlongCurve(defined, DoubleC(0.0, true), point,
                                                                     GMP::CurveC::eExtNone, false, nullptr);
    model->SetChainage(SV_DEF_CHAINAGE, defined);
    for (long id : {SV_DESIGN_E, SV_DESIGN_N, SV_DESIGN_H}) {
        model->InitValue(id);
        // The value id serves as the event number, so an observer can tell which value has
        // changed.
        model->GetSubject()->Notify(static_cast<unsigned short>(id), 0);
    }
    return code;
}

void SlopeSetoutMethodC::OnRoadModelChanged(unsigned short event, unsigned long)
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (event == EV_CONVERSION_FAILED) {
        if (model != nullptr) {
            model->InitSetoutData(0);
            model->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
        }
        return;
    }
    RoadModelC* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    if (event != EV_NEW_POSITION || road == nullptr || model == nullptr || !model->GetPt3D(SV_MEAS_POS).IsValid()) {
        return;
    }
    const unsigned short page = road->GetActiveMeasuringPage();
    // Detached while the calculation and the drawing run, so that a position event raised
    // meanwhile does not enter this handler again. Each way out below this line has to attach the
    // observer again, or no further position arrives.
    road->DetachPositionObserver();
    if (CalculateLevel(nullptr) != SR_OK) {
        InvalidateLine();
    }
    if (page == PAGE_CROSS_SECTION) {
        PlotCalculations();
    } else if (page == PAGE_BULLSEYE && UsesGuidanceMode2Or3() && road->GetBullsEye() != nullptr) {
        road->GetBullsEye()->Redraw(*model);
    }
    // Comes after the plot, which needs the second point. For a user-defined slope that point was
    // only constructed, so differences to it would tell the user nothing and are emptied.
    if (model->GetShort(SV_SLOPE_MANUAL).GetSht() != 0) {
        InvalidateSecondPoint();
        model->InitValue(SV_SLOPE_2ND_OFFSET);
        model->InitValue(SV_SLOPE_2ND_HDIFF);
    }
    road->AttachPositionObserver();
    model->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
}

void SlopeSetoutMethodC::AddPlotLines()
{
    RoadModelC* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
    if (road == nullptr || model == nullptr || wizard == nullptr || wizard->GetSelectedLayer() == nullptr) {
        return;
    }
    CrossSectionC* section = road->GetCrossSection();
    const DoubleC pO = model->GetDouble(SV_CTL_OFFSET);
    const DoubleC pH = model->GetDouble(SV_MEAS_H);
    if (IsValidValue(&m_hingeOffset, &m_hingeHeight, &m_secondOffset, &m_secondHeight)) {
        section->AddLine(DoubleC(), DoubleC(), DoubleC(), DoubleC(), CrossSectionPointC::LW_NONE);
        section->AddLine(m_hingeOffset, m_hingeHeight, m_secondOffset, m_secondHeight, CrossSectionPointC::LW_THICK);
        const long q = model->GetShort(SV_SLOPE_QUADRANT).GetSht();
        // When the point lies outside the second point, the slope is prolonged to it with a thin
        // line. Its end is the slope's height at the measured offset: 101.0 with a height
        // difference of 0.6 gives 100.4.
        const bool beyond = (q == 0 || q == 2) ? pO.GetDbl() > m_secondOffset.GetDbl() : pO.GetDbl() < m_secondOffset.GetDbl();
        if (beyond) {
            section->AddLine(DoubleC(), DoubleC(), DoubleC(), DoubleC(), CrossSectionPointC::LW_NONE);
            section->AddLine(m_secondOffset, m_secondHeight, pO, pH - model->GetDouble(SV_SLOPE_HDIFF),
                             CrossSectionPointC::LW_THIN_SECOND);
        }
    }
    section->SetPI(DoubleC(pO.GetDbl(), true), DoubleC(pH.GetDbl(), true));
}

// Makes the line from the current hinge through the measured point the user's slope. It relies on
// the hinge of the last successful calculation. It neither sets SV_SLOPE_MANUAL nor recalculates
// or notifies; that is left to the caller.
void SlopeSetoutMethodC::TakeCurrentSlope()
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (model == nullptr || GetRegisteredModel<RoadModelC>(MODEL_ROAD) == nullptr) {
        return;
    }
    const DoubleC pO = model->GetDouble(SV_CTL_OFFSET);
    const DoubleC centreHeight = model->GetDouble(SV_CTL_HEIGHT);
    const DoubleC height = centreHeight + model->GetDouble(SV_CTL_HDIFF);
    model->SetShort(SV_SLOPE_QUADRANT,
                    ShortC(static_cast<short>(GetQuadrant(m_hingeOffset, m_hingeHeight, pO, model->GetDouble(SV_MEAS_H))), true));
    LineOffsetDataC line;
    const DoubleC zero(0.0, true);
    line.Set(m_hingeOffset, m_hingeHeight, pO, height, zero, zero);
    model->SetGrade(SV_SLOPE_MAN_RATIO, GradeC(line.GetRatioAngle()));
    // The height is stored both absolute and relative to the centreline, so that hinge modes 0 and
    // 1 each find their value: 99.5 under a centreline at 100.0 is also kept as -0.5.
    model->SetDouble(SV_SLOPE_DEF_HINGE_OFF, m_hingeOffset);
    model->SetDouble(SV_SLOPE_DEF_HINGE_HGT, m_hingeHeight);
    model->SetDouble(SV_SLOPE_DEF_HINGE_REL, m_hingeHeight - centreHeight);
}

// Unlike the Init of the slope method, this one leaves the line and the warning flags as they are.
void ManualSlopeSetoutMethodC::Init()
{
    if (GetSetoutModel() == nullptr) {
        (void)SetModel(new SlopeModelC());
    }
}

void ManualSlopeSetoutMethodC::OnRoadModelChanged(unsigned short event, unsigned long)
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (event == EV_CONVERSION_FAILED) {
        if (model != nullptr) {
            model->InitSetoutData(0);
            model->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
        }
        return;
    }
    RoadModelC* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    if (event != EV_NEW_POSITION || road == nullptr || model == nullptr || !model->GetPt3D(SV_MEAS_POS).IsValid()) {
        return;
    }
    const unsigned short page = road->GetActiveMeasuringPage();
    road->DetachPositionObserver();
    // CalculateLevel projects the point again by itself; this earlier projection ends the handling
    // before any plot or redraw. The observer has to be attached again on this way out too.
    if (!HandleProjToCtlResult(ProjectPointToCentreline())) {
        road->AttachPositionObserver();
        return;
    }
    if (CalculateLevel(nullptr) != SR_OK) {
        InvalidateLine();
        // Without a calculated slope there is no target, so the coordinates of the previous one
        // must not remain.
        model->InitValue(SV_DESIGN_E);
        model->InitValue(SV_DESIGN_N);
    }
    if (page == PAGE_CROSS_SECTION) {
        PlotCalculations();
    }
    // Done for every position and not just with SV_SLOPE_MANUAL set. It follows the plot and
    // precedes the redraw of the bull's eye.
    InvalidateSecondPoint();
    model->InitValue(SV_SLOPE_2ND_OFFSET);
    model->InitValue(SV_SLOPE_2ND_HDIFF);
    if (page == PAGE_BULLSEYE && UsesGuidanceMode2Or3() && road->GetBullsEye() != nullptr) {
        road->GetBullsEye()->Redraw(*model);
    }
    road->AttachPositionObserver();
    model->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
}

void ManualSlopeSetoutMethodC::AddPlotLines()
{
    RoadModelC* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (road == nullptr || model == nullptr) {
        return;
    }
    CrossSectionC* section = road->GetCrossSection();
    section->AddLine(DoubleC(), DoubleC(), DoubleC(), DoubleC(), CrossSectionPointC::LW_NONE);
    // Draws to the copy of the second point, because the handler empties the point itself after
    // each position and a later plot would otherwise have no end for the line.
    section->AddLine(m_hingeOffset, m_hingeHeight, m_secondOffsetCopy, m_secondHeightCopy, CrossSectionPointC::LW_THICK);
    section->SetPI(DoubleC(model->GetDouble(SV_CTL_OFFSET).GetDbl(), true),
                   DoubleC(model->GetDouble(SV_MEAS_H).GetDbl(), true));
}

} // namespace WYM
