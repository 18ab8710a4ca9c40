/*
 * Gives the grid scale and the height scale of a two-step system, worked out at a point or typed
 * in, each in a dialog with its own small controller. RebuildLines creates the lines the chosen
 * method needs, fills them from the kept members and ends in the subclass's ComputeScale, which
 * passes its result to showComputed; an empty result blanks the scale line. Members carry the
 * point, height and scale over a rebuild, since the lines themselves are deleted. A blank scale
 * line stops F1, so a panel closed by that key has a scale for GetScale to hand on.
 */
#include "DET_ScaleSubPanels.h"

#include "DET_AngleLines.h"
#include "DET_CvtSystem.h"
#include "DET_Kinds.h"
#include "DET_Messages.h"
#include "DET_PointLists.h"
#include "DET_Texts.h"

#include "Api/ODM_DbEllipsoid.h"
#include "Api/ODM_DbError.h"
#include "CVT_Converter.h"
#include "CVT_Error.h"
#include "CVT_MapProjection.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"

namespace DET {

namespace {

constexpr unsigned short LABEL_HEIGHT = 118;
constexpr unsigned short NOTE_HEIGHT_SCALE = 186;
// Bounds the typed height on both sides, from -20000 to 20000.
constexpr double HEIGHT_LIMIT = 20000;

// Start value of the height line: the third ordinate of the first pair's destination point. The
// empty test comes first because front() on an empty list is undefined; without a pair the height
// starts at 0.
double commonPointHeight(const DetCrdSysModelC& model)
{
    return model.GetCtrlPntPairs().empty()
               ? 0.0
               : model.GetCtrlPntPairs().front().GetDestinationPoint().GetCoordinatePoint().GetOrd3();
}

} // namespace

// The model must not be null, as its plane scale is read at once for the first value of m_scale.
// ComputeScale is still pure virtual while this constructor runs, so RebuildLines is left to the
// constructors of the subclasses. Until they call it there is no scale line.
PointScaleDialogC::PointScaleDialogC(unsigned short textAppId, DetCrdSysModelC* model, const LayoutT& layout,
                                     int method, const StringC& pointId, double height)
    : m_text(textAppId), m_layout(layout), m_method(nullptr),
      m_methodObserver(&PointScaleDialogC::OnMethodChanged, this),
      m_pointObserver(&PointScaleDialogC::OnPointChanged, this),
      m_heightObserver(&PointScaleDialogC::OnHeightChanged, this), m_height(height), m_scale(model->GetPlaneScale()),
      m_pointId(pointId)
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetTitleTok(layout.title);
    SetHelpTok(layout.help);
    m_method = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox);
    m_method->SetId(CTRL_METHOD);
    m_method->SetTextTok(TXT::LABEL_METHOD, textAppId);
    for (const auto& [token, value] : layout.methods) {
        (void)m_method->GetComboBoxCtrl()->AddItemTok(token, textAppId, value); // ids of their own
    }
    ABL::SelectChoice(m_method, method);
    (void)AddCtrl(m_method); // a line of its own: taken
    // The key starts with the factor text to agree with m_factorForm, which starts true;
    // OnF4Pressed changes both together.
    SetFunctionKey(GUI::FK_F4, FKDef(textAppId, TXT::KEY_FACTOR_FORM, FKDef::FLAG_ENABLED, this));
}

PointScaleDialogC::~PointScaleDialogC() { removeBuiltLines(); }

int PointScaleDialogC::GetMethod() const { return static_cast<int>(ABL::SelectedChoice(m_method)); }

// Needs a built scale line: m_scaleLine is dereferenced without a test. The text is read in the
// form currently shown, so m_factorForm must match what the line displays.
std::optional<double> PointScaleDialogC::GetShownScale() const { return ScaleOf(*m_scaleLine, m_factorForm); }

void PointScaleDialogC::removeBuiltLines()
{
    // The observers let go first, because the subjects they watch belong to lines deleted just
    // below.
    m_pointObserver.Detach();
    m_heightObserver.Detach();
    for (GUI::BaseCtrlC* line : m_built) {
        // Only a line the dialog gives back is deleted here; one it does not release is left
        // alone, which avoids a double delete.
        if (RemoveCtrl(line)) {
            delete line; // handed back
        }
    }
    m_built.clear();
    // Other methods test these pointers to learn which lines exist, so they must not outlive the
    // lines. The scale line is the exception: it is used untested, and a rebuild has to make a new
    // one straight away.
    m_points = nullptr;
    m_heightLine = nullptr;
    m_scaleLine = nullptr;
}

void PointScaleDialogC::RebuildLines()
{
    BeginDraw();
    removeBuiltLines();
    const auto add = [this](GUI::BaseCtrlC* line) {
        (void)AddCtrl(line); // a new line: taken
        m_built.push_back(line);
    };
    // Made before the method's own lines but added after them, so that the entered branch can
    // unlock it while it still ends up below them.
    m_scaleLine = NewScaleLine(CTRL_SCALE, m_layout.scaleLabel, m_factorForm, m_text);
    const int method = GetMethod();
    if (method == METHOD_AT_POINT) {
        m_built.push_back(InsertEmptyLine());
        m_points = NewPointList(CTRL_POINT, m_layout.pointLabel, m_layout.wgs84Points, m_text);
        add(m_points);
        m_pointObserver.Attach(m_points->GetSubject());
        m_built.push_back(InsertEmptyLine());
    } else if (method == m_layout.heightMethod) {
        m_built.push_back(InsertEmptyLine());
        m_heightLine = ABL::NewValueLine(CTRL_HEIGHT, LABEL_HEIGHT, GUI::ComboLineCtrlC::IC_Distance, -HEIGHT_LIMIT,
                                         HEIGHT_LIMIT, -1);
        m_heightLine->SetTextTok(LABEL_HEIGHT, m_text);
        add(m_heightLine);
        m_heightObserver.Attach(m_heightLine->GetSubject());
        m_built.push_back(InsertEmptyLine());
    } else {
        // Three empty lines stand in for the empty line, point or height line, and empty line of
        // the other methods. The scale line thus stays on the same row whichever method is chosen.
        for (int i = 0; i < 3; ++i) {
            m_built.push_back(InsertEmptyLine());
        }
        (void)m_scaleLine->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite);
    }
    add(m_scaleLine);
    if (m_layout.note) {
        auto* note = new GUI::TextCtrlC;
        note->SetTextTok(NOTE_HEIGHT_SCALE, m_text);
        add(note);
    }
    EndDraw();
    // The kept scale is shown first and ComputeScale then replaces or blanks it. For an entered
    // scale ComputeScale returns at once, so the kept value stays; in the reverse order a blanked
    // line would be filled again with an old scale.
    LoadFromModel();
    ComputeScale();
}

void PointScaleDialogC::OnDialogActivated()
{
    m_method->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, CTRL_METHOD);
    GUI::StandardDialogC::OnDialogActivated();
}

void PointScaleDialogC::OnChildFocusGot(unsigned short id)
{
    m_focus.Notify(m_points != nullptr && id == CTRL_POINT ? EV_FOCUS_ON_POINT : EV_FOCUS_ELSEWHERE, 0);
}

void PointScaleDialogC::OnMethodChanged(unsigned short event, unsigned long)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    // Must come before the rebuild, which deletes the lines read here. The method line already
    // holds the new choice while the other lines are still those of the old one, which is why
    // StoreValues goes by the line pointers and not by the method.
    StoreValues();
    RebuildLines();
}

void PointScaleDialogC::OnPointChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        ComputeScale();
    }
}

void PointScaleDialogC::OnHeightChanged(unsigned short event, unsigned long)
{
    // Waits for the finished entry, unlike the point list, which recomputes on a change of
    // selection.
    if (event == GUI::ComboLineCtrlC::EV_ENTERED && m_heightLine != nullptr) {
        m_height = ABL::ValueOf(m_heightLine);
        ComputeScale();
    }
}

// Fills the lines from the dialog's own members; the model itself is not read here. An empty point
// id leaves the list's selection as it is.
void PointScaleDialogC::LoadFromModel()
{
    if (m_points != nullptr && !m_pointId.IsEmpty()) {
        (void)m_points->SelectedPoint(m_pointId, false); // no longer listed: as it was
    }
    if (m_heightLine != nullptr) {
        ABL::ShowValue(m_heightLine, m_height);
    }
    ShowScale(*m_scaleLine, m_factorForm, m_scale);
}

void PointScaleDialogC::StoreValues()
{
    if (m_points != nullptr) {
        m_pointId = m_points->GetSelectedPointStr(false);
    }
    if (m_heightLine != nullptr) {
        m_height = ABL::ValueOf(m_heightLine);
    }
    // An empty line leaves m_scale at its last value.
    if (const std::optional<double> scale = GetShownScale()) {
        m_scale = *scale;
    }
    storeMethod(GetMethod());
}

void PointScaleDialogC::OnF4Pressed()
{
    const bool hadFocus = m_scaleLine->HasFocus();
    if (hadFocus) {
        (void)SetFocusCtrl(m_method);
    }
    // Read before the form is switched, since the text is only meaningful in the old form. A
    // factor of 0.9996, for example, becomes a deviation of -0.0004 from 1, while m_scale stays
    // 0.9996. An empty line stays empty in the new form.
    const std::optional<double> shown = GetShownScale();
    if (shown.has_value()) {
        m_scale = *shown;
    }
    m_factorForm = !m_factorForm;
    SetScaleForm(*m_scaleLine, m_factorForm);
    ShowScale(*m_scaleLine, m_factorForm, shown);
    m_scaleLine->SetInvisible(true); // drawn anew
    m_scaleLine->SetInvisible(false);
    SetFunctionKey(GUI::FK_F4, FKDef(m_text, m_factorForm ? TXT::KEY_FACTOR_FORM : TXT::KEY_DEVIATION_FORM,
                                     FKDef::FLAG_ENABLED, this));
    if (hadFocus) {
        (void)SetFocusCtrl(m_scaleLine);
    }
    ActivateFunctionKeys();
}

// Without a point list only the id is kept, and the next rebuild that makes a list selects it.
// With one, the notification sent after the selection runs OnPointChanged and so ComputeScale.
void PointScaleDialogC::SetMeasuredPoint(const StringC& pointId, const ODM::DbTechnicalPointRefC& point)
{
    m_pointId = pointId;
    LoadFromModel();
    if (m_points != nullptr) {
        SelectMeasuredPoint(*m_points, point);
        m_points->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, CTRL_POINT);
    }
}

// Callers check that the point list exists before calling. A missing choice brings a message and
// moves the focus to the list; a database error only blanks the scale line.
std::optional<SDI::PositionC> PointScaleDialogC::pointPosition()
{
    try {
        std::optional<SDI::PositionC> position = SelectedPosition(*m_points);
        if (!position.has_value()) {
            (void)ShowDetMessage(MSG_CHOOSE_POINT, m_text);
            (void)SetFocusCtrl(m_points);
            showComputed(std::nullopt);
        }
        return position;
    } catch (const ODM::DbErrorC&) {
        showComputed(std::nullopt);
        return std::nullopt;
    }
}

// An empty result blanks the line but keeps m_scale, so GetScaleValue alone does not tell whether
// a scale is shown.
void PointScaleDialogC::showComputed(std::optional<double> scale)
{
    if (scale.has_value()) {
        m_scale = *scale;
    }
    ShowScale(*m_scaleLine, m_factorForm, scale);
}

// The height method -1 matches no entry of the method list, so RebuildLines chooses between the
// point list and the typed scale only. The height argument 0 goes unused for the same reason.
DetGridScale2StepDialogC::DetGridScale2StepDialogC(unsigned short textAppId, DetCrdSysModelC* model)
    : PointScaleDialogC(textAppId, model, {181, 183, {{171, 0}, {6563, 1}}, 170, 169, false, -1, 1, false},
                        model->GetGridScaleMethod(),
                        model->GetCtrlPntPairs().empty()
                            ? StringC()
                            : StringC(model->GetCtrlPntPairs().front().GetDestinationPoint().GetPointId()),
                        0)
{
    RebuildLines();
}

void DetGridScale2StepDialogC::storeMethod(int method) { Model()->SetGridScaleMethod(method); }

void DetGridScale2StepDialogC::ComputeScale()
{
    if (GetMethod() != METHOD_AT_POINT || GetPointList() == nullptr) {
        return;
    }
    const std::optional<SDI::PositionC> point = pointPosition();
    if (!point.has_value()) {
        return;
    }
    const SDI::CoordinateReferenceSystemC& crs = point->GetCRS();
    const DetCrdSysModelC* model = Model();
    // The projection's scale factor is taken from grid coordinates on the local datum; a point of
    // another kind, or a system without ellipsoid or projection, leaves the line empty.
    if (static_cast<int>(crs.GetSystemKind()) != SYS_GRID || static_cast<int>(crs.GetDatumKind()) != DATUM_LOCAL ||
        model->GetEllipsoid() == nullptr || model->GetProjection() == nullptr) {
        showComputed(std::nullopt);
        return;
    }
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        // The system is returned by value, so the transaction can end before the factor is
        // computed from it.
        const CVT::TransformationSetC system = BuildCvtSystem(*model, DATUM_TWO_STEP);
        transaction.Commit();
        showComputed(CVT::MapProjectionC(system.GetProjection(), system.GetReferenceEllipsoid())
                         .GetPosScaleFactor(true, point->GetCoords().GetOrd1(), point->GetCoords().GetOrd2()));
    } catch (const CVT::ErrorC&) {
        showComputed(std::nullopt);
    } catch (const ODM::DbErrorC&) {
        showComputed(std::nullopt);
    }
}

// Method 1 is the height line and method 2 the typed scale. The list starts on the model's
// reference point, the height on that of the common point.
DetHeightScale2StepDialogC::DetHeightScale2StepDialogC(unsigned short textAppId, DetCrdSysModelC* model)
    : PointScaleDialogC(textAppId, model, {182, 184, {{171, 0}, {172, 1}, {6563, 2}}, 173, 51, false, 1, 2, true},
                        model->GetHeightScaleMethod(), model->GetRefPointId(), commonPointHeight(*model))
{
    RebuildLines();
}

void DetHeightScale2StepDialogC::storeMethod(int method) { Model()->SetHeightScaleMethod(method); }

void DetHeightScale2StepDialogC::ComputeScale()
{
    const int method = GetMethod();
    const DetCrdSysModelC* model = Model();
    std::optional<SDI::PositionC> position;
    if (method == METHOD_AT_POINT) {
        if (GetPointList() == nullptr || !(position = pointPosition()).has_value()) {
            return;
        }
    } else if (method == 1) {
        // The common point keeps its position but takes the typed height, which is then declared
        // ellipsoidal. Both changes are made on copies and have to be set back into the position.
        if (model->GetCtrlPntPairs().empty()) {
            showComputed(std::nullopt);
            return;
        }
        position = ControlPointPosition(model->GetCtrlPntPairs().front().GetDestinationPoint());
        SDI::CoordinatePointC coords = position->GetCoords();
        coords.SetOrd3(Height());
        position->SetCoords(coords);
        SDI::CoordinateReferenceSystemC crs = position->GetCRS();
        crs.SetHeightKind(SDI::CoordinateReferenceSystemC::HeightKindT(HEIGHT_ELLIPSOIDAL));
        position->SetCRS(crs);
    } else {
        return; // entered
    }
    const ODM::DbEllipsoidC* ellipsoid = model->GetEllipsoid();
    if (ellipsoid == nullptr || model->GetProjection() == nullptr) {
        showComputed(std::nullopt);
        return;
    }
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        CVT::TransformationSetC system = BuildCvtSystem(*model, DATUM_TWO_STEP);
        transaction.Commit();
        // An ellipsoidal height converts without a geoid model; for a height of another kind the
        // model stays in the system. The typed height of method 1 always takes this branch.
        if (static_cast<int>(position->GetCRS().GetHeightKind()) == HEIGHT_ELLIPSOIDAL) {
            system.SetGeoidModel(nullptr); // not needed
        }
        CVT::ConverterC converter;
        converter.InitializeFromTransformationSet(system);
        SDI::PositionC local;
        converter.Convert2LocalEllipsoidalPosition(*position, local);
        // The radius R depends on the ellipsoid and the point's first ordinate, h is its local
        // ellipsoidal height. With R = 6380000 and h = 638, R / (R + h) is about 0.9999.
        showComputed(HeightScale(ellipsoid->GetSemiMajorAxis(), ellipsoid->GetFlattening(), local.GetCoords().GetOrd1(),
                                 local.GetCoords().GetOrd3()));
    } catch (const CVT::ErrorC&) {
        showComputed(std::nullopt);
    } catch (const ODM::DbErrorC&) {
        showComputed(std::nullopt);
    }
}

namespace {

void defineKeys(GUI::ControllerC& panel, long app)
{
    panel.SetTxtApplicationId(app);
    panel.SetFunctionKey(GUI::FK_F1, FKDef(app, TXT::CONT, FKDef::FLAG_ENABLED, &panel));
    panel.SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, &panel));
}

// False while the scale line is blank, with the caller's variable untouched. The value comes from
// m_scale, which a typed scale reaches only through StoreValues or F4, so it is to be read after
// F1 has stored it.
bool scaleOf(const PointScaleDialogC* dialog, double& scale)
{
    if (dialog == nullptr || !dialog->GetShownScale().has_value()) {
        return false;
    }
    scale = dialog->GetScaleValue();
    return true;
}

} // namespace

DetGridScale2StepControllerC::DetGridScale2StepControllerC(unsigned long textAppId, DetCrdSysModelC* model)
{
    defineKeys(*this, static_cast<long>(textAppId));
    (void)SetModel(model);
    (void)AddDialog(DLG_SCALE, new DetGridScale2StepDialogC(static_cast<unsigned short>(textAppId), model));
    (void)SetActiveDialog(DLG_SCALE, false);
}

bool DetGridScale2StepControllerC::GetScale(double& scale) const { return scaleOf(GetScaleDialog(), scale); }

void DetGridScale2StepControllerC::OnF1Pressed()
{
    if (!GetScaleDialog()->GetShownScale().has_value()) {
        (void)ShowDetMessage(MSG_ENTER_GRID_SCALE, static_cast<unsigned long>(GetTxtApplicationId()));
        return;
    }
    // Stored before closing, so that a typed scale is already in m_scale when GetScale is called.
    GetScaleDialog()->StoreValues();
    (void)Close(GUI::EC_KEY_CONT, false);
}

DetHeightScale2StepControllerC::DetHeightScale2StepControllerC(unsigned long textAppId, DetCrdSysModelC* model)
{
    defineKeys(*this, static_cast<long>(textAppId));
    (void)SetModel(model);
    (void)AddDialog(DLG_SCALE, new DetHeightScale2StepDialogC(static_cast<unsigned short>(textAppId), model));
    (void)SetActiveDialog(DLG_SCALE, false);
}

bool DetHeightScale2StepControllerC::GetScale(double& scale) const { return scaleOf(GetScaleDialog(), scale); }

void DetHeightScale2StepControllerC::OnF1Pressed()
{
    if (!GetScaleDialog()->GetShownScale().has_value()) {
        (void)ShowDetMessage(MSG_ENTER_HEIGHT_SCALE, static_cast<unsigned long>(GetTxtApplicationId()));
        return;
    }
    GetScaleDialog()->StoreValues();
    (void)Close(GUI::EC_KEY_CONT, false);
}

void DetHeightScale2StepControllerC::OnF5Pressed() { (void)OpenSurveyScreen(*this, SUB_SURVEY); }

void DetHeightScale2StepControllerC::OnActiveControllerClosed(long id, long kind)
{
    // The survey is read while its controller still exists, hence before DestroyController.
    // Without a measured point the dialog keeps its values and is simply made active again.
    if (ABL::SurveyModelC* survey = MeasuredSurvey(*this, id, kind)) {
        GetScaleDialog()->SetMeasuredPoint(survey->GetPointId(), survey->GetPointRef());
    }
    (void)DestroyController(id);
    (void)SetActiveDialog(DLG_SCALE, true);
}

} // namespace DET
