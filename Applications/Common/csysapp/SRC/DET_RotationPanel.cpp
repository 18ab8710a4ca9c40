/*
 * Lets the user fix the rotation of the plane transformation by one of four methods: none,
 * entered, from the convergence at a reference point, or from a computed and a known azimuth. The
 * dialog rebuilds its lines whenever the method changes, and observers on the input lines
 * recompute the rotation. The model carries the inputs across: they are stored before lines are
 * deleted or a sub-panel opens, and loaded again afterwards. The controller follows focus and
 * method to set F2 and F5, runs the sub-panels, and on F1 stores the result and closes.
 */
#include "DET_RotationPanel.h"

#include "DET_AngleLines.h"
#include "DET_CompAzimuthPanel.h"
#include "DET_Kinds.h"
#include "DET_Messages.h"
#include "DET_PointLists.h"
#include "DET_Texts.h"
#include "DET_Utilities.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "Api/ODM_DbTransformationSet.h"
#include "CVT_Converter.h"
#include "CVT_Error.h"
#include "CVT_GeoidModel.h"
#include "CVT_MapProjection.h"
#include "CVT_TESSELModel.h"
#include "CVT_TransformationSet.h"
#include "MAT_Survey.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_CommonDbList.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_CoordSysRecords.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_OdmCvtAssignment.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"

#include <memory>
#include <optional>

namespace DET {

namespace {

constexpr unsigned short TITLE_ROTATION = 102;
constexpr unsigned short HELP_ROTATION = 103;
constexpr unsigned short ITEM_NONE = 91;
constexpr unsigned short ITEM_CONVERGENCE = 92;
constexpr unsigned short ITEM_AZIMUTHS = 93;
constexpr unsigned short LABEL_ROTATION = 159;
constexpr unsigned short LABEL_CRD_SYS = 160;
constexpr unsigned short LABEL_REF_POINT = 50;
constexpr unsigned short LABEL_FROM = 111;
constexpr unsigned short LABEL_TO = 112;
constexpr unsigned short LABEL_COMPUTED = 158;
constexpr unsigned short LABEL_COMPUTED_BEARING = 161;
constexpr unsigned short LABEL_KNOWN = 113;
constexpr unsigned short LABEL_KNOWN_BEARING = 162;
constexpr unsigned short KEY_COMPUTE_AZIMUTH = 110;

// Two result codes count as an azimuth; with another code the outputs must not be used.
bool azimuthDelivered(long code) { return code == MAT::RC_PLANE || code == MAT::RC_PLANE_AND_HEIGHT; }

} // namespace

// The method is selected and the lines are built before m_methodObserver is attached, so the
// set-up does not run OnMethodChanged. The starting method is the model's for its kind; one-step
// and two-step systems keep separate ones.
DetRotationDialogC::DetRotationDialogC(unsigned short textAppId, DetCrdSysModelC* model)
    : m_text(textAppId),
      m_method(ABL::NewChoiceLine(CTRL_METHOD, TXT::LABEL_METHOD,
                                  {{ITEM_NONE, METHOD_NONE}, {TXT::ITEM_ENTERED, METHOD_ENTERED},
                                   {ITEM_CONVERGENCE, METHOD_CONVERGENCE}, {ITEM_AZIMUTHS, METHOD_AZIMUTHS}},
                                  textAppId)),
      m_methodObserver(&DetRotationDialogC::OnMethodChanged, this),
      m_crdSysObserver(&DetRotationDialogC::OnConvergenceInputChanged, this),
      m_refPointObserver(&DetRotationDialogC::OnConvergenceInputChanged, this),
      m_fromObserver(&DetRotationDialogC::OnAzimuthPointChanged, this),
      m_toObserver(&DetRotationDialogC::OnAzimuthPointChanged, this),
      m_knownObserver(&DetRotationDialogC::OnKnownAzimuthChanged, this),
      m_formatObserver(&DetRotationDialogC::OnAngleFormatChanged, this)
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetTitleTok(TITLE_ROTATION);
    SetHelpTok(HELP_ROTATION);
    ABL::SelectChoice(m_method, model->GetKind() == KIND_TWO_STEP ? model->GetRotMethod2Step()
                                                                    : model->GetRotMethod1Step());
    (void)AddCtrl(m_method); // a line of its own: taken
    RebuildLines();
    m_methodObserver.Attach(m_method->GetSubject());
    m_formatObserver.Attach(GUI::ConfigC::GetFormatAngleHorizSubject());
}

DetRotationDialogC::~DetRotationDialogC()
{
    // The angle format subject belongs to the configuration and not to a line of this dialog, so
    // removing the built lines would not end this observation.
    m_formatObserver.Detach();
    removeBuiltLines();
}

int DetRotationDialogC::GetMethod() const { return static_cast<int>(ABL::SelectedChoice(m_method)); }

// Lines added this way are recorded in m_built and vanish with the next rebuild; the method line
// is added directly and stays.
void DetRotationDialogC::add(GUI::BaseCtrlC* line)
{
    (void)AddCtrl(line); // a new line: taken
    m_built.push_back(line);
}

void DetRotationDialogC::addEmptyLines(int count)
{
    for (int i = 0; i < count; ++i) {
        m_built.push_back(InsertEmptyLine());
    }
}

// Takes out the lines of the current method and sets their pointers to null, which the rest of the
// class reads as "not part of this method".
void DetRotationDialogC::removeBuiltLines()
{
    // Observers let go first, while the subjects they watch still exist.
    m_crdSysObserver.Detach();
    m_refPointObserver.Detach();
    m_fromObserver.Detach();
    m_toObserver.Detach();
    m_knownObserver.Detach();
    for (GUI::BaseCtrlC* line : m_built) {
        // Deleted only when the dialog gave the line back; otherwise it is not ours to delete.
        if (RemoveCtrl(line)) {
            delete line; // handed back
        }
    }
    m_built.clear();
    m_crdSys = nullptr;
    m_refPoint = nullptr;
    m_from = nullptr;
    m_to = nullptr;
    m_computed = nullptr;
    m_known = nullptr;
    m_rotation = nullptr;
}

// Replaces the lines by those of the selected method. The layouts fill the same height above the
// rotation line, so it stays in place: convergence takes 1 empty line, 2 lists and 3 empty lines,
// azimuths 1 empty line, 4 lines and 2 halves, the other methods 6 empty lines. The new lines hold
// no model values yet, so callers go on to LoadFromModel.
void DetRotationDialogC::RebuildLines()
{
    BeginDraw();
    removeBuiltLines();
    m_rotation = NewAngleLine(CTRL_ROTATION, LABEL_ROTATION, LABEL_ROTATION, m_text);
    m_rotation->GetValueInputCtrl()->SetEmpty();
    const int method = GetMethod();
    switch (method) {
    case METHOD_CONVERGENCE:
        addEmptyLines(1);
        m_crdSys = dynamic_cast<ABL::CommonDbListLineC*>(
            ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(ABL::COMBO_LINE_COORD_SYSTEM, nullptr, 0));
        // Without this line the method still shows, but ComputeConvergenceRotation returns false
        // and the rotation stays empty.
        if (m_crdSys != nullptr) {
            m_crdSys->SetId(CTRL_CRD_SYS);
            m_crdSys->SetTextTok(LABEL_CRD_SYS, m_text);
            add(m_crdSys);
            m_crdSysObserver.Attach(m_crdSys->GetSubject());
        }
        m_refPoint = NewPointList(CTRL_REF_POINT, LABEL_REF_POINT, true, m_text);
        add(m_refPoint);
        // Attached after the line is added; removeBuiltLines detaches it before the line is
        // deleted.
        m_refPointObserver.Attach(m_refPoint->GetSubject());
        addEmptyLines(3);
        break;
    case METHOD_AZIMUTHS:
        addEmptyLines(1);
        m_from = NewPointList(CTRL_FROM, LABEL_FROM, true, m_text);
        add(m_from);
        m_fromObserver.Attach(m_from->GetSubject());
        m_to = NewPointList(CTRL_TO, LABEL_TO, true, m_text);
        add(m_to);
        m_toObserver.Attach(m_to->GetSubject());
        m_computed = NewAngleLine(CTRL_COMPUTED, LABEL_COMPUTED, LABEL_COMPUTED_BEARING, m_text);
        (void)m_computed->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
        add(m_computed);
        m_built.push_back(InsertEmptyLineHalf());
        m_known = NewAngleLine(CTRL_KNOWN, LABEL_KNOWN, LABEL_KNOWN_BEARING, m_text);
        add(m_known);
        m_knownObserver.Attach(m_known->GetSubject());
        m_built.push_back(InsertEmptyLineHalf());
        break;
    default: addEmptyLines(6); break;
    }
    (void)m_rotation->SetCtrlState(method == METHOD_ENTERED ? GUI::BaseCtrlC::CS_ReadWrite
                                                            : GUI::BaseCtrlC::CS_FocusUnable);
    // Created first but added last, so that it comes below the lines of the method. It can be
    // edited only for the entered method; otherwise it shows a result.
    add(m_rotation);
    EndDraw();
}

void DetRotationDialogC::OnDialogActivated()
{
    LoadFromModel();
    // Runs OnMethodChanged as if the user had chosen the method, which rebuilds the lines, loads
    // them again and tells the controller to set its keys.
    m_method->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, CTRL_METHOD);
    GUI::StandardDialogC::OnDialogActivated();
}

// Passes the focused line on together with the method, since the controller needs both to decide
// on F2 and F5.
void DetRotationDialogC::OnChildFocusGot(unsigned short id)
{
    m_focus.Notify(id, static_cast<unsigned long>(GetMethod()));
}

// Puts the model's inputs into the lines that exist for the method, then shows the rotation. For
// convergence and azimuths it is computed again from those lines, so they have to be filled first;
// a rotation stored in the model is shown only for the entered method.
void DetRotationDialogC::LoadFromModel()
{
    const DetCrdSysModelC* model = Model();
    if (m_crdSys != nullptr) {
        (void)m_crdSys->SelectName(model->GetJobCrdSysName()); // a name no longer stored: as it was
    }
    const std::pair<ABL::DataManagementPointCtrlC*, StringC> lists[] = {
        {m_refPoint, model->GetRefPointId()}, {m_from, model->GetAzimuthFromPointId()},
        {m_to, model->GetAzimuthToPointId()}};
    for (const auto& [list, id] : lists) {
        // An empty id means that nothing was chosen before, and the list keeps its own choice.
        if (list != nullptr && !id.IsEmpty()) {
            (void)list->SelectedPoint(id, false); // a point no longer listed: the list's first
        }
    }
    if (m_known != nullptr) {
        ShowLineValue(*m_known, model->GetKnownAzimuth());
    }
    const ODM::DbHelmert2dTrfParamC* plane = model->GetPlaneParameters();
    switch (GetMethod()) {
    case METHOD_NONE: ShowLineValue(*m_rotation, 0.0); break;
    case METHOD_ENTERED: ShowLineValue(*m_rotation, plane != nullptr ? plane->GetRotation() : 0.0); break;
    case METHOD_CONVERGENCE: (void)ComputeConvergenceRotation(); break;
    case METHOD_AZIMUTHS: (void)ComputeAzimuthRotation(); break;
    default: break;
    }
}

// Writes the lines back to the model. With `all` false only the inputs go back, which is enough to
// survive a rebuild; method and rotation are written with `all` true, when the panel is left with
// F1. The result is the model's modified flag, so it may be true from an earlier change.
bool DetRotationDialogC::StoreToModel(bool all)
{
    DetCrdSysModelC* model = Model();
    const bool twoStep = model->GetKind() == KIND_TWO_STEP;
    if (all) {
        const int method = GetMethod();
        // Compared first, so that confirming the same method does not mark the model as modified
        // here.
        if (method != (twoStep ? model->GetRotMethod2Step() : model->GetRotMethod1Step())) {
            if (twoStep) {
                model->SetRotMethod2Step(method);
            } else {
                model->SetRotMethod1Step(method);
            }
            model->Modified(true);
        }
    }
    if (m_crdSys != nullptr) {
        model->SetJobCrdSysName(m_crdSys->GetSelectedName());
    }
    if (m_refPoint != nullptr) {
        model->SetRefPointId(m_refPoint->GetSelectedPointStr(false));
    }
    if (m_from != nullptr) {
        model->SetAzimuthFromPointId(m_from->GetSelectedPointStr(false));
    }
    if (m_to != nullptr) {
        model->SetAzimuthToPointId(m_to->GetSelectedPointStr(false));
    }
    if (m_known != nullptr) {
        // An emptied line leaves the former azimuth in the model, and LoadFromModel will show it
        // again.
        if (const std::optional<double> known = LineValue(*m_known)) {
            model->SetKnownAzimuth(*known);
        }
    }
    if (all && m_rotation != nullptr) {
        if (const std::optional<double> rotation = LineValue(*m_rotation)) {
            model->SetPlaneRotation(*rotation);
        }
    }
    return model->IsModified();
}

void DetRotationDialogC::FocusControl(long id)
{
    // Must stay in the order of the CTRL_ ids, which count from CTRL_METHOD as 1: id 3 is
    // controls[2], the reference point. A null entry is a line the current method lacks, and the
    // focus is then left alone.
    GUI::BaseCtrlC* const controls[] = {m_method, m_crdSys, m_refPoint, m_from, m_to, m_computed, m_known, m_rotation};
    if (id >= CTRL_METHOD && id <= CTRL_ROTATION && controls[id - 1] != nullptr) {
        (void)SetFocusCtrl(controls[id - 1]); // a line that takes no focus keeps it where it is
    }
}

// The choice is already the new method while the lines are still those of the old one. Their
// inputs are therefore stored before RebuildLines deletes them, and StoreToModel(false) leaves the
// method in the model alone. The closing notification lets the controller fit its keys to the new
// method.
void DetRotationDialogC::OnMethodChanged(unsigned short event, unsigned long)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    (void)StoreToModel(false);
    RebuildLines();
    LoadFromModel();
    m_focus.Notify(CTRL_METHOD, static_cast<unsigned long>(GetMethod()));
}

// Serves both the coordinate system and the reference point; a change of either gives a new
// convergence.
void DetRotationDialogC::OnConvergenceInputChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        (void)ComputeConvergenceRotation();
    }
}

void DetRotationDialogC::OnAzimuthPointChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ComboLineCtrlC::EV_CHANGED) {
        (void)ComputeAzimuthRotation();
    }
}

// Acts on a finished entry and uses the computed azimuth already on show, so the points are not
// read again. With 1.20 computed and 1.25 entered the rotation becomes 0.05. An emptied entry
// empties the rotation; without a computed azimuth it is left as it is.
void DetRotationDialogC::OnKnownAzimuthChanged(unsigned short event, unsigned long)
{
    if (event != GUI::ComboLineCtrlC::EV_ENTERED || m_computed == nullptr || m_known == nullptr) {
        return;
    }
    const std::optional<double> computed = LineValue(*m_computed);
    const std::optional<double> known = LineValue(*m_known);
    if (computed.has_value()) {
        ShowLineValue(*m_rotation, known.has_value() ? std::optional<double>(*known - *computed) : std::nullopt);
    }
}

void DetRotationDialogC::OnAngleFormatChanged(unsigned short, unsigned long)
{
    // Only the azimuth method has this line. Its computed and known lines are built with two
    // different labels, so a new format needs new lines; the inputs pass through the model
    // meanwhile.
    if (m_computed != nullptr) {
        (void)StoreToModel(false);
        RebuildLines();
        LoadFromModel();
    }
}

// Takes the rotation as the negative meridian convergence at the reference point in the chosen
// coordinate system. True means that a rotation is shown.
bool DetRotationDialogC::ComputeConvergenceRotation()
{
    if (m_crdSys == nullptr || m_refPoint == nullptr) {
        return false;
    }
    // Emptied up front, so that the early returns and the errors below leave no rotation from
    // former inputs; F1 then refuses to continue.
    ShowLineValue(*m_rotation, std::nullopt);
    ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
    const StringC name = m_crdSys->GetSelectedName();
    if (systems == nullptr || name.IsEmpty()) {
        return false;
    }
    try {
        // One transaction spans the search for the system, the reading of the point and the
        // conversion of the record; SelectedPosition joins it instead of opening its own.
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const ODM::DbTransformationSetRefC found =
            ABL::FindRecordByName<ODM::DbTransformationSetKindT>(systems, name.c_str());
        if (found.IsNull()) {
            return false; // no such system: no rotation, no message
        }
        const std::optional<SDI::PositionC> point = SelectedPosition(*m_refPoint);
        if (!point.has_value()) {
            (void)ShowDetMessage(MSG_CHOOSE_POINT, m_text);
            (void)SetFocusCtrl(m_refPoint);
            return false;
        }
        // From here on the work is done on a converted system that this function owns, so the
        // transaction can end before the computation.
        const std::unique_ptr<CVT::TransformationSetC> system(ABL::OdmCvtAssignmentC().OdmTrfSet2CvtTrsSet(*found.Ptr()));
        transaction.Commit();
        // Comes before the converter is initialised from the same system.
        UtilitiesC().ResolveModelFiles(*system);
        CVT::ProjectionC* projection = system->GetProjection();
        CVT::EllipsoidC* ellipsoid = system->GetReferenceEllipsoid();
        // A system without projection or ellipsoid has no convergence to offer; the rotation stays
        // empty without a message.
        if (projection == nullptr || ellipsoid == nullptr) {
            return false;
        }
        CVT::ConverterC converter;
        converter.InitializeFromTransformationSet(*system);
        SDI::PositionC local;
        // The chosen point is WGS84, while the projection works on the system's own ellipsoid, so
        // the point is converted before its first two ordinates are used.
        converter.Convert2LocalEllipsoidalPosition(*point, local);
        const double convergence = CVT::MapProjectionC(projection, ellipsoid)
                                       .GetConvergence(false, local.GetCoords().GetOrd1(), local.GetCoords().GetOrd2());
        // The sign is turned: a convergence of 0.02 gives a rotation of -0.02.
        ShowLineValue(*m_rotation, -convergence);
        return true;
    } catch (const CVT::ErrorC& error) {
        ShowDeterminationError(error, m_text); // the rotation stays empty
        return false;
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
        return false;
    }
}

// Needs the lines of the azimuth method; ComputeAzimuthRotation calls it only after checking that
// they exist.
void DetRotationDialogC::clearAzimuths()
{
    ShowLineValue(*m_computed, std::nullopt);
    ShowLineValue(*m_rotation, std::nullopt);
}

// Computes the azimuth between the two chosen points on the ellipsoid and shows the known azimuth
// minus it as the rotation. If a point is missing or the computation fails, both results are
// emptied, so no old azimuth stands beside new points. True tells that the azimuth was computed,
// even when the known one is empty and the rotation with it.
bool DetRotationDialogC::ComputeAzimuthRotation()
{
    if (m_from == nullptr || m_to == nullptr || m_computed == nullptr || m_known == nullptr) {
        return false;
    }
    try {
        const std::optional<SDI::PositionC> from = SelectedPosition(*m_from);
        if (!from.has_value()) {
            (void)ShowDetMessage(MSG_CHOOSE_POINT, m_text);
            (void)SetFocusCtrl(m_from);
            clearAzimuths();
            return false;
        }
        const std::optional<SDI::PositionC> to = SelectedPosition(*m_to);
        if (!to.has_value()) {
            (void)ShowDetMessage(MSG_CHOOSE_POINT, m_text);
            (void)SetFocusCtrl(m_to);
            clearAzimuths();
            return false;
        }
        double azimuth = 0;
        // Inverse fills these as well; only the azimuth is used.
        double grade = 0;
        double slope = 0;
        double horizontal = 0;
        double height = 0;
        if (!azimuthDelivered(
                MAT::Inverse(azimuth, grade, slope, horizontal, height, *from, *to, MAT::DIST_ELLIPSOID, 0, 0, 1))) {
            clearAzimuths();
            return false;
        }
        ShowLineValue(*m_computed, azimuth);
        const std::optional<double> known = LineValue(*m_known);
        // A known azimuth of 0.50 and a computed one of 0.70 give -0.20; the difference is not
        // brought into a range here.
        ShowLineValue(*m_rotation, known.has_value() ? std::optional<double>(*known - azimuth) : std::nullopt);
        return true;
    } catch (const ODM::DbErrorC& error) {
        clearAzimuths();
        ShowDbError(error);
        return false;
    }
}

// Creates the dialog and follows its focus subject. The observer is attached after the dialog has
// been made active, so the handler is called once by hand to set the keys for the method line.
DetRotationPanelControllerC::DetRotationPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model)
    : m_focusObserver(&DetRotationPanelControllerC::OnDialogFocusChanged, this)
{
    const auto app = static_cast<long>(textAppId);
    SetTxtApplicationId(app);
    SetFunctionKey(GUI::FK_F1, FKDef(app, TXT::CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    (void)SetModel(model);
    auto* dialog = new DetRotationDialogC(static_cast<unsigned short>(textAppId), model);
    (void)AddDialog(DLG_ROTATION, dialog); // the first dialog: taken
    (void)SetActiveDialog(DLG_ROTATION, false);
    m_focusObserver.Attach(dialog->GetFocusSubject());
    OnDialogFocusChanged(DetRotationDialogC::CTRL_METHOD, static_cast<unsigned long>(dialog->GetMethod()));
}

// Sets the keys for the focused line and the method. F5 needs a point list in focus and a GNSS
// instrument; F2 is there for the entered and the azimuth method. A change of method arrives here
// with CTRL_METHOD as id, which takes F5 off.
void DetRotationPanelControllerC::OnDialogFocusChanged(unsigned short id, unsigned long method)
{
    // Remembered for F5, which has to know the list that the measured point is for.
    m_focused = id;
    const auto app = GetTxtApplicationId();
    const bool onList = id == DetRotationDialogC::CTRL_REF_POINT || id == DetRotationDialogC::CTRL_FROM ||
                        id == DetRotationDialogC::CTRL_TO;
    if (onList && IsGnssInstrument()) {
        SetFunctionKey(GUI::FK_F5, FKDef(app, TXT::KEY_MEASURE, FKDef::FLAG_ENABLED, this));
    } else {
        HideFunctionKey(GUI::FK_F5);
    }
    if (method == DetRotationDialogC::METHOD_ENTERED || method == DetRotationDialogC::METHOD_AZIMUTHS) {
        SetFunctionKey(GUI::FK_F2, FKDef(app, KEY_COMPUTE_AZIMUTH, FKDef::FLAG_ENABLED, this));
    } else {
        HideFunctionKey(GUI::FK_F2);
    }
    ActivateFunctionKeys();
}

// Leaves the panel only with a rotation in the line, so a computation that failed keeps the user
// here with a message. A value of 0, as the method without rotation shows, is a rotation too.
void DetRotationPanelControllerC::OnF1Pressed()
{
    DetRotationDialogC* dialog = GetRotationDialog();
    const auto app = static_cast<unsigned long>(GetTxtApplicationId());
    if (!LineValue(*dialog->GetRotationLine()).has_value()) {
        (void)ShowDetMessage(MSG_ENTER_ROTATION, app);
        return;
    }
    (void)dialog->StoreToModel(true);
    DetCrdSysModelC* model = Model();
    const ConfigModelC* config = model->GetConfigModel();
    // The scale methods are taken from the configuration at this point and replace those the model
    // held.
    model->SetScaleMethod1Step(config->GetLoc1StepChoice2());
    model->SetScaleMethod2Step(config->GetLoc2StepChoice2());
    model->SetGridScaleMethod(config->GetLoc2StepChoice3());
    model->SetHeightScaleMethod(config->GetLoc2StepChoice4());
    (void)Close(GUI::EC_KEY_CONT, false);
}

// Opens the azimuth sub-panel on the same model. The inputs are stored first, because the dialog
// is loaded from the model again when the sub-panel closes and would otherwise lose them.
void DetRotationPanelControllerC::OnF2Pressed()
{
    const int method = GetRotationDialog()->GetMethod();
    if (method != DetRotationDialogC::METHOD_ENTERED && method != DetRotationDialogC::METHOD_AZIMUTHS) {
        return;
    }
    (void)GetRotationDialog()->StoreToModel(false);
    auto panel = std::make_unique<CompAzimuthPanelControllerC>(static_cast<unsigned long>(GetTxtApplicationId()), Model());
    (void)DestroyController(SUB_COMPUTED_AZIMUTH);
    // If the slot refuses the panel, the unique_ptr still owns it and deletes it.
    if (AddController(SUB_COMPUTED_AZIMUTH, panel.get(), false)) {
        panel.release(); // the slot owns it
        (void)SetActiveController(SUB_COMPUTED_AZIMUTH, true);
    }
}

// Opens the survey screen in the slot of the focused list. The slot number is what later tells
// OnActiveControllerClosed where the point belongs.
void DetRotationPanelControllerC::OnF5Pressed()
{
    long slot = -1;
    switch (m_focused) {
    case DetRotationDialogC::CTRL_REF_POINT: slot = SUB_SURVEY_REF_POINT; break;
    case DetRotationDialogC::CTRL_FROM: slot = SUB_SURVEY_FROM; break;
    case DetRotationDialogC::CTRL_TO: slot = SUB_SURVEY_TO; break;
    default: return;
    }
    if (IsGnssInstrument()) {
        (void)OpenSurveyScreen(*this, slot);
    }
}

// Takes over a measured point, removes the sub-controller and returns to the dialog. The survey's
// model is read before DestroyController ends the controller it was obtained from.
void DetRotationPanelControllerC::OnActiveControllerClosed(long id, long kind)
{
    if (id == SUB_COMPUTED_AZIMUTH && kind == GUI::EC_KEY_QUIT) {
        (void)Close(GUI::EC_KEY_QUIT, false); // quit on the sub-panel quits the application
        return;
    }
    DetRotationDialogC* dialog = GetRotationDialog();
    DetCrdSysModelC* model = Model();
    // Takes the survey slots to be numbered up to SUB_SURVEY_TO; the default case below likewise
    // stands for that last slot.
    if (id <= SUB_SURVEY_TO) {
        if (ABL::SurveyModelC* survey = MeasuredSurvey(*this, id, kind)) {
            const StringC pointId = survey->GetPointId();
            ABL::DataManagementPointCtrlC* list = nullptr;
            switch (id) {
            // The id goes into the model as well as the list, since LoadFromModel below selects by
            // the model's ids and would bring the former point back.
            case SUB_SURVEY_REF_POINT: model->SetRefPointId(pointId); list = dialog->GetRefPointList(); break;
            case SUB_SURVEY_FROM: model->SetAzimuthFromPointId(pointId); list = dialog->GetFromList(); break;
            default: model->SetAzimuthToPointId(pointId); list = dialog->GetToList(); break;
            }
            if (list != nullptr) {
                SelectMeasuredPoint(*list, survey->GetPointRef());
            }
        }
    }
    (void)DestroyController(id);
    (void)SetActiveDialog(DLG_ROTATION, true);
    dialog->LoadFromModel();
    // Moves on to the line to fill in next: after the first azimuth point the second, after that
    // the known azimuth. This happens also when the survey screen was left without a point.
    switch (id) {
    case SUB_SURVEY_REF_POINT: dialog->FocusControl(DetRotationDialogC::CTRL_METHOD); break;
    case SUB_SURVEY_FROM: dialog->FocusControl(DetRotationDialogC::CTRL_TO); break;
    case SUB_SURVEY_TO: dialog->FocusControl(DetRotationDialogC::CTRL_KNOWN); break;
    default: break;
    }
}

} // namespace DET
