/*
 * Lets the user set the plane scale of a one-point localisation and then runs the determination
 * that keeps it. The controller shows one of two dialogs by the model's kind, and its m_record is
 * null for one-step and holds the scales for two-step, so the handlers test it to know which
 * dialog is there. In the two-step case the sub-panels write their factors into that record and
 * the dialog multiplies them or takes an entered scale. F1 refuses an empty scale, stores the
 * dialog to the model, and only then determines the shifts from the model's rotation and scale;
 * the panel closes with CONT only if that succeeds.
 */
#include "DET_ScalePanel.h"

#include "DET_AngleLines.h"
#include "DET_CvtSystem.h"
#include "DET_Kinds.h"
#include "DET_Messages.h"
#include "DET_PointLists.h"
#include "DET_ResidualMaxima.h"
#include "DET_Texts.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Converter.h"
#include "CVT_Determination.h"
#include "CVT_Error.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_ComboLine.h"

#include <memory>

namespace DET {

namespace {

constexpr unsigned short TITLE_SCALE = 116;
constexpr unsigned short HELP_SCALE = 117;
constexpr unsigned short LABEL_GRID_SCALE = 170;
constexpr unsigned short LABEL_HEIGHT_SCALE = 173;
constexpr unsigned short LABEL_SCALE = 174;
constexpr unsigned short ITEM_COMPOSED = 176;
constexpr unsigned short KEY_GRID_SCALE = 179;
constexpr unsigned short KEY_HEIGHT_SCALE = 180;
// These two values have to match the second numbers of the choices handed to PointScaleDialogC in
// the constructor below, since ComputeScale branches on them.
constexpr int METHOD_AT_COMMON_POINT = 1;
constexpr int METHOD_ENTERED_1STEP = 2;
// Rotation and scale fixed: the two shifts are determined, about the
// centroid (the common point).
constexpr unsigned FLAGS_SHIFTS_ONLY = 12;
constexpr int MODEL_KIND_CENTROID = 2;
constexpr double WGS84_A = 6378137;
// The flattening 1/298.257223563; together with the semi-major axis in metres above it defines the
// ellipsoid passed to HeightScale.
constexpr double WGS84_F = 0.0033528106647474805;

// The common point's WGS84 ellipsoidal height; 0 without one.
double commonPointWgs84Height(const DetCrdSysModelC& model)
{
    // front() on an empty vector is undefined, so the check has to come first.
    if (model.GetCtrlPntPairs().empty()) {
        return 0;
    }
    // This runs while the dialog's base class is being constructed. A conversion error that got
    // out would stop the panel from opening, so it ends as height 0 instead.
    try {
        SDI::PositionC wgs84;
        CVT::ConverterC().Convert2WGS84EllipsoidalPosition(
            ControlPointPosition(model.GetCtrlPntPairs().front().GetSourcePoint()), wgs84);
        return wgs84.GetCoords().GetOrd3();
    } catch (const CVT::ErrorC&) {
        return 0;
    }
}

} // namespace

DetScale1StepDialogC::DetScale1StepDialogC(unsigned short textAppId, DetCrdSysModelC* model)
    : PointScaleDialogC(textAppId, model,
                        {TITLE_SCALE, HELP_SCALE, {{95, 0}, {96, 1}, {6563, 2}}, 7356, 50, true, METHOD_AT_COMMON_POINT,
                         METHOD_ENTERED_1STEP, true},
                        model->GetScaleMethod1Step(), model->GetRefPointId(), commonPointWgs84Height(*model))
{
    RebuildLines();
}

void DetScale1StepDialogC::storeMethod(int method) { Model()->SetScaleMethod1Step(method); }

// Turns a position into a scale in three steps: pick the point by method, convert it to WGS84
// ellipsoidal coordinates, and pass the first ordinate and the height to HeightScale. Any failure
// after a point was found blanks the computed scale rather than leaving one that belongs to
// another point.
void DetScale1StepDialogC::ComputeScale()
{
    const int method = GetMethod();
    std::optional<SDI::PositionC> position;
    if (method == METHOD_AT_POINT) {
        // Without a list or a usable position the shown scale is left as it is; only the common
        // point method blanks it when there is no pair.
        if (GetPointList() == nullptr || !(position = pointPosition()).has_value()) {
            return;
        }
    } else if (method == METHOD_AT_COMMON_POINT) {
        if (Model()->GetCtrlPntPairs().empty()) {
            showComputed(std::nullopt);
            return;
        }
        position = ControlPointPosition(Model()->GetCtrlPntPairs().front().GetSourcePoint());
    } else {
        return; // entered
    }
    try {
        SDI::PositionC wgs84;
        CVT::ConverterC().Convert2WGS84EllipsoidalPosition(*position, wgs84);
        SDI::CoordinatePointC coords = wgs84.GetCoords();
        // For the common point the height held by the dialog replaces the converted one, so a
        // height changed there takes effect. A point chosen from the list keeps its own converted
        // height.
        if (method == METHOD_AT_COMMON_POINT) {
            coords.SetOrd3(Height());
        }
        const SDI::CoordinateReferenceSystemC& crs = wgs84.GetCRS();
        // A conversion can return without an error and still not give geodetic WGS84 coordinates.
        // Other ordinates, such as cartesian ones, would make the height formula meaningless, so
        // nothing is shown then.
        if (static_cast<int>(crs.GetSystemKind()) != SYS_GEODETIC || static_cast<int>(crs.GetDatumKind()) != DATUM_WGS84) {
            showComputed(std::nullopt);
            return;
        }
        showComputed(HeightScale(WGS84_A, WGS84_F, coords.GetOrd1(), coords.GetOrd3()));
    } catch (const CVT::ErrorC&) {
        showComputed(std::nullopt);
    }
}

// Takes the scale without checking that there is one; OnF1Pressed has tested GetShownScale and
// called StoreValues before it gets here.
bool DetScale1StepDialogC::StoreToModel()
{
    DetCrdSysModelC* model = Model();
    model->Modified(true);
    model->SetScaleMethod1Step(GetMethod());
    model->SetPlaneScale(GetScaleValue());
    return model->IsModified();
}

// The record is not owned: the controller creates it before this dialog, and it has to outlive the
// dialog's last use of it. m_shownMethod starts equal to the selected choice and from then on
// names the method whose lines are on the screen.
DetScale2StepDialogC::DetScale2StepDialogC(unsigned short textAppId, DetCrdSysModelC* model, ScaleRecordT* record)
    : m_method(ABL::NewChoiceLine(CTRL_METHOD, TXT::LABEL_METHOD, {{ITEM_COMPOSED, METHOD_COMPOSED}, {TXT::ITEM_ENTERED, METHOD_ENTERED}},
                                  textAppId)),
      m_grid(NewScaleLine(CTRL_GRID, LABEL_GRID_SCALE, true, textAppId)),
      m_height(NewScaleLine(CTRL_HEIGHT, LABEL_HEIGHT_SCALE, true, textAppId)),
      m_scale(NewScaleLine(CTRL_SCALE, LABEL_SCALE, true, textAppId)),
      m_methodObserver(&DetScale2StepDialogC::OnMethodChanged, this), m_record(record),
      m_shownMethod(model->GetScaleMethod2Step())
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetTitleTok(TITLE_SCALE);
    SetHelpTok(HELP_SCALE);
    ABL::SelectChoice(m_method, m_shownMethod);
    (void)AddCtrl(m_method); // lines of their own: taken
    (void)InsertEmptyLine();
    (void)AddCtrl(m_grid);
    (void)AddCtrl(m_height);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_scale);
    RebuildLines();
    // Attached only after the stored method has been selected, so that this first selection does
    // not run OnMethodChanged on a half-built dialog.
    m_methodObserver.Attach(m_method->GetSubject());
    SetFunctionKey(GUI::FK_F4, FKDef(textAppId, TXT::KEY_FACTOR_FORM, FKDef::FLAG_ENABLED, this));
}

DetScale2StepDialogC::~DetScale2StepDialogC() = default;

int DetScale2StepDialogC::GetMethod() const { return static_cast<int>(ABL::SelectedChoice(m_method)); }

// Brings the three scale lines in step with the method and the number form. Composed shows all
// three with none editable, as the factors come from the sub-panels; entered hides the two factors
// and opens the scale line for input. It sets no values, so LoadFromModel has to follow when the
// form or the method has changed.
void DetScale2StepDialogC::RebuildLines()
{
    BeginDraw();
    const bool entered = GetMethod() == METHOD_ENTERED;
    for (GUI::ComboLineCtrlC* line : {m_grid, m_height, m_scale}) {
        SetScaleForm(*line, m_factorForm);
        line->SetInvisible(true); // drawn anew
        line->SetInvisible(false);
    }
    m_grid->SetInvisible(entered);
    m_height->SetInvisible(entered);
    (void)m_grid->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    (void)m_height->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    (void)m_scale->SetCtrlState(entered ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_FocusUnable);
    EndDraw();
}

void DetScale2StepDialogC::OnDialogActivated()
{
    LoadFromModel();
    GUI::StandardDialogC::OnDialogActivated();
}

// Fills the lines from the shared record, not from the model. A factor not yet given shows as an
// empty line, whatever number the record holds for it.
void DetScale2StepDialogC::LoadFromModel()
{
    ShowScale(*m_grid, m_factorForm, m_record->gridScaleGiven ? std::optional<double>(m_record->gridScale) : std::nullopt);
    ShowScale(*m_height, m_factorForm,
              m_record->heightScaleGiven ? std::optional<double>(m_record->heightScale) : std::nullopt);
    if (GetMethod() == METHOD_ENTERED) {
        ShowScale(*m_scale, m_factorForm, m_record->enteredScale);
    } else if (m_record->gridScaleGiven && m_record->heightScaleGiven) {
        // With a grid scale of 0.9996 and a height scale of 0.9999 the combined scale is
        // 0.99950004. If either factor is missing the line stays empty, and F1 then refuses to go
        // on.
        m_record->combinedScale = m_record->gridScale * m_record->heightScale;
        ShowScale(*m_scale, m_factorForm, m_record->combinedScale);
    } else {
        ShowScale(*m_scale, m_factorForm, std::nullopt);
    }
}

// Writes the shown lines back to the record. It goes by m_shownMethod and not by the choice line,
// because during a method change the choice already has the new value while the lines still belong
// to the old one. An empty line leaves the record's former value in place.
void DetScale2StepDialogC::StoreValues()
{
    if (m_shownMethod == METHOD_ENTERED) {
        if (const std::optional<double> scale = ScaleOf(*m_scale, m_factorForm)) {
            m_record->enteredScale = *scale;
        }
        return;
    }
    if (const std::optional<double> grid = ScaleOf(*m_grid, m_factorForm)) {
        m_record->gridScale = *grid;
    }
    if (const std::optional<double> height = ScaleOf(*m_height, m_factorForm)) {
        m_record->heightScale = *height;
    }
    if (const std::optional<double> scale = ScaleOf(*m_scale, m_factorForm)) {
        m_record->combinedScale = *scale;
    }
}

void DetScale2StepDialogC::OnMethodChanged(unsigned short event, unsigned long)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    // The order matters: storing has to come before m_shownMethod moves on, and the rebuild before
    // the load. The controller is told last, with the method sent as the event number, and shows
    // or hides F2 and F3 by it.
    StoreValues(); // the lines of the method shown until now
    m_shownMethod = GetMethod();
    RebuildLines();
    LoadFromModel();
    m_methodSubject.Notify(static_cast<unsigned short>(m_shownMethod), 0);
}

bool DetScale2StepDialogC::StoreToModel()
{
    DetCrdSysModelC* model = Model();
    model->Modified(true);
    model->SetScaleMethod2Step(GetMethod());
    const std::optional<double> scale = ScaleOf(*m_scale, m_factorForm);
    if (scale.has_value()) {
        model->SetPlaneScale(*scale);
    }
    return model->IsModified();
}

// Switches all three lines between the factor form and the deviation form while keeping the values
// and the focus.
void DetScale2StepDialogC::OnF4Pressed()
{
    GUI::BaseCtrlC* focused = GetFocusCtrl();
    const bool onLine = focused == m_grid || focused == m_height || focused == m_scale;
    if (onLine) {
        (void)SetFocusCtrl(m_method);
    }
    // Has to run before m_factorForm is flipped, since ScaleOf reads the text by that flag. In the
    // other order a number written in one form would be read as the other.
    StoreValues();
    m_factorForm = !m_factorForm;
    SetFunctionKey(GUI::FK_F4, FKDef(GetTxtApplicationId(), m_factorForm ? TXT::KEY_FACTOR_FORM : TXT::KEY_DEVIATION_FORM,
                                     FKDef::FLAG_ENABLED, this));
    RebuildLines();
    LoadFromModel();
    if (onLine) {
        (void)SetFocusCtrl(focused); // a line shown only keeps it on the method line
    }
    ActivateFunctionKeys();
}

// Builds one of the two dialogs and makes it active. m_record is created for two-step only, and
// that null test is how the rest of the controller tells the cases apart.
DetScalePanelControllerC::DetScalePanelControllerC(unsigned long textAppId, DetCrdSysModelC* model)
    : m_pointFocusObserver(&DetScalePanelControllerC::OnPointFocusChanged, this),
      m_methodObserver(&DetScalePanelControllerC::OnScaleMethodChanged, this)
{
    const auto app = static_cast<long>(textAppId);
    const auto text = static_cast<unsigned short>(textAppId);
    SetTxtApplicationId(app);
    SetFunctionKey(GUI::FK_F1, FKDef(app, TXT::CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    (void)SetModel(model);
    if (model->GetKind() == KIND_ONE_STEP) {
        auto* dialog = new DetScale1StepDialogC(text, model);
        (void)AddDialog(DLG_SCALE, dialog); // the first dialog: taken
        m_pointFocusObserver.Attach(dialog->GetFocusSubject());
    } else {
        m_record = std::make_unique<ScaleRecordT>();
        m_record->combinedScale = model->GetPlaneScale();
        // The entered method starts from the scale the model already has, so choosing it offers
        // the present value instead of an empty line.
        m_record->enteredScale = m_record->combinedScale;
        auto* dialog = new DetScale2StepDialogC(text, model, m_record.get());
        (void)AddDialog(DLG_SCALE, dialog);
        m_methodObserver.Attach(dialog->GetMethodSubject());
        // The observer reports changes only, so the keys for the method stored in the model are
        // set here directly.
        showSubPanelKeys(model->GetScaleMethod2Step() == DetScale2StepDialogC::METHOD_COMPOSED);
    }
    (void)SetActiveDialog(DLG_SCALE, false);
}

void DetScalePanelControllerC::showSubPanelKeys(bool shown)
{
    const auto app = GetTxtApplicationId();
    if (shown) {
        SetFunctionKey(GUI::FK_F2, FKDef(app, KEY_GRID_SCALE, FKDef::FLAG_ENABLED, this));
        SetFunctionKey(GUI::FK_F3, FKDef(app, KEY_HEIGHT_SCALE, FKDef::FLAG_ENABLED, this));
    } else {
        HideFunctionKey(GUI::FK_F2);
        HideFunctionKey(GUI::FK_F3);
    }
}

void DetScalePanelControllerC::OnPointFocusChanged(unsigned short event, unsigned long)
{
    // F5 is offered only while the focus is on the point line and the instrument is a GNSS one;
    // OnF5Pressed tests the instrument again for itself.
    if (event == PointScaleDialogC::EV_FOCUS_ON_POINT && IsGnssInstrument()) {
        SetFunctionKey(GUI::FK_F5, FKDef(GetTxtApplicationId(), TXT::KEY_MEASURE, FKDef::FLAG_ENABLED, this));
    } else {
        HideFunctionKey(GUI::FK_F5);
    }
    ActivateFunctionKeys();
}

void DetScalePanelControllerC::OnScaleMethodChanged(unsigned short method, unsigned long)
{
    showSubPanelKeys(method == DetScale2StepDialogC::METHOD_COMPOSED);
    ActivateFunctionKeys();
}

void DetScalePanelControllerC::openSubPanel(long id, GUI::ControllerC* panel)
{
    // Holds the new panel until the slot has accepted it. If AddController refuses, the panel is
    // deleted on return and the dialog stays active. The old controller under this id is destroyed
    // first to free the slot.
    std::unique_ptr<GUI::ControllerC> owned(panel);
    (void)DestroyController(id);
    if (AddController(id, owned.get(), false)) {
        owned.release(); // the slot owns it
        (void)SetActiveController(id, true);
    }
}

void DetScalePanelControllerC::OnF2Pressed()
{
    // The record is tested first because without it the active dialog is the one-step one and has
    // no two-step method to ask.
    if (m_record != nullptr && GetScale2StepDialog()->GetMethod() == DetScale2StepDialogC::METHOD_COMPOSED) {
        openSubPanel(SUB_GRID_SCALE, new DetGridScale2StepControllerC(static_cast<unsigned long>(GetTxtApplicationId()),
                                                                      Model()));
    }
}

void DetScalePanelControllerC::OnF3Pressed()
{
    if (m_record != nullptr && GetScale2StepDialog()->GetMethod() == DetScale2StepDialogC::METHOD_COMPOSED) {
        openSubPanel(SUB_HEIGHT_SCALE, new DetHeightScale2StepControllerC(
                                           static_cast<unsigned long>(GetTxtApplicationId()), Model()));
    }
}

void DetScalePanelControllerC::OnF5Pressed()
{
    if (m_record == nullptr && IsGnssInstrument()) {
        (void)OpenSurveyScreen(*this, SUB_SURVEY);
    }
}

// Takes over the result of a closed sub-panel or survey screen, then destroys it and returns to
// the scale dialog. The result has to be read before DestroyController, which ends the object it
// comes from.
void DetScalePanelControllerC::OnActiveControllerClosed(long id, long kind)
{
    // Quit on the survey screen is left out: it falls through to the normal return to the scale
    // dialog.
    if (kind == GUI::EC_KEY_QUIT && id != SUB_SURVEY) {
        (void)Close(GUI::EC_KEY_QUIT, false); // quit on a sub-panel quits the application
        return;
    }
    if (id == SUB_SURVEY) {
        if (ABL::SurveyModelC* survey = MeasuredSurvey(*this, id, kind); survey != nullptr && m_record == nullptr) {
            GetScale1StepDialog()->SetMeasuredPoint(survey->GetPointId(), survey->GetPointRef());
        }
    } else if (kind != GUI::EC_KEY_BACK && m_record != nullptr) {
        // Back skips this block, so the factors given earlier stay. Otherwise GetScale writes the
        // factor into the record and its result becomes the given flag; a panel that delivers none
        // therefore empties the line and the combined scale.
        if (id == SUB_GRID_SCALE) {
            const auto* grid = dynamic_cast<const DetGridScale2StepControllerC*>(GetController(id));
            m_record->gridScaleGiven = grid != nullptr && grid->GetScale(m_record->gridScale);
        } else if (id == SUB_HEIGHT_SCALE) {
            const auto* height = dynamic_cast<const DetHeightScale2StepControllerC*>(GetController(id));
            m_record->heightScaleGiven = height != nullptr && height->GetScale(m_record->heightScale);
        }
        GetScale2StepDialog()->LoadFromModel();
    }
    (void)DestroyController(id);
    (void)SetActiveDialog(DLG_SCALE, true);
}

void DetScalePanelControllerC::OnF1Pressed()
{
    const auto app = static_cast<unsigned long>(GetTxtApplicationId());
    if (m_record == nullptr) {
        DetScale1StepDialogC* dialog = GetScale1StepDialog();
        if (!dialog->GetShownScale().has_value()) {
            (void)ShowDetMessage(MSG_ENTER_HEIGHT_SCALE, app);
            return;
        }
        dialog->StoreValues();
        (void)dialog->StoreToModel();
    } else {
        DetScale2StepDialogC* dialog = GetScale2StepDialog();
        if (!ScaleOf(*dialog->GetScaleLine(), dialog->IsFactorForm()).has_value()) {
            (void)ShowDetMessage(m_record->gridScaleGiven ? MSG_ENTER_HEIGHT_SCALE : MSG_ENTER_GRID_SCALE, app);
            return;
        }
        dialog->StoreValues();
        (void)dialog->StoreToModel();
    }
    if (DetermineWithOnePoint()) {
        (void)Close(GUI::EC_KEY_CONT, false);
    }
}

// Determines the two shifts from the common point with rotation and scale held, and returns false
// after showing a message if that fails. The model's pairs are replaced only after the calculation
// has succeeded, but the residual maxima are set to zero at the start and stay so on failure.
bool DetScalePanelControllerC::DetermineWithOnePoint()
{
    DetCrdSysModelC* model = Model();
    const auto app = static_cast<unsigned long>(GetTxtApplicationId());
    model->SetMaxResidualOrd1(0);
    model->SetMaxResidualOrd2(0);
    model->SetMaxResidualHeight(0);
    const ODM::DbHelmert2dTrfParamC* held = model->GetPlaneParameters();
    // Without plane parameters the values are those of no change: rotation 0 and scale 1.
    const double rotation = held != nullptr ? held->GetRotation() : 0.0;
    const double scale = held != nullptr ? held->GetScale() : 1.0;
    const ODM::DbTransformationC* transformation = model->GetTransformation();
    const auto* hybrid = transformation != nullptr
                             ? dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(transformation->GetTransformationParameters())
                             : nullptr;
    // The height kind is taken from these parameters further down, so there is no going on without
    // them.
    if (hybrid == nullptr) {
        ShowDbError(ODM::DbErrorC(20014)); // not a one-step or two-step transformation
        return false;
    }
    CVT::ControlPointPairSetC pairs;
    try {
        ABL::TransactionManagerC transaction; // the stored parts are read in it
        transaction.Begin(false, true);
        const CVT::TransformationSetC system = BuildCvtSystem(*model, DATUM_TWO_STEP);
        // Committed before the calculation starts, so the transaction spans only the reading of
        // the stored parts.
        transaction.Commit();
        for (const CVT::ControlPointPairC& pair : model->GetCtrlPntPairs()) {
            pairs.AddControlPointPair(pair);
        }
        CVT::Helmert2dTrfParamC plane;
        plane.SetFlags(FLAGS_SHIFTS_ONLY);
        plane.SetModelKind(CVT::TransformationModelKindT(MODEL_KIND_CENTROID));
        // Neutral start values; the rotation and scale to be held are passed separately as the
        // pair `kept`, rotation first.
        plane.SetRotation(0);
        plane.SetScale(1);
        CVT::Approx1dTrfParamC vertical;
        const ODM::DbTransformationC* heightPart = model->GetHeightTransformation();
        // The stored height parameters are copied over only if they are of this type. With no
        // height part, or another kind, the vertical parameters keep their defaults apart from the
        // height kind set below.
        if (const auto* approx = heightPart != nullptr
                                     ? dynamic_cast<const ODM::DbApprox1dTrfParamC*>(heightPart->GetTransformationParameters())
                                     : nullptr) {
            vertical.SetFlags(approx->GetFlags());
            vertical.SetParA(approx->GetParA());
            vertical.SetParB(approx->GetParB());
            vertical.SetParC(approx->GetParC());
            vertical.SetX0(approx->GetX0());
            vertical.SetY0(approx->GetY0());
        }
        vertical.SetHeightKind(hybrid->GetHeightKind());
        // The shifts are about the common point: the rotation and scale
        // set on the panels turn and scale about it.
        const std::pair<double, double> kept(rotation, scale);
        CVT::DeterminationC determination;
        RunHybridDetermination(*model, system, determination, pairs, plane, vertical, &kept);
    } catch (const CVT::ErrorC& error) {
        ShowDeterminationError(error, app);
        return false;
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
        return false;
    }
    std::vector<CVT::ControlPointPairC>& modelPairs = model->GetCtrlPntPairs();
    // Pairs are matched by index, in the order they were added above. The double bound guards
    // against the two lists differing in length.
    for (std::size_t i = 0; i < modelPairs.size() && i < pairs.GetNumItems(); ++i) {
        modelPairs[i] = pairs.At(static_cast<unsigned long>(i));
    }
    // Has to follow the copying back, as the maxima are taken from the pairs just updated.
    StoreResidualMaxima(*model, modelPairs);
    return true;
}

} // namespace DET
