/*
 * Runs the measurement screen of the hidden-point computation: a dialog whose lines depend on the
 * chosen method, and a controller that gives its function keys a meaning per focused line. The
 * dialog copies values between its lines and the shared model with FillFromModel and StoreToModel,
 * and device readings go straight into the lines. The controller stores the lines before it opens
 * a page or computes, because pages and calculation work on the model, and refills the lines
 * afterwards. A change of method or settings rebuilds the lines, so pointers to them hold only
 * until the next rebuild. F1 stores, computes and closes the screen if the computation succeeds.
 */
#include "GBL_HPntMeasurement.h"

#include "GBL_Assert.h"
#include "GBL_ConfigHiddenPt.h"
#include "GBL_Firmware.h"
#include "GBL_HPntCalculation.h"
#include "GBL_HPntChooseAzimuth.h"
#include "GBL_HPntDeviceTarget.h"
#include "GBL_HPntExtAngleOffset.h"
#include "GBL_HPntPointSurvey.h"
#include "GBL_HPntPlane.h"
#include "GBL_HPntSlopeDistance.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Owi/Qdv/QDV_Data.h"
#include "Qcf/Qcf_Dev/QCF_ITF_HiddenPointProxy.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/ABL_ValueLine.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_MessageDialog.h"

#include <cmath>
#include <numbers>

namespace GBL {

namespace {

using DlgT = HPntMeasurementDlgC;

// Upper limit of the bearing lines, in radians.
constexpr double H_PNT_MEASUREMENT_TWO_PI = 2.0 * std::numbers::pi;
constexpr unsigned short H_PNT_MEASUREMENT_TOK_METHOD = 7461;
constexpr unsigned short H_PNT_MEASUREMENT_TOK_POINT = 6476;
constexpr unsigned short TOK_POINT_A = 5211;
constexpr unsigned short TOK_POINT_B = 5210;
constexpr unsigned short H_PNT_MEASUREMENT_TOK_HEIGHT_DIFF = 5181;
constexpr unsigned short TOK_CHAINAGE = 5208;
constexpr unsigned short H_PNT_MEASUREMENT_TOK_OFFSET = 7831;
constexpr unsigned short TOK_LINE_SIDE = 5209;
constexpr unsigned short TOK_CHAINAGE_ORIGIN = 5207;
constexpr unsigned short TOK_BEARING = 5543;
constexpr unsigned short TOK_DISTANCE = 5200;
// Each item pairs a label token with the method value that SelectedChoice gives back; StoreToModel
// casts that value to HiddenPtMethodT, so the second members must stay valid methods.
constexpr ABL::ChoiceItemsT H_PNT_MEASUREMENT_METHODS = {{5205, HPM_BearingDistance},
                                       {5204, HPM_DoubleBearing},
                                       {5203, HPM_DoubleDistance},
                                       {5202, HPM_ChainageOffset},
                                       {5201, HPM_BackwardBearingDistance}};
// The stored value is 0 or 1; TakeChainageOffset sets 1 when the computed offset is negative.
constexpr ABL::ChoiceItemsT LINE_SIDES = {{5172, 0}, {5173, 1}};
// With 1 the chainage counts from the far end of the line, so TakeChainageOffset stores length
// minus chainage.
constexpr ABL::ChoiceItemsT CHAINAGE_ORIGINS = {{5171, 0}, {5170, 1}};
// Only the starting limit of the height difference lines; WidenRange can move either end outwards
// for one set.
constexpr double HEIGHT_DIFF_LIMIT = 100.0;
// Device kinds whose F2 label is not recomputed (2) and that never offer
// the angle-offset page (1, 2).
constexpr long DEVICE_KIND_1 = 1;
constexpr long DEVICE_KIND_2 = 2;
// The chainage may be negative, down to -1000, but the offset line starts at 0 because the side of
// the line is a choice of its own.
constexpr double CHAINAGE_LIMIT = 1000.0;
constexpr double DISTANCE_LIMIT = 1000.0;
// The receiver's position kind of the last position.
constexpr unsigned char H_PNT_MEASUREMENT_POSITION_KIND_LAST = 0;
// The north the bearings refer to: magnetic north adds the declination.
constexpr long NORTH_MAGNETIC = 1;
// The half-height separator between the point sets.
constexpr long H_PNT_MEASUREMENT_HALF_LINE = 0;

// The lines of each method in screen order after the method line.
const std::vector<long>& linesOf(HiddenPtMethodT method)
{
    // The lists are built once and handed out by reference, so a caller may iterate over them
    // without a copy.
    static const std::vector<long> bearingDistance = {DlgT::LINE_POINT_A, DlgT::LINE_BEARING_A,
                                                      DlgT::LINE_DISTANCE_A, DlgT::LINE_HEIGHT_DIFF_A};
    static const std::vector<long> doubleBearing = {DlgT::LINE_POINT_A,   DlgT::LINE_BEARING_A,
                                                    DlgT::LINE_HEIGHT_DIFF_A, H_PNT_MEASUREMENT_HALF_LINE,
                                                    DlgT::LINE_POINT_B,   DlgT::LINE_BEARING_B,
                                                    DlgT::LINE_HEIGHT_DIFF_B};
    static const std::vector<long> doubleDistance = {
        DlgT::LINE_POINT_A, DlgT::LINE_DISTANCE_A, DlgT::LINE_HEIGHT_DIFF_A, H_PNT_MEASUREMENT_HALF_LINE,
        DlgT::LINE_POINT_B, DlgT::LINE_DISTANCE_B, DlgT::LINE_HEIGHT_DIFF_B, H_PNT_MEASUREMENT_HALF_LINE,
        DlgT::LINE_LINE_SIDE};
    static const std::vector<long> chainageOffset = {DlgT::LINE_POINT_A,        DlgT::LINE_HEIGHT_DIFF_A,
                                                     DlgT::LINE_POINT_B,        DlgT::LINE_HEIGHT_DIFF_B,
                                                     DlgT::LINE_CHAINAGE,       DlgT::LINE_OFFSET,
                                                     DlgT::LINE_LINE_SIDE,      DlgT::LINE_CHAINAGE_ORIGIN};
    // The two one-point methods share the list returned at the end, which also serves a value
    // outside the enumeration.
    switch (method) {
    case HPM_DoubleBearing: return doubleBearing;
    case HPM_DoubleDistance: return doubleDistance;
    case HPM_ChainageOffset: return chainageOffset;
    case HPM_BearingDistance:
    case HPM_BackwardBearingDistance: break;
    }
    return bearingDistance;
}

bool isHeightLine(long line)
{
    // RebuildLines leaves these lines out when the settings do not ask for heights.
    return line == DlgT::LINE_HEIGHT_DIFF_A || line == DlgT::LINE_HEIGHT_DIFF_B;
}

GUI::ComboLineCtrlC* newMeasurementDistanceLine(long line, unsigned short label, double minimum, double maximum)
{
    return ABL::NewValueLine(line, label, GUI::ComboLineCtrlC::IC_Distance, minimum, maximum, 3);
}

// A height difference when the line held one and it lies inside the
// line's range; otherwise the line is left empty.
void showHeightDiff(GUI::ComboLineCtrlC* line, bool valid, double value, const std::pair<double, double>& range)
{
    GUI::EditValueCtrlC* input = line->GetValueInputCtrl();
    // Both limits count as inside: with -100 to 100 a value of 100 is shown, while 100.5 empties
    // the line. An emptied line is stored as no height difference at the next StoreToModel, so a
    // larger value needs WidenRange before the line is filled.
    if (valid && value >= range.first && value <= range.second) {
        input->SetValueStd(value);
    } else {
        input->SetEmpty();
    }
}

// The set (0 A, 1 B) a device reading fills when `line` has the focus; -1
// for none.
long deviceSetOf(long line)
{
    // The method line counts for set A, so a reading that arrives right after a change of method,
    // when the focus is on that line, still lands in the first set. Chainage, offset and the two
    // choices belong to no set.
    switch (line) {
    case DlgT::LINE_METHOD:
    case DlgT::LINE_POINT_A:
    case DlgT::LINE_HEIGHT_DIFF_A:
    case DlgT::LINE_BEARING_A:
    case DlgT::LINE_DISTANCE_A: return 0;
    case DlgT::LINE_POINT_B:
    case DlgT::LINE_HEIGHT_DIFF_B:
    case DlgT::LINE_BEARING_B:
    case DlgT::LINE_DISTANCE_B: return 1;
    default: return -1;
    }
}

// Whether F5 on `line` measures its point (A or B).
bool isPointLine(long line)
{
    return line == DlgT::LINE_POINT_A || line == DlgT::LINE_POINT_B;
}

// The set (0 A, 1 B) whose slope distance a line's F5 opens; -1 for none.
long slopeSetOf(long line)
{
    // Height difference and distance share a set's page because its result replaces both lines.
    switch (line) {
    case DlgT::LINE_HEIGHT_DIFF_A:
    case DlgT::LINE_DISTANCE_A: return 0;
    case DlgT::LINE_HEIGHT_DIFF_B:
    case DlgT::LINE_DISTANCE_B: return 1;
    default: return -1;
    }
}

} // namespace

// The device follower gets a callback into this dialog, while the method observer stays unattached
// until RebuildLines has made a method line.
HPntMeasurementDlgC::HPntMeasurementDlgC()
    : m_methodObserver(&HPntMeasurementDlgC::OnMethodChanged, this),
      m_device(*this, [this](const QDV::QDV_DATA& reading) { TakeReading(reading); })
{
    // Has to precede the first addLine, which reads the limits from here. They are kept per set in
    // the dialog, not in the controls, so a widened range outlives a rebuild.
    m_heightRanges.fill({-HEIGHT_DIFF_LIMIT, HEIGHT_DIFF_LIMIT});
    SetTitleTok(TOK_TITLE);
    SetHelpTok(TOK_HELP);
    (void)m_job.Open(ABL::JobHelperC::USAGE_MEAS_JOB); // without a job the point lines list nothing
}

HPntMeasurementDlgC::~HPntMeasurementDlgC()
{
    // The observer holds a pointer to this dialog and must not be called once destruction has
    // begun.
    m_methodObserver.Detach();
}

// A model of another type is refused before the base class takes it, and the present lines stay.
// Null is accepted: RebuildLines then clears the screen and FillFromModel does nothing.
bool HPntMeasurementDlgC::SetModel(GUI::ModelC* model)
{
    if (model != nullptr && dynamic_cast<HiddenPtModelC*>(model) == nullptr) {
        return false;
    }
    if (!GUI::ModelHandlerC::SetModel(model)) {
        return false;
    }
    RebuildLines();
    FillFromModel();
    return true;
}

GUI::ComboLineCtrlC* HPntMeasurementDlgC::GetLine(long line) const
{
    // Null stands for an id out of range and for a line the current method does not show; callers
    // use it to skip that line. Id 0 is kept free for the half-height separator and for no focus.
    return line > 0 && line < LINE_COUNT ? m_lines[static_cast<std::size_t>(line)] : nullptr;
}

ABL::DataManagementPointCtrlC* HPntMeasurementDlgC::GetPointLine(long line) const
{
    if (line != LINE_POINT_A && line != LINE_POINT_B) {
        return nullptr;
    }
    // The cast holds because addLine creates these two ids as point controls and as nothing else.
    return static_cast<ABL::DataManagementPointCtrlC*>(GetLine(line));
}

long HPntMeasurementDlgC::GetFocusedLine() const
{
    const GUI::BaseCtrlC* focus = GetFocusCtrl();
    // 0 means that no control has the focus, and GetLine answers null for it.
    return focus != nullptr ? focus->GetId() : 0;
}

void HPntMeasurementDlgC::FocusLine(long line)
{
    // A line the current method lacks is passed over, so the calculation may name one that is not
    // on the screen.
    if (GUI::ComboLineCtrlC* control = GetLine(line)) {
        (void)SetFocusCtrl(control); // a hidden line keeps the focus where it is
    }
}

// Creates the control for one line id, notes it in m_lines and adds it to the dialog at the next
// place. The model must be set, as its method decides the label of the point line; RebuildLines
// checks that before it calls.
void HPntMeasurementDlgC::addLine(long line)
{
    const HiddenPtModelC* model = GetHiddenPtModel();
    // The one-point methods label their point without the letter A, since there is no point B to
    // tell it from.
    const bool single =
        model->GetMethod() == HPM_BearingDistance || model->GetMethod() == HPM_BackwardBearingDistance;
    GUI::ComboLineCtrlC* control = nullptr;
    switch (line) {
    case LINE_METHOD: control = ABL::NewChoiceLine(line, H_PNT_MEASUREMENT_TOK_METHOD, H_PNT_MEASUREMENT_METHODS); break;
    case LINE_POINT_A:
    case LINE_POINT_B: {
        auto* points = new ABL::DataManagementPointCtrlC(m_job.GetDatabase(), nullptr);
        points->SetId(line);
        points->SetTextTok(line == LINE_POINT_B ? TOK_POINT_B : single ? H_PNT_MEASUREMENT_TOK_POINT : TOK_POINT_A);
        control = points;
        break;
    }
    case LINE_HEIGHT_DIFF_A:
    case LINE_HEIGHT_DIFF_B: {
        // Taken from the set's current limits, so that a height difference accepted earlier from
        // the slope page still fits after a rebuild.
        const std::pair<double, double>& range = m_heightRanges[line == LINE_HEIGHT_DIFF_A ? 0 : 1];
        control = newMeasurementDistanceLine(line, H_PNT_MEASUREMENT_TOK_HEIGHT_DIFF, range.first, range.second);
        break;
    }
    case LINE_CHAINAGE: control = newMeasurementDistanceLine(line, TOK_CHAINAGE, -CHAINAGE_LIMIT, CHAINAGE_LIMIT); break;
    case LINE_OFFSET: control = newMeasurementDistanceLine(line, H_PNT_MEASUREMENT_TOK_OFFSET, 0.0, CHAINAGE_LIMIT); break;
    case LINE_LINE_SIDE: control = ABL::NewChoiceLine(line, TOK_LINE_SIDE, LINE_SIDES); break;
    case LINE_CHAINAGE_ORIGIN: control = ABL::NewChoiceLine(line, TOK_CHAINAGE_ORIGIN, CHAINAGE_ORIGINS); break;
    case LINE_BEARING_A:
    case LINE_BEARING_B:
        control = ABL::NewValueLine(line, TOK_BEARING, GUI::ComboLineCtrlC::IC_Angle, 0.0, H_PNT_MEASUREMENT_TWO_PI, -1);
        break;
    case LINE_DISTANCE_A:
    case LINE_DISTANCE_B: control = newMeasurementDistanceLine(line, TOK_DISTANCE, 0.0, DISTANCE_LIMIT); break;
    // An id without a control of its own adds nothing and leaves m_lines untouched.
    default: return;
    }
    m_lines[static_cast<std::size_t>(line)] = control;
    (void)Expect(AddCtrl(control), __FILE__, __LINE__, "AddCtrl( poLine )");
}

void HPntMeasurementDlgC::RebuildLines()
{
    // The observer is attached to the method line's subject, so it lets go before DestroyAll
    // removes that line. The pointers are cleared straight after, because GetLine would otherwise
    // hand out controls that are gone.
    m_methodObserver.Detach();
    DestroyAll();
    m_lines.fill(nullptr);
    HiddenPtModelC* model = GetHiddenPtModel();
    if (model == nullptr) {
        return;
    }
    addLine(LINE_METHOD);
    const bool heights = model->GetConfigModel()->IsComputeHeights();
    // Separators stay even when the height lines are dropped: double bearing without heights gives
    // point A, bearing A, half line, point B, bearing B.
    for (const long line : linesOf(model->GetMethod())) {
        if (line == H_PNT_MEASUREMENT_HALF_LINE) {
            (void)InsertEmptyLineHalf();
        } else if (!isHeightLine(line) || heights) {
            addLine(line);
        }
    }
    // The method line is a new control after each rebuild, so the observer has to be attached
    // again.
    m_methodObserver.Attach(m_lines[LINE_METHOD]->GetSubject());
}

// The counterpart of StoreToModel: shows the model's values in those lines that exist now.
// RebuildLines must have run with the same model, because the method line is used without a null
// test. Text not yet stored is overwritten, so callers that want to keep it call StoreToModel
// first.
void HPntMeasurementDlgC::FillFromModel()
{
    const HiddenPtModelC* model = GetHiddenPtModel();
    if (model == nullptr) {
        return;
    }
    const HiddenPtConfigModelC& config = *model->GetConfigModel();
    ABL::SelectChoice(m_lines[LINE_METHOD], model->GetMethod());
    ABL::TransactionManagerC transaction;
    try {
        // The point lines read the job.
        transaction.Begin(false, true);
        for (const auto& [line, which] : {std::pair{LINE_POINT_A, HiddenPtModelC::PT_AuxA},
                                          std::pair{LINE_POINT_B, HiddenPtModelC::PT_AuxB}}) {
            if (ABL::DataManagementPointCtrlC* points = GetPointLine(line)) {
                // The reference into the job is preferred; the id is looked up only when the model
                // holds no reference.
                if (!model->GetPointRef(which).IsNull()) {
                    (void)points->SelectedPointRef(model->GetPointRef(which)); // a point gone: the choice stays
                } else {
                    (void)points->SelectedPoint(model->GetPointId(which), false); // an id not in the job: none chosen
                }
            }
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        // Only the point lines depend on the job, so after a database error the numbers and
        // choices below are still filled.
        transaction.HandleError(error, true); // the lines keep their choices
    }
    // Height differences go through showHeightDiff rather than the table below, since they alone
    // can be empty.
    for (const auto& [line, set] : {std::pair{LINE_HEIGHT_DIFF_A, 0L}, std::pair{LINE_HEIGHT_DIFF_B, 1L}}) {
        if (GUI::ComboLineCtrlC* control = GetLine(line)) {
            showHeightDiff(control, model->GetSet(set).heightDiffValid, model->GetSet(set).heightDiff,
                           m_heightRanges[static_cast<std::size_t>(set)]);
        }
    }
    // The table names the lines of all methods; GetLine drops those not on the screen.
    const std::pair<long, double> values[] = {
        {LINE_CHAINAGE, model->GetChainage()},          {LINE_OFFSET, model->GetOffset()},
        {LINE_BEARING_A, model->GetSet(0).bearing},     {LINE_BEARING_B, model->GetSet(1).bearing},
        {LINE_DISTANCE_A, model->GetSet(0).horizDistance}, {LINE_DISTANCE_B, model->GetSet(1).horizDistance}};
    for (const auto& [line, value] : values) {
        if (GUI::ComboLineCtrlC* control = GetLine(line)) {
            ABL::ShowValue(control, value);
        }
    }
    if (GUI::ComboLineCtrlC* side = GetLine(LINE_LINE_SIDE)) {
        ABL::SelectChoice(side, config.GetLineSide());
    }
    if (GUI::ComboLineCtrlC* origin = GetLine(LINE_CHAINAGE_ORIGIN)) {
        ABL::SelectChoice(origin, config.GetChainageOrigin());
    }
}

// Copies the lines into the model and returns false without a model or after a database error;
// callers then open no page and start no computation. Values whose line is not shown stay as they
// are in the model, so they reappear when the user returns to a method that uses them.
bool HPntMeasurementDlgC::StoreToModel()
{
    HiddenPtModelC* model = GetHiddenPtModel();
    if (model == nullptr) {
        return false;
    }
    HiddenPtConfigModelC& config = *model->GetConfigModel();
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        // Taken from the method line, which during OnMethodChanged already shows the new method
        // while the other lines are still those of the old one.
        model->SetMethod(static_cast<HiddenPtMethodT>(ABL::SelectedChoice(m_lines[LINE_METHOD])));
        for (const auto& [line, which] : {std::pair{LINE_POINT_A, HiddenPtModelC::PT_AuxA},
                                          std::pair{LINE_POINT_B, HiddenPtModelC::PT_AuxB}}) {
            const ABL::DataManagementPointCtrlC* points = GetPointLine(line);
            // A null reference stands both for a line that is not shown and for one without a
            // selected point.
            const ODM::DbTechnicalPointRefC point = points != nullptr ? points->GetSelectedPoint() : ODM::DbTechnicalPointRefC();
            SDI::PositionC position;
            // A line without a job point leaves the model's point as it was.
            if (!point.IsNull() && ABL::DBCommonFunctionsC::GetPosition(point, position)) {
                model->SetPoint(which, points->GetSelectedPointStr(false), position);
                model->SetPointRef(which, point);
            }
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        // Returns before the number lines are read, so the model keeps its earlier values for
        // them.
        return false;
    }
    for (const auto& [line, set] : {std::pair{LINE_HEIGHT_DIFF_A, 0L}, std::pair{LINE_HEIGHT_DIFF_B, 1L}}) {
        if (const GUI::ComboLineCtrlC* control = GetLine(line)) {
            HiddenPtSetT& values = model->GetSet(set);
            // An empty line is kept as invalid with 0.0, which lets showHeightDiff leave it empty
            // again instead of showing a zero.
            values.heightDiffValid = !control->IsEmpty();
            values.heightDiff = values.heightDiffValid ? ABL::ValueOf(control) : 0.0;
        }
    }
    // Pairs each line with the model field it writes, so a hidden line leaves its field untouched.
    const std::pair<long, double*> values[] = {
        {LINE_BEARING_A, &model->GetSet(0).bearing},       {LINE_BEARING_B, &model->GetSet(1).bearing},
        {LINE_DISTANCE_A, &model->GetSet(0).horizDistance}, {LINE_DISTANCE_B, &model->GetSet(1).horizDistance}};
    for (const auto& [line, value] : values) {
        if (const GUI::ComboLineCtrlC* control = GetLine(line)) {
            *value = ABL::ValueOf(control);
        }
    }
    if (const GUI::ComboLineCtrlC* control = GetLine(LINE_CHAINAGE)) {
        model->SetChainage(ABL::ValueOf(control));
    }
    if (const GUI::ComboLineCtrlC* control = GetLine(LINE_OFFSET)) {
        model->SetOffset(ABL::ValueOf(control));
    }
    if (const GUI::ComboLineCtrlC* side = GetLine(LINE_LINE_SIDE)) {
        config.SetLineSide(ABL::SelectedChoice(side));
    }
    if (const GUI::ComboLineCtrlC* origin = GetLine(LINE_CHAINAGE_ORIGIN)) {
        config.SetChainageOrigin(ABL::SelectedChoice(origin));
    }
    return true;
}

// Moves the nearer limit one unit past the model's height difference if that lies outside. With
// limits of -100 and 100 a value of 120.5 raises the upper one to 121.5, and -130 lowers the lower
// one to -131. It must run before FillFromModel, which would otherwise empty the line.
void HPntMeasurementDlgC::WidenRange(long set)
{
    const HiddenPtModelC* model = GetHiddenPtModel();
    if (model == nullptr) {
        return;
    }
    const double value = model->GetSet(set).heightDiff;
    std::pair<double, double>& range = m_heightRanges[set == 0 ? 0 : 1];
    if (value < range.first) {
        range.first = value - 1.0;
    } else if (value > range.second) {
        range.second = value + 1.0;
    }
    // The control has limits of its own that must follow; without the line on the screen the new
    // limits wait in m_heightRanges for addLine.
    if (GUI::ComboLineCtrlC* line = GetLine(set == 0 ? LINE_HEIGHT_DIFF_A : LINE_HEIGHT_DIFF_B)) {
        line->GetValueInputCtrl()->SetRangeStd(range.first, range.second);
    }
}

// Also shuts out the device: showReading skips a line in this state, so a value taken from a page
// is not overwritten by the next reading. The state belongs to the control, and addLine does not
// set it, so it ends with the next rebuild.
void HPntMeasurementDlgC::SetLineFocusUnable(long line)
{
    if (GUI::ComboLineCtrlC* control = GetLine(line)) {
        (void)control->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    }
}

void HPntMeasurementDlgC::OnDialogActivated()
{
    GUI::StandardDialogC::OnDialogActivated();
    FollowDevice();
    const HiddenPtModelC* model = GetHiddenPtModel();
    if (model != nullptr && model->GetConfigModel()->IsUseDevice()) {
        const CCF::PortDeviceConfigC::DeviceProxyPtrT device =
            DeviceOnPort(static_cast<short>(model->GetConfigModel()->GetPort()));
        // A device without the hidden-point interface, or no device at all, makes the cast null
        // and is passed over.
        if (auto* instrument = dynamic_cast<QCF::ITF::HiddenPointProxyC*>(device.get())) {
            // A device that does not answer leaves the lines to be typed.
            (void)Expect(instrument->initMeasurement() == CPI::RC_OK, __FILE__, __LINE__,
                         "RC_OK == poHiddenPointProxy->initMeasurement()");
        }
    }
    // Tells the controller which line has the focus as the screen appears, so that its function
    // keys fit that line from the start.
    m_focusSubject.NotifySync(static_cast<unsigned short>(GetFocusedLine()), 0);
}

// Called on activation and again after a change of settings, as the followed device depends on the
// configuration.
void HPntMeasurementDlgC::FollowDevice()
{
    if (const HiddenPtModelC* model = GetHiddenPtModel()) {
        m_device.Follow(*model->GetConfigModel());
    }
}

void HPntMeasurementDlgC::showReading(long line, double value)
{
    GUI::ComboLineCtrlC* control = GetLine(line);
    // Readings arrive at any time, so the line may be missing in the current method or held by a
    // value from a page; both cases drop the reading.
    if (control != nullptr && control->GetCtrlState() != GUI::BaseCtrlC::CS_FocusUnable) {
        ABL::ShowValue(control, value);
    }
}

// Puts one device reading into the lines of the set that has the focus, each part only if the
// device marked it valid. It changes the lines alone; the model gets the values at the next
// StoreToModel.
void HPntMeasurementDlgC::TakeReading(const QDV::QDV_DATA& reading)
{
    const HiddenPtModelC* model = GetHiddenPtModel();
    if (model == nullptr) {
        return;
    }
    const double distance = model->GetConfigModel()->GetDistanceOffset() + HPntDeviceDataC::Metres(reading);
    const long focus = GetFocusedLine();
    // With chainage and offset the points have no bearing or distance lines, so a reading serves
    // only the focused chainage or offset line.
    const long set = model->GetMethod() == HPM_ChainageOffset ? -1 : deviceSetOf(focus);
    if (set < 0) {
        if ((focus == LINE_CHAINAGE || focus == LINE_OFFSET) && reading.distanceValid != 0) {
            showReading(focus, distance);
        }
        return;
    }
    if (reading.azimuthValid != 0) {
        // The sum of angle offset, azimuth and declination can leave the line's range: 6.0 plus
        // 1.0 gives 7.0 rad, more than the 2 pi the line accepts. Therefore it passes through
        // OneTurn before it is shown.
        double bearing = model->GetAngleOffset() + reading.azimuth;
        if (GUI::SettingsC::GetNorthDirectionBase() == NORTH_MAGNETIC) {
            bearing += GUI::SettingsC::GetDeclinationMagnetic();
        }
        showReading(set == 0 ? LINE_BEARING_A : LINE_BEARING_B, HPntDeviceDataC::OneTurn(bearing));
    }
    if (reading.distanceValid != 0) {
        showReading(set == 0 ? LINE_DISTANCE_A : LINE_DISTANCE_B, distance);
        // Needs the distance as well, hence the place inside its branch. The reading's distance is
        // used as the horizontal side: an inclination of 0.1 rad over 20 m gives about 2.01 m.
        if (reading.inclinationValid != 0) {
            showReading(set == 0 ? LINE_HEIGHT_DIFF_A : LINE_HEIGHT_DIFF_B,
                        std::tan(reading.inclination) * HPntDeviceDataC::Metres(reading));
        }
    }
}

void HPntMeasurementDlgC::OnChildFocusGot(unsigned short id)
{
    const HiddenPtModelC* model = GetHiddenPtModel();
    // The controller's observer ignores both arguments and asks the dialog for the focused line
    // itself.
    m_focusSubject.NotifySync(id, model != nullptr ? static_cast<unsigned long>(model->GetMethod()) : 0);
}

// Keeps the typed values across the change: the old lines are stored while they still exist, then
// the new ones are built and filled from the model.
void HPntMeasurementDlgC::OnMethodChanged(unsigned short, unsigned long)
{
    HiddenPtModelC* model = GetHiddenPtModel();
    if (model == nullptr) {
        return;
    }
    // What the user typed stays for the lines of the new method.
    (void)StoreToModel(); // a job that cannot be read keeps the points as they were
    // Set once more because StoreToModel may fail before it reaches the method, and RebuildLines
    // takes the list of lines from the model.
    model->SetMethod(static_cast<HiddenPtMethodT>(ABL::SelectedChoice(m_lines[LINE_METHOD])));
    RebuildLines();
    FillFromModel();
    // The rebuild removed the control that had the focus, and the user was on this line.
    FocusLine(LINE_METHOD);
    for (long set : {0L, 1L}) {
        model->GetSet(set).bearingKind = 0;
        model->GetSet(set).distanceKind = 0;
    }
}

// ----- controller -----

HPntMeasurementCtrlC::HPntMeasurementCtrlC(HiddenPtModelC* model)
    : m_dialog(new HPntMeasurementDlgC), m_focusObserver(&HPntMeasurementCtrlC::OnFocusChanged, this),
      m_configWatch([this] { TakeConfiguration(); })
{
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    (void)Expect(m_dialog->SetModel(model), __FILE__, __LINE__, "m_poDialog->SetModel( poModel )");
    // Attached only after controller and dialog have the model, since UpdateFunctionKeys reads
    // both.
    m_focusObserver.Attach(m_dialog->GetFocusSubject());
}

void HPntMeasurementCtrlC::OnInitController()
{
    (void)Expect(AddDialog(DLG_MEASUREMENT, m_dialog), __FILE__, __LINE__, "AddDialog( 0, m_poDialog )");
    (void)Expect(SetActiveDialog(DLG_MEASUREMENT), __FILE__, __LINE__, "SetActiveDialog( 0 )");
    // These three keys do not depend on the focused line; F2 to F5 are left to UpdateFunctionKeys.
    SetFunctionKey(GUI::FK_F1, FKDef(TOK_COMPUTE, this));
    SetFunctionKey(GUI::FK_SHF2, FKDef(TOK_CONFIG, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(ABL::TOK_QUIT, this));
    UpdateFunctionKeys();
}

// Sets F2 to F5 for the focused line, the method and the settings. The key handlers test the same
// conditions again, so a change here needs the same change there, or a key would do something
// other than its label says.
void HPntMeasurementCtrlC::UpdateFunctionKeys()
{
    const long line = m_dialog->GetFocusedLine();
    const auto* model = static_cast<const HiddenPtModelC*>(GetModel());
    if (model != nullptr && model->GetConfigModel()->GetDeviceKind() != DEVICE_KIND_2) {
        if (AngleOffsetPageOffered()) {
            SetFunctionKey(GUI::FK_F2, FKDef(TOK_ANGLE_OFFSET, this));
        } else {
            HideFunctionKey(GUI::FK_F2);
        }
    }
    // F3 and F4 have two meanings: on a bearing line they take the bearing from the sun or from a
    // point, elsewhere they open the heights page and take chainage and offset.
    if (line == HPntMeasurementDlgC::LINE_BEARING_A || line == HPntMeasurementDlgC::LINE_BEARING_B) {
        SetFunctionKey(GUI::FK_F3, FKDef(TOK_SUN_AZIMUTH, this));
        SetFunctionKey(GUI::FK_F4, FKDef(TOK_BEARING_POINT, this));
    } else {
        if (HeightsPageOffered()) {
            SetFunctionKey(GUI::FK_F3, FKDef(TOK_HEIGHTS, this));
        } else {
            HideFunctionKey(GUI::FK_F3);
        }
        const auto* shown = static_cast<const HiddenPtModelC*>(GetModel());
        if (shown != nullptr && shown->GetMethod() == HPM_ChainageOffset) {
            SetFunctionKey(GUI::FK_F4, FKDef(TOK_CHAINAGE_OFFSET, this));
        } else {
            HideFunctionKey(GUI::FK_F4);
        }
    }
    // The two groups do not overlap, so the order of these tests does not matter.
    if (isPointLine(line)) {
        SetFunctionKey(GUI::FK_F5, FKDef(TOK_MEASURE_POINT, this));
    } else if (slopeSetOf(line) >= 0) {
        SetFunctionKey(GUI::FK_F5, FKDef(TOK_SLOPE_DISTANCE, this));
    } else {
        HideFunctionKey(GUI::FK_F5);
    }
}

// On a point line F5 opens the survey screen, on a distance or height difference line the slope
// distance page of that set, and elsewhere it does nothing.
void HPntMeasurementCtrlC::OnF5Pressed()
{
    const long line = m_dialog->GetFocusedLine();
    if (isPointLine(line)) {
        if (GUI::ControllerC* survey = HPntPointSurveyC::NewSurveyScreen()) {
            openPage(line == HPntMeasurementDlgC::LINE_POINT_A ? CTRL_SURVEY_A : CTRL_SURVEY_B, survey);
        }
        return;
    }
    const long set = slopeSetOf(line);
    auto* model = static_cast<HiddenPtModelC*>(GetModel());
    // The page works on the model, so the typed values go there first; if they cannot be stored,
    // no page opens.
    if (set < 0 || model == nullptr || !m_dialog->StoreToModel()) {
        return;
    }
    const long slot = set == 0 ? CTRL_SLOPE_A : CTRL_SLOPE_B;
    auto* page = new SlopeDistanceCtrlC(model, set);
    openPage(slot, page);
}

// On a bearing line opens the choice of a point for that bearing; on other lines it takes chainage
// and offset from the receiver, if the method uses them.
void HPntMeasurementCtrlC::OnF4Pressed()
{
    const long line = m_dialog->GetFocusedLine();
    auto* model = static_cast<HiddenPtModelC*>(GetModel());
    if (line != HPntMeasurementDlgC::LINE_BEARING_A && line != HPntMeasurementDlgC::LINE_BEARING_B) {
        if (model != nullptr && model->GetMethod() == HPM_ChainageOffset) {
            (void)TakeChainageOffset(); // a refusal was shown
        }
        return;
    }
    if (model == nullptr || !m_dialog->StoreToModel()) {
        return;
    }
    const bool first = line == HPntMeasurementDlgC::LINE_BEARING_A;
    const long slot = first ? CTRL_BEARING_1 : CTRL_BEARING_2;
    auto* page = new ChooseAzimuthCtrlC(model, first ? 0 : 1);
    openPage(slot, page);
}

// Takes over the page: it is deleted here if it cannot be added, and otherwise remains under its
// slot until OnActiveControllerClosed destroys it. Callers must not use the pointer after this
// call.
void HPntMeasurementCtrlC::openPage(long slot, GUI::ControllerC* page)
{
    if (!Expect(AddController(slot, page), __FILE__, __LINE__, "AddController( lSlot, poPageCtrl )")) {
        delete page;
        return;
    }
    // The page's keys alone: this screen's would act on a screen not shown.
    (void)Expect(SetActiveController(slot, true, GUI::ParentKeysT::Hidden), __FILE__, __LINE__, "SetActiveController( lSlot )");
}

// Brings a closed page's result into the dialog. Code 1 means accepted; with another code the
// heights, bearing and slope pages change nothing here. The page is destroyed in each case, which
// frees its slot for the next opening.
void HPntMeasurementCtrlC::OnActiveControllerClosed(long id, long code)
{
    if (code == 1 && id == CTRL_HEIGHTS) {
        m_heightsFollowConfig = false; // set on their page for this point
    }
    if (code == 1 && (id == CTRL_BEARING_1 || id == CTRL_BEARING_2)) {
        // The bearing now comes from the job point.
        m_dialog->SetLineFocusUnable(id == CTRL_BEARING_1 ? HPntMeasurementDlgC::LINE_BEARING_A
                                                          : HPntMeasurementDlgC::LINE_BEARING_B);
        m_dialog->FillFromModel();
    }
    if (code == 1 && (id == CTRL_SLOPE_A || id == CTRL_SLOPE_B)) {
        // The distance and height difference now come from the page.
        const long set = id == CTRL_SLOPE_A ? 0 : 1;
        m_dialog->SetLineFocusUnable(set == 0 ? HPntMeasurementDlgC::LINE_DISTANCE_A
                                              : HPntMeasurementDlgC::LINE_DISTANCE_B);
        m_dialog->SetLineFocusUnable(set == 0 ? HPntMeasurementDlgC::LINE_HEIGHT_DIFF_A
                                              : HPntMeasurementDlgC::LINE_HEIGHT_DIFF_B);
        // Widened before the fill, because showHeightDiff empties the line when the page's height
        // difference lies outside the limits.
        m_dialog->WidenRange(set);
        m_dialog->FillFromModel();
    }
    if (id == CTRL_SURVEY_A || id == CTRL_SURVEY_B) {
        const long line = id == CTRL_SURVEY_A ? HPntMeasurementDlgC::LINE_POINT_A : HPntMeasurementDlgC::LINE_POINT_B;
        // The order of the conditions matters: the first store saves what was typed,
        // TakeMeasuredPoint then judges the closing code and changes the line, and the second
        // store carries the new point into the model. Only if all succeed is the dialog filled
        // again.
        ABL::DataManagementPointCtrlC* points = m_dialog->GetPointLine(line);
        // What is on the screen stays; the measured point becomes the line's.
        if (points != nullptr && m_dialog->StoreToModel() &&
            HPntPointSurveyC::TakeMeasuredPoint(GetController(id), code, *points) && m_dialog->StoreToModel()) {
            m_dialog->FillFromModel();
        }
    }
    (void)DestroyController(id); // the closed page goes; stored settings are taken as they change
}

void HPntMeasurementCtrlC::OnFocusChanged(unsigned short, unsigned long)
{
    UpdateFunctionKeys();
}

// Stores, computes and closes with code 1. If the values cannot be stored or the computation
// fails, the screen stays open with its lines.
void HPntMeasurementCtrlC::OnF1Pressed()
{
    auto* model = static_cast<HiddenPtModelC*>(GetModel());
    if (model == nullptr || !m_dialog->StoreToModel()) {
        return;
    }
    HPntCalculationC calculation(*model);
    if (!calculation.CalculateHiddenPoint()) {
        // Leads the user to the line the calculation names for correction.
        m_dialog->FocusLine(calculation.GetFocusLine());
        return;
    }
    // The line side and chainage origin chosen here become the configured
    // ones; the screen closes, so it takes nothing back from them.
    m_configWatch.Stop();
    (void)Expect(model->GetConfigModel()->StoreConfigData(), __FILE__, __LINE__,
                 "poConfigModel->StoreConfigData()");
    (void)Close(1, false); // refused only when closed already
}

// Fills the position with the receiver's last one and returns false if there is no status
// controller or the call fails; the position must not be used then.
bool HPntMeasurementCtrlC::receiverPosition(SDI::PositionC& position)
{
    CSC::CommonStatusControllerC* status = StatusController();
    return status != nullptr &&
           status->getPosition(status->getPositionHandleLast(H_PNT_MEASUREMENT_POSITION_KIND_LAST), position.GetImpl(), nullptr) ==
               CPI::RC_OK;
}

// Projects the receiver's position onto the line from A to B and puts chainage, offset and side
// into the model and the lines. Each refusal except a failed store shows a message here, and the
// model's chainage and offset change only after the calculation has succeeded.
bool HPntMeasurementCtrlC::TakeChainageOffset()
{
    auto* model = static_cast<HiddenPtModelC*>(GetModel());
    if (model == nullptr || !m_dialog->StoreToModel()) {
        return false;
    }
    SDI::PositionC position;
    if (!receiverPosition(position)) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_POSITION, 0)); // an information
        return false;
    }
    StringC ignored;
    SDI::PositionC a;
    SDI::PositionC b;
    model->GetPoint(HiddenPtModelC::PT_AuxA, ignored, a);
    model->GetPoint(HiddenPtModelC::PT_AuxB, ignored, b);
    HPntPlaneC plane(*model);
    HPntPlaneC::RefusalT refusal = HPntPlaneC::PR_None;
    long errorKind = 0;
    // All three positions go through the same reduction, as the line calculation below works with
    // grid distances; the first refusal ends the chain.
    if (!plane.Reduce(position, refusal, errorKind) || !plane.Reduce(a, refusal, errorKind) ||
        !plane.Reduce(b, refusal, errorKind)) {
        (void)ABL::ShowMessage(ABL::MsgDefC(HPntCalculationC::MSG_NOT_COMPUTABLE, 0)); // an information
        return false;
    }
    SDI::PositionC base;
    double chainage = 0.0, offset = 0.0, length = 0.0, bearing = 0.0;
    const long code = MAT::CalcLineBase(base, chainage, offset, length, bearing, a, b, position, MAT::DIST_GRID);
    if (code != MAT::RC_OK) {
        const unsigned long message = code == MAT::RC_NO_SOLUTION       ? MSG_NO_LINE
                                      : code == MAT::RC_SAME_POSITION ? MSG_SAME_PLACE
                                                                       : HPntCalculationC::ResultMessage(code);
        (void)ABL::ShowMessage(ABL::MsgDefC(message, 0)); // an information
        return false;
    }
    HiddenPtConfigModelC& config = *model->GetConfigModel();
    // The sign becomes the side and the size the offset, as the offset line takes no negative
    // values: -2.5 gives side 1 and offset 2.5.
    config.SetLineSide(offset < 0.0 ? 1 : 0);
    model->SetOffset(std::fabs(offset));
    // With origin 1 the chainage is counted from the other end: on a line of 30 m a foot point 12
    // m from the start gives 18.
    model->SetChainage(config.GetChainageOrigin() == 1 ? length - chainage : chainage);
    m_dialog->FillFromModel();
    return true;
}

// Stores the lines first so that the refill at the end does not lose typed values, then replaces
// the bearing of the given set only.
bool HPntMeasurementCtrlC::TakeSunAzimuth(long set)
{
    auto* model = static_cast<HiddenPtModelC*>(GetModel());
    if (model == nullptr || !m_dialog->StoreToModel()) {
        return false;
    }
    SDI::PositionC position;
    double azimuth = 0.0;
    // Without a position the sun's azimuth is not guessed from the clock:
    // that guess knows neither the longitude nor the hemisphere.
    if (!receiverPosition(position) || MAT::CalcWGS84SunAzimuth(azimuth, position) != MAT::RC_OK) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_POSITION, 0)); // an information
        return false;
    }
    if (ABL::ShowMessage(ABL::MsgDefC(GUI::MessageDialogC::MT_Query, MSG_SUN_AZIMUTH, 0, TOK_SUN_KEEP,
                                      TOK_SUN_OPPOSITE, 12)) == GUI::MessageDialogC::MBR_NO) {
        // Turns the azimuth by half a turn and stays within one turn: 1.0 becomes about 4.14, and
        // 4.0 becomes about 0.86. Any other answer keeps the sun's direction.
        azimuth = azimuth < std::numbers::pi ? azimuth + std::numbers::pi : azimuth - std::numbers::pi;
    }
    model->GetSet(set).bearing = azimuth;
    m_dialog->FillFromModel();
    return true;
}

// Decides both the F3 label and whether F3 opens the page, so the two agree.
bool HPntMeasurementCtrlC::HeightsPageOffered() const
{
    const auto* model = static_cast<const HiddenPtModelC*>(GetModel());
    const HiddenPtConfigModelC* config = model != nullptr ? model->GetConfigModel() : nullptr;
    return config != nullptr && config->IsUseDevice() && config->IsComputeHeights() &&
           config->GetHeightOffsetKind() != 0;
}

bool HPntMeasurementCtrlC::AngleOffsetPageOffered() const
{
    const auto* model = static_cast<const HiddenPtModelC*>(GetModel());
    if (model == nullptr) {
        return false;
    }
    const HiddenPtConfigModelC& config = *model->GetConfigModel();
    const long kind = config.GetDeviceKind();
    // Double distance and chainage with offset use no bearings, so an angle offset would have no
    // effect on them.
    return kind != DEVICE_KIND_1 && kind != DEVICE_KIND_2 && config.IsUseDevice() &&
           config.GetAngleOffsetKind() != 0 && model->GetMethod() != HPM_DoubleDistance &&
           model->GetMethod() != HPM_ChainageOffset;
}

void HPntMeasurementCtrlC::OnF2Pressed()
{
    auto* model = static_cast<HiddenPtModelC*>(GetModel());
    // Asked again here because UpdateFunctionKeys leaves the F2 label unchanged for one device
    // kind. A true answer also means that the model exists.
    if (!AngleOffsetPageOffered() || !m_dialog->StoreToModel()) {
        return;
    }
    auto* page = new HPntExtAngleOffsetCtrlC(model);
    openPage(CTRL_ANGLE_OFFSET, page);
}

// On a bearing line takes the sun's azimuth for that set; on other lines opens the heights page
// when the settings call for it.
void HPntMeasurementCtrlC::OnF3Pressed()
{
    const long line = m_dialog->GetFocusedLine();
    if (line == HPntMeasurementDlgC::LINE_BEARING_A || line == HPntMeasurementDlgC::LINE_BEARING_B) {
        (void)TakeSunAzimuth(line == HPntMeasurementDlgC::LINE_BEARING_A ? 0 : 1); // a refusal was shown
        return;
    }
    auto* model = static_cast<HiddenPtModelC*>(GetModel());
    if (!HeightsPageOffered() || !m_dialog->StoreToModel()) {
        return;
    }
    auto* page = new HPntDvceTrgCtrlC(model);
    openPage(CTRL_HEIGHTS, page);
}

void HPntMeasurementCtrlC::OnSHF2Pressed()
{
    // One settings page at a time: the slot stays taken until the page has closed and been
    // destroyed.
    if (GetController(CTRL_CONFIG) != nullptr) {
        return;
    }
    auto* config = new ConfigHiddenPtCtrlC; // on a configuration model of its own
    config->SetTitleAndCaption(TOK_CONFIG_TITLE);
    openPage(CTRL_CONFIG, config);
}

// Called by the configuration watch when stored settings change. Reloads them into the model's own
// configuration and brings method, lines, heights, angle offset, device and keys into line with
// them.
void HPntMeasurementCtrlC::TakeConfiguration()
{
    auto* model = static_cast<HiddenPtModelC*>(GetModel());
    if (model == nullptr) {
        return;
    }
    HiddenPtConfigModelC& config = *model->GetConfigModel();
    // The mark is cleared before the load so that the settings loaded earlier no longer count as
    // current.
    config.SetLoaded(false);
    (void)config.LoadConfigData(); // always true: a set without the settings gives the defaults
    if (model->GetMethod() != config.GetMethod()) {
        model->SetMethod(config.GetMethod());
    }
    // Rebuilt even when the method is unchanged, since the setting for computing heights adds or
    // removes lines.
    m_dialog->RebuildLines();
    m_dialog->FillFromModel();
    // Once the heights page has been accepted, its heights belong to this point and the configured
    // ones no longer replace them.
    if (m_heightsFollowConfig) {
        for (long set : {0L, 1L}) {
            model->GetSet(set).instrumentHeight = config.GetInstrumentHeight();
            model->GetSet(set).targetHeight = config.GetTargetHeight();
        }
    }
    // Without an angle offset kind the offset is 0, so TakeReading can add it without a test.
    model->SetAngleOffset(config.GetAngleOffsetKind() != 0 ? config.GetAngleOffset() : 0.0);
    m_dialog->FollowDevice();
    UpdateFunctionKeys();
}

// Leaves without storing the lines or computing; code 3 sets this apart from the 1 that F1 closes
// with.
void HPntMeasurementCtrlC::OnSHF6Pressed()
{
    (void)Close(3, false); // refused only when closed already
}

} // namespace GBL
