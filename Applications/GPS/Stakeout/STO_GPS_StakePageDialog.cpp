/*
 * Runs the stake-out page: a bull's-eye drawing with lines for the design point, the antenna, the
 * differences and the accuracy. BuildDialog throws the lines away and makes them anew from the
 * settings; RefreshControls then carries the model's results into lines and drawing.
 * OnStakeoutModelChanged picks between a rebuild and a small update of the drawing. For a line
 * orientation CalcOriLine puts the line's offset and angle into the model, where
 * SetBullsEyeOriLine and RefreshControls read them. The half-turn choice and the test walk are
 * shared by all pages of the process.
 */
#include "STO_GPS_StakePageDialog.h"

#include "STO_CrsKinds.h"
#include "STO_GPS_StakeoutController.h"

#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "GMP_Numeric.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_JobHelper.h"
#include "mathkit/MAT_Survey.h"

#include <cmath>
#include <numbers>

namespace STO::GPS {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
constexpr long POSITION_CLASS_50 = 50;
constexpr long POSITION_CLASS_40 = 40;

// Turned by half a turn: one choice for the whole process.
bool g_graphicsReverse = false;

// The test mode's walk, one for the whole process.
struct TestWalkT {
    double distanceY = 0.0;
    double distanceX = 0.0;
    double rotation = -0.39;
    bool growing = true;
};
TestWalkT g_testWalk;
constexpr double TEST_WALK_END = 700.0;
constexpr double TEST_TURN = 0.04;
constexpr double TEST_ARROW_OFFSET = 1.2;
constexpr const char16_t* TEST_POINT_ID = u"TestID";

void focusUnable(GUI::ComboLineCtrlC& line)
{
    (void)line.SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a state every line takes
    if (GUI::EditCtrlC* input = line.GetInputCtrl()) {
        (void)input->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    }
}

GUI::ExtendedComboLineCtrlC* differenceLine(GUI::ComboLineCtrlC::InputControlT kind, unsigned short token,
                                            unsigned short appId)
{
    auto* line = new GUI::ExtendedComboLineCtrlC(kind);
    line->SetTextTok(token, appId);
    focusUnable(*line);
    return line;
}

} // namespace

StakePageDialogC::StakePageDialogC(unsigned long textApplicationId, StakeoutControllerC* controller,
                                   StakeoutModelC* model)
    : STO::StakePageDialogC(textApplicationId, controller, model),
      m_antennaHeightObserver(&StakePageDialogC::OnAntennaHeightChanged, this)
{
}

StakePageDialogC::~StakePageDialogC()
{
    // The antenna line goes with the dialog after this body, so the observer lets go of it first.
    m_antennaHeightObserver.Detach();
    // The accuracy line not shown is the page's; the dialog deletes the other.
    GUI::ComboLineCtrlC* spare = m_data.pdopActive ? m_data.qltyCtrl : m_data.pdopCtrl;
    if (spare != nullptr && spare->GetDialog() == nullptr) {
        delete spare;
    }
}

StakeoutControllerC* StakePageDialogC::GetStakeController() const
{
    return dynamic_cast<StakeoutControllerC*>(STO::StakePageDialogC::GetStakeController());
}

// In the travel orientation the drawing is never turned, yet the choice itself is kept and applies
// again under another orientation.
bool StakePageDialogC::IsGraphicsReverse() const
{
    const StakeoutModelC* model = GetGpsModel();
    const ConfigModelC* config = model != nullptr ? model->GetConfigModel() : nullptr;
    if (config != nullptr && config->GetOrientation() == ORI_TRAVEL) {
        return false;
    }
    return g_graphicsReverse;
}

GBL::BullsEyeDrawCtrlC::OrientationT StakePageDialogC::GetBullsEyeOri() const
{
    const StakeoutModelC* model = GetGpsModel();
    const ConfigModelC* config = model != nullptr ? model->GetConfigModel() : nullptr;
    switch (config != nullptr ? config->GetOrientation() : ORI_NORTH) {
    case ORI_SUN:
        return GBL::BullsEyeDrawCtrlC::OT_Sun;
    case ORI_LAST_POINT:
    case ORI_KNOWN_POINT_STAKE:
    case ORI_KNOWN_POINT_STORE:
        return GBL::BullsEyeDrawCtrlC::OT_OriPoint;
    case ORI_LINE_STAKE:
    case ORI_LINE_STORE:
        return GBL::BullsEyeDrawCtrlC::OT_OriLine;
    case ORI_TRAVEL:
        return GBL::BullsEyeDrawCtrlC::OT_Arrow;
    default:
        return GBL::BullsEyeDrawCtrlC::OT_North;
    }
}

// Expects a model with settings: it checks neither, and its callers have done so. Orientations
// without a point give an empty id.
StringC StakePageDialogC::OriPointId(OrientationT orientation) const
{
    const StakeoutModelC* model = GetGpsModel();
    const ConfigModelC* config = model->GetConfigModel();
    switch (orientation) {
    case ORI_LAST_POINT:
        return model->GetLastRecPtId();
    case ORI_KNOWN_POINT_STAKE:
        return config->GetOrientPointStake();
    case ORI_KNOWN_POINT_STORE:
        return config->GetOrientPointStore();
    default:
        return StringC();
    }
}

GUI::ComboLineCtrlC* StakePageDialogC::FactoryLine(long id) const
{
    StakeoutModelC* model = GetGpsModel();
    GUI::ModelC* survey = model != nullptr ? static_cast<GBL::SurveyModelC*>(model) : nullptr;
    // A line that refuses the model is deleted by the container: null then.
    return ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(id, survey, 0);
}

// Works mostly from the bottom of the page up and clears each pointer, since BuildDialog makes
// only the lines its mode needs and RefreshControls takes a non-null pointer for a line that
// exists. It also covers lines that were made but not added, such as the accuracy line not on
// show.
void StakePageDialogC::DestroyLines()
{
    GUI::BaseCtrlC* line = nullptr;
    const auto destroy = [this, &line](GUI::BaseCtrlC* current) {
        line = current;
        DestroyLine(line);
    };
    destroy(m_data.pdopCtrl);
    m_data.pdopCtrl = nullptr;
    destroy(m_data.qltyCtrl);
    m_data.qltyCtrl = nullptr;
    destroy(GetHtCtrl());
    SetHtCtrl(nullptr);
    destroy(GetEmptyLine2());
    SetEmptyLine2(nullptr);
    destroy(GetDeltaHtCtrl());
    SetDeltaHtCtrl(nullptr);
    destroy(GetDeltaCrossCtrl());
    SetDeltaCrossCtrl(nullptr);
    destroy(GetDeltaLengthCtrl());
    SetDeltaLengthCtrl(nullptr);
    destroy(GetDeltaDistCtrl());
    SetDeltaDistCtrl(nullptr);
    destroy(GetDeltaHzCtrl());
    SetDeltaHzCtrl(nullptr);
    destroy(GetEmptyLine1());
    SetEmptyLine1(nullptr);
    destroy(m_data.haCtrl);
    m_data.haCtrl = nullptr;
    destroy(GetManPtIdCtrl());
    SetManPtIdCtrl(nullptr);
    destroy(GetPtIdCtrl());
    SetPtIdCtrl(nullptr);
    if (GUI::DrawCtrlC* drawing = RemoveMap()) {
        delete drawing; // the bull's-eye
    }
    m_data.bullsEye = nullptr;
}

// m_data.bullsEye is set only once the page has taken the drawing, so it is either null or a
// drawing the page holds. DestroyLines must have emptied the map area before.
void StakePageDialogC::MakeBullsEye(const ConfigModelC& config)
{
    auto* bullsEye = new GBL::BullsEyeDrawCtrlC;
    bullsEye->SetReverse(IsGraphicsReverse());
    bullsEye->SetOrientation(GetBullsEyeOri());
    bullsEye->SetOriPointId(OriPointId(config.GetOrientation()));
    if (!AddMap(bullsEye)) {
        delete bullsEye; // the map area was emptied above: not refused
        return;
    }
    m_data.bullsEye = bullsEye;
}

// Can run again on a built page, as it first removes what an earlier run made. Without settings it
// returns before touching the page.
void StakePageDialogC::BuildDialog()
{
    StakeoutModelC* model = GetGpsModel();
    const ConfigModelC* config = model != nullptr ? model->GetConfigModel() : nullptr;
    if (config == nullptr) {
        return;
    }
    const auto appId = GetTxtApplicationId();
    BeginDraw();
    // Must come before DestroyLines, which deletes the line being observed.
    m_antennaHeightObserver.Detach();
    DestroyLines();

    // With DTM_ONLY there is no drawing and there are no plane differences, and the point id comes
    // from the manual line.
    const bool dtmOnly = config->GetDtmUse() == DTM_ONLY;
    if (dtmOnly) {
        SetTitleTok(TOK_TITLE_DTM);
        SetHelpTok(TOK_HELP_DTM);
    } else {
        SetHelpTok(config->GetStakeMode() == MODE_POLAR ? TOK_HELP_POLAR : TOK_HELP_ORTHOGONAL);
    }
    SetHasMap(!dtmOnly);
    if (!dtmOnly) {
        MakeBullsEye(*config);
    }
    // The design point: the data job's points with coordinates, or the
    // point id of a stake-out without design points.
    const bool manualId = dtmOnly || HasManPtId();
    if (!dtmOnly) {
        ABL::DMSettingsC settings;
        settings.GetPointFilterSetting().SetNoNonePoints(true);
        ABL::JobHelperC* dataJob = GetDataJob();
        auto* list = new ABL::DataManagementPointCtrlC(dataJob != nullptr ? dataJob->GetDatabase() : nullptr, &settings);
        (void)list->SelectedPoint(model->GetStakePtId(), false); // an id not in the job leaves the first point
        list->SetColonPosition(0);
        list->SetAutoColon(false);
        SetPtIdCtrl(list);
    }
    if (GUI::ComboLineCtrlC* manual = FactoryLine(LINE_MANUAL_POINT_ID)) {
        manual->SetColonPosition(0);
        manual->SetAutoColon(false);
        SetManPtIdCtrl(manual);
    }
    // Both id lines may exist by now, but one goes into the page; the other stays reachable
    // through its getter and is removed by DestroyLines.
    GUI::ComboLineCtrlC* idLine = manualId ? GetManPtIdCtrl() : GetPtIdCtrl();
    if (idLine != nullptr) {
        (void)AddCtrl(idLine); // a new line: taken
    }
    if (GUI::ComboLineCtrlC* antenna = FactoryLine(LINE_ANTENNA_HEIGHT)) {
        antenna->SetTextTok(TOK_ANTENNA_HEIGHT, appId);
        m_data.haCtrl = antenna;
        (void)AddCtrl(antenna);
    }
    SetEmptyLine1(InsertEmptyLineHalf());
    if (!dtmOnly) {
        // RefreshControls tells the stake mode of the lines by these pointers: polar sets Hz and
        // distance, orthogonal sets length and cross, and the other pair stays null.
        if (config->GetStakeMode() == MODE_POLAR) {
            SetDeltaHzCtrl(differenceLine(GUI::ComboLineCtrlC::IC_HzAngle, TOK_DELTA_HZ, appId));
            SetDeltaDistCtrl(differenceLine(GUI::ComboLineCtrlC::IC_Distance, TOK_DELTA_DISTANCE, appId));
            (void)AddCtrl(GetDeltaHzCtrl());
            (void)AddCtrl(GetDeltaDistCtrl());
        } else {
            SetDeltaLengthCtrl(differenceLine(GUI::ComboLineCtrlC::IC_Distance, TOK_DELTA_LENGTH, appId));
            SetDeltaCrossCtrl(differenceLine(GUI::ComboLineCtrlC::IC_Distance, TOK_DELTA_CROSS, appId));
            (void)AddCtrl(GetDeltaLengthCtrl());
            (void)AddCtrl(GetDeltaCrossCtrl());
        }
    }
    auto* deltaHt = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_Distance);
    deltaHt->SetTextTok(STO::StakePageDialogC::TOK_DELTA_HEIGHT, appId);
    focusUnable(*deltaHt);
    SetDeltaHtCtrl(deltaHt);
    (void)AddCtrl(deltaHt);
    SetEmptyLine2(InsertEmptyLineHalf());
    // Without height editing the line comes from the factory and is made on the model; with it a
    // plain input line takes a design height from -HEIGHT_RANGE to HEIGHT_RANGE.
    if (config->GetEditHeight() == NO) {
        if (GUI::ComboLineCtrlC* height = FactoryLine(LINE_HEIGHT)) {
            height->SetTextTok(TOK_HEIGHT, appId);
            SetHtCtrl(height);
            (void)AddCtrl(height);
        }
    } else {
        auto* height = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_Distance);
        height->SetTextTok(TOK_DESIGN_HEIGHT, appId);
        height->GetValueInputCtrl()->SetRangeStd(-HEIGHT_RANGE, HEIGHT_RANGE);
        SetHtCtrl(height);
        (void)AddCtrl(height);
    }
    m_data.pdopCtrl = FactoryLine(LINE_PDOP);
    m_data.qltyCtrl = FactoryLine(LINE_QUALITY);
    if (m_data.qltyCtrl != nullptr) {
        m_data.qltyCtrl->SetTextTok(TOK_QUALITY, appId);
    }
    // m_data.pdopActive outlives a rebuild, so the kind of accuracy line shown before comes back;
    // SwapAccuracyLine adjusts it at the next refresh.
    GUI::ComboLineCtrlC* accuracy = m_data.pdopActive ? m_data.pdopCtrl : m_data.qltyCtrl;
    if (accuracy != nullptr) {
        (void)AddCtrl(accuracy);
    }
    EndDraw();
    if (m_data.haCtrl != nullptr) {
        m_antennaHeightObserver.Attach(m_data.haCtrl->GetSubject());
    }
    STO::StakePageDialogC::BuildDialog();
}

void StakePageDialogC::Redraw()
{
    if (m_data.bullsEye != nullptr) {
        m_data.bullsEye->BeginDraw();
        m_data.bullsEye->EndDraw(); // asks for the repaint
    }
}

void StakePageDialogC::SetBullsEyeOriLine()
{
    // Expects a drawing and a model, both checked by the callers. With the design point 2 to the
    // right of the line, the line lies 2 to the left of the centre, so 2 goes in as -2. If either
    // value is invalid the line is hidden.
    const StakeoutModelC* model = GetGpsModel();
    const ValueC offset = model->GetOriLineOffsetStake();
    const ValueC angle = model->GetOriLineAngle();
    // The model keeps the design point's offset from the line (right
    // positive); the bull's-eye, centred on the design point, takes the
    // line's offset from its centre.
    m_data.bullsEye->SetOriLine(-offset.GetValue(), angle.GetValue());
    m_data.bullsEye->ShowOriLine(offset.IsValid() && angle.IsValid());
}

// Shows the size of a value and puts its sign into the text. Unturned, -1.2 shows 1.2 under the
// negative word; with the graphics turned it shows 1.2 under the positive one. Zero counts as
// negative, or as positive when turned. An invalid value leaves the text as it was.
void StakePageDialogC::ShowSided(GUI::ComboLineCtrlC* line, const ValueC& value, unsigned short positive,
                                 unsigned short negative)
{
    if (line == nullptr) {
        return;
    }
    ShowValue(line, ValueC(value.IsValid(), std::fabs(value.GetValue())));
    if (!value.IsValid()) {
        return;
    }
    const bool reverse = IsGraphicsReverse();
    const bool ahead = (value.GetValue() > 0.0 && !reverse) || (value.GetValue() <= 0.0 && reverse);
    // With a map the text one token further on is taken, so each word needs its partner at token +
    // 1.
    const auto token = static_cast<unsigned short>((ahead ? positive : negative) + (HasMap() ? 1 : 0));
    if (line->GetTextCtrl()->GetTextStr() != StringC(GetTxtApplicationId(), token)) {
        line->SetTextTok(token, GetTxtApplicationId());
    }
}

// Swaps by the class of the present position. The flag follows the result of ReplaceCtrl: a
// refused swap leaves it as it was, so it keeps telling which line is in the page, and the
// destructor relies on that.
void StakePageDialogC::SwapAccuracyLine()
{
    if (m_data.pdopCtrl == nullptr || m_data.qltyCtrl == nullptr) {
        return;
    }
    const StakeoutModelC* model = GetGpsModel();
    const long positionClass = static_cast<long>(model->GetPosition().GetCoordinateClass());
    const bool pdopClass = positionClass == POSITION_CLASS_50 || positionClass == POSITION_CLASS_40;
    if (pdopClass && !m_data.pdopActive) {
        m_data.pdopActive = ReplaceCtrl(m_data.qltyCtrl, m_data.pdopCtrl);
    } else if (!pdopClass && m_data.pdopActive) {
        m_data.pdopActive = !ReplaceCtrl(m_data.pdopCtrl, m_data.qltyCtrl);
    }
}

void StakePageDialogC::RefreshControls()
{
    StakeoutModelC* model = GetGpsModel();
    const ConfigModelC* config = model != nullptr ? model->GetConfigModel() : nullptr;
    if (config == nullptr) {
        return;
    }
    const ValueC cross = model->GetDeltaCross();
    const ValueC length = model->GetDeltaLength();
    const ValueC oriAngle = model->GetOriAngle();
    // With test data the drawing belongs to OnTest, so the pointer is taken as null and the walk
    // is not overwritten; the lines are still refreshed.
    if (GBL::BullsEyeDrawCtrlC* bullsEye = UsesTestData() ? nullptr : m_data.bullsEye) {
        const auto place = [&] {
            if (!cross.IsValid() || !length.IsValid() || !oriAngle.IsValid()) {
                return false;
            }
            // The deltas say where to go, while the drawing has the design point at its centre:
            // with 2 forward and 1 right to go, the position lies at -1, -2.
            bullsEye->SetPointDistances(-cross.GetValue(), -length.GetValue());
            bullsEye->SetOrientationAngle(oriAngle.GetValue());
            return true;
        };
        bool valid = false;
        // A line orientation needs the line's offset and angle, travel needs the arrow angle, and
        // all need both deltas and the orientation angle. If one is missing, the drawing is marked
        // invalid.
        switch (config->GetOrientation()) {
        case ORI_LINE_STAKE:
        case ORI_LINE_STORE:
            if (model->GetOriLineOffsetStake().IsValid() && model->GetOriLineAngle().IsValid() && place()) {
                SetBullsEyeOriLine();
                valid = true;
            }
            break;
        case ORI_TRAVEL:
            if (model->GetArrowAngle().IsValid()) {
                bullsEye->SetArrowAngle(model->GetArrowAngle().GetValue());
                valid = place();
            }
            break;
        default:
            valid = place();
            break;
        }
        bullsEye->SetValid(valid);
        Redraw();
    }
    if (GetDeltaHzCtrl() != nullptr) {
        // The half turn must stay within one circle: 5.0 rad plus pi is 8.14, and less 2 pi that
        // gives 1.86.
        ValueC hz = model->GetDeltaHz();
        if (hz.IsValid() && IsGraphicsReverse()) {
            double turned = hz.GetValue() + std::numbers::pi;
            if (turned > TWO_PI) {
                turned -= TWO_PI;
            }
            hz = ValueC::Of(turned);
        }
        ShowValue(GetDeltaHzCtrl(), hz);
    }
    ShowSided(GetDeltaLengthCtrl(), length, TOK_FORWARD, TOK_BACK);
    ShowSided(GetDeltaCrossCtrl(), cross, TOK_RIGHT, TOK_LEFT);
    SwapAccuracyLine();
    STO::StakePageDialogC::RefreshControls();
}

// Moves the drawing one step per call, without the model. distanceY goes from 0 to 0.01, then to
// about 0.0207, a fifteenth more each time; once it reaches 700 it shrinks in the same way, from
// 700 to about 653.3, until it is 0 or less.
void StakePageDialogC::OnTest(unsigned short /*event*/, unsigned long /*param*/)
{
    TestWalkT& walk = g_testWalk;
    // The small constant carries the walk over its lower end: without it a walk at 0 would never
    // start, and a shrinking one would only creep towards 0.
    if (walk.growing) {
        walk.distanceY = walk.distanceY * 16.0 / 15.0 + 0.01;
    } else {
        walk.distanceY -= walk.distanceY / 15.0 + 0.01;
    }
    if (walk.distanceY <= 0.0) {
        walk.growing = true;
    }
    if (walk.distanceY >= TEST_WALK_END) {
        walk.growing = false;
    }
    walk.rotation += TEST_TURN;
    if (GBL::BullsEyeDrawCtrlC* bullsEye = m_data.bullsEye) {
        bullsEye->SetOriPointId(StringC(TEST_POINT_ID));
        bullsEye->SetPointDistances(walk.distanceX, walk.distanceY);
        bullsEye->SetOrientationAngle(-walk.rotation);
        bullsEye->SetArrowAngle(walk.rotation - TEST_ARROW_OFFSET);
        bullsEye->SetValid(true);
        Redraw();
    }
}

// Flips the choice for the whole process and tells this page's drawing at once. It passes
// IsGraphicsReverse(), not the flag, so that the travel orientation stays unturned.
void StakePageDialogC::ReverseGraphics()
{
    g_graphicsReverse = !g_graphicsReverse;
    if (m_data.bullsEye != nullptr) {
        m_data.bullsEye->SetReverse(IsGraphicsReverse());
        Redraw();
    }
}

// Puts the design point's offset from the orientation line and the line's direction into the
// model. Both are written at the end even when invalid, so results of an earlier line or design
// point do not remain.
void StakePageDialogC::CalcOriLine() const
{
    StakeoutModelC* model = GetGpsModel();
    StakeoutControllerC* controller = GetStakeController();
    if (model == nullptr) {
        return;
    }
    if (controller != nullptr) {
        (void)controller->RetrieveOriLine(); // no line: the results below stay invalid
        if (controller->InitGridConverterWithStakeOut()) {
            (void)controller->ConvertStakeOut2LocalGrid();
        }
    }
    ValueC offset;
    ValueC angle;
    const GMP::LineC& line = model->GetOriLine();
    if (!line.IsEmpty()) {
        SDI::PositionC design = model->GetStakePos();
        if (controller != nullptr) {
            (void)controller->GetGridConverter()->Convert(design); // checked by its kinds below
        }
        const SDI::CoordinateReferenceSystemC& crs = design.GetCRS();
        // The design point counts only with local grid coordinates; otherwise the offset stays
        // invalid, though the angle can still be found.
        if (crs.GetSystemKind() == SYSTEM_GRID && crs.GetDatumKind() == DATUM_LOCAL) {
            // A point without height gets NaN instead of a made-up number. The ordinates change
            // places on the way: the second goes in first.
            const double z = crs.GetHeightKind() == HEIGHT_NONE ? GMP::GetQuietNAN4Double() : design.GetCoords().GetOrd3();
            GMP::Point3DC point(design.GetCoords().GetOrd2(), design.GetCoords().GetOrd1(), z);
            (void)point.SetSpatialReference(line.GetSpatialReference()); // the line's frame, as the line has it
            GMP::Point3DC foot;
            double station = 0.0;
            double across = 0.0;
            double direction = 0.0;
            // Extended at both ends, the line gives an offset also for a design point beyond its
            // start or end. A result of 0 means success.
            if (line.ProjectPointToCurve(point, GMP::CurveC::eProjAlongCurve, foot, GMP::CurveC::eExtBoth, &station,
                                         &across, &direction) == 0) {
                offset = ValueC::Of(across);
            }
        }
        // Taken from the line itself and not from the projection, so it is there even if the
        // projection failed; NaN means no direction.
        const double direction = line.GetDirection();
        if (!std::isnan(direction)) {
            angle = ValueC::Of(MAT::SwitchMathSurveyAngle(direction));
        }
    }
    model->SetOriLineOffsetStake(offset);
    model->SetOriLineAngle(angle);
}

void StakePageDialogC::OnDialogActivated()
{
    STO::StakePageDialogC::OnDialogActivated();
    const StakeoutModelC* model = GetGpsModel();
    // The last recorded point may have changed while the page was not active, so its id is set
    // again.
    if (m_data.bullsEye != nullptr && model != nullptr && model->GetConfigModel() != nullptr &&
        model->GetConfigModel()->GetOrientation() == ORI_LAST_POINT) {
        m_data.bullsEye->SetOriPointId(model->GetLastRecPtId());
    }
}

void StakePageDialogC::OnPointIdChanged(unsigned short event, unsigned long param)
{
    STO::StakePageDialogC::OnPointIdChanged(event, param);
    const StakeoutModelC* model = GetGpsModel();
    if (event != EV_POINT_CHOSEN || m_data.bullsEye == nullptr || model == nullptr || model->GetConfigModel() == nullptr) {
        return;
    }
    const OrientationT orientation = model->GetConfigModel()->GetOrientation();
    if (orientation == ORI_LINE_STAKE || orientation == ORI_LINE_STORE) {
        // The offset belongs to the design point, so a newly chosen one needs it calculated again;
        // the base class has dealt with the choice by then.
        CalcOriLine();
        SetBullsEyeOriLine();
        Redraw();
    }
}

// Acts on an entered height only while the survey is stopped. CalcResults comes before
// RefreshControls, which just shows what the model holds.
void StakePageDialogC::OnAntennaHeightChanged(unsigned short event, unsigned long /*param*/)
{
    StakeoutControllerC* controller = GetStakeController();
    StakeoutModelC* model = GetGpsModel();
    if (event != GUI::ComboLineCtrlC::EV_ENTERED || controller == nullptr || model == nullptr ||
        controller->GetSurveyState() != GBL::SS_Stopped) {
        return;
    }
    model->SetPosition(model->GetPosition()); // the new antenna height applies to the held position
    controller->CalcResults();
    RefreshControls();
}

void StakePageDialogC::OnStakeoutModelChanged(unsigned short event, unsigned long param)
{
    StakeoutModelC* model = GetGpsModel();
    const ConfigModelC* config = model != nullptr ? model->GetConfigModel() : nullptr;
    if (config == nullptr) {
        return;
    }
    const OrientationT orientation = config->GetOrientation();
    const bool lineOrientation = orientation == ORI_LINE_STAKE || orientation == ORI_LINE_STORE;
    GBL::BullsEyeDrawCtrlC* bullsEye = m_data.bullsEye;
    switch (event) {
    case EV_STAKE_MODE:
    case EV_DTM_USE:
    case EV_EDIT_HEIGHT: {
        if (event != EV_EDIT_HEIGHT) {
            SetRestoreEditHt(true);
        }
        // Copied first, because the rebuild replaces the id lines; the id goes back into the model
        // once the new ones exist.
        const StringC pointId = model->GetPointId();
        BuildDialog();
        model->SetPointId(pointId, true);
        break;
    }
    case EV_ORIENT_POINT:
        if (bullsEye != nullptr && (orientation == ORI_KNOWN_POINT_STAKE || orientation == ORI_KNOWN_POINT_STORE)) {
            bullsEye->SetOriPointId(OriPointId(orientation));
            Redraw();
        }
        break;
    case EV_ORIENT_LINE:
        if (bullsEye != nullptr && lineOrientation) {
            // CalcOriLine must run first: both calls after it read its results from the model.
            CalcOriLine();
            bullsEye->SetOrientationAngle(model->GetOriLineAngle().GetValue());
            SetBullsEyeOriLine();
            Redraw();
        }
        break;
    case EV_ORIENTATION:
        if (bullsEye != nullptr) {
            bullsEye->SetOrientation(GetBullsEyeOri());
            // The range relies on the order of the enum: last point, stake-out point and
            // measurement point must stay neighbours.
            if (orientation >= ORI_LAST_POINT && orientation <= ORI_KNOWN_POINT_STORE) {
                bullsEye->SetOriPointId(OriPointId(orientation));
            } else if (lineOrientation) {
                CalcOriLine();
                bullsEye->SetOrientationAngle(model->GetOriLineAngle().GetValue());
                SetBullsEyeOriLine();
            }
            // Entering or leaving the travel orientation can change what IsGraphicsReverse()
            // gives, so the drawing is told again.
            bullsEye->SetReverse(IsGraphicsReverse());
            Redraw();
        }
        break;
    case EV_LAST_RECORDED_POINT:
        if (bullsEye != nullptr && orientation == ORI_LAST_POINT) {
            bullsEye->SetOriPointId(model->GetLastRecPtId());
            Redraw();
        }
        break;
    default:
        (void)param;
        break;
    }
}

} // namespace STO::GPS
