/*
 * Takes one WGS84 point and one local point as the common point of a localisation. The dialog
 * edits a pair that the controller owns; F1 fills it from the two lists, checks it and then goes
 * one of two ways by the kind of system. One-step and two-step systems get the pair converted into
 * their frames and stored, for the rotation panel to continue with. Otherwise the three shifts of
 * a classic 3D transformation are determined at once, and parameters, deviations and residuals go
 * to the model. F5 measures the point that suits the instrument and selects it in its list.
 */
#include "DET_CommonPntPanel.h"

#include "DET_CvtSystem.h"
#include "DET_Kinds.h"
#include "DET_Messages.h"
#include "DET_PointLists.h"
#include "DET_Texts.h"
#include "DET_Utilities.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Converter.h"
#include "CVT_Determination.h"
#include "CVT_Ellipsoid.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Error.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationControlPoint.h"
#include "CVT_TransformationParam.h"
#include "SDI_Position.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_OdmCvtAssignment.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_ComboLine.h"

#include <cmath>

namespace DET {

namespace {

constexpr unsigned short TITLE_COMMON_POINT = 100;
constexpr unsigned short HELP_COMMON_POINT = 101;
constexpr unsigned short LABEL_SOURCE = 50;
constexpr unsigned short LABEL_DESTINATION = 51;
constexpr unsigned short LABEL_HEIGHT_SOURCE = 97;
constexpr unsigned short ITEM_WGS84_HEIGHT = 98;
constexpr unsigned short ITEM_LOCAL_HEIGHT = 99;
// The value paired with ITEM_WGS84_HEIGHT in the choice line, not its text token; the two must
// stay equal.
constexpr int HEIGHT_FROM_WGS84 = 0;
// Rotations and scale fixed, the three shifts determined.
constexpr unsigned FLAGS_SHIFTS_ONLY = 120;
constexpr int MODEL_KIND_ORIGIN = 1;
// The one-step frame at the common point: transverse Mercator on WGS84,
// scale 1, a zone of 6 degrees.
constexpr double WGS84_A = 6378137;
// The flattening of WGS84, 1 / 298.257223563.
constexpr double WGS84_F = 0.0033528106647474805;
// In radians: 6 x pi / 180 = 0.10472.
constexpr double ZONE_WIDTH = 0.10471975511965977;
// Conversion error kinds the preparation tells apart.
constexpr long ERROR_OUTSIDE_PROJECTION = 21;
// Geoid and TESSEL each have two kinds here: 61 and 55 are looked for when the WGS84 point is
// converted, 54 and 71 when the local point is.
constexpr long ERROR_OUTSIDE_GEOID = 54;
constexpr long ERROR_OUTSIDE_TESSEL_DETERMINATION = 55;
constexpr long ERROR_OUTSIDE_GEOID_FILE = 61;
constexpr long ERROR_OUTSIDE_TESSEL = 71;

// Null when the model has no transformation or its parameters are of another type, so the result
// has to be tested.
const ODM::DbHelmert3dTrfParamC* classicOf(const DetCrdSysModelC& model)
{
    const ODM::DbTransformationC* t = model.GetTransformation();
    return t != nullptr ? dynamic_cast<const ODM::DbHelmert3dTrfParamC*>(t->GetTransformationParameters()) : nullptr;
}

// Null under the same conditions as classicOf(), here for the parameters of the one-step and
// two-step kinds.
const ODM::DbHybrid3dTrfParamC* hybridOf(const DetCrdSysModelC& model)
{
    const ODM::DbTransformationC* t = model.GetTransformation();
    return t != nullptr ? dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(t->GetTransformationParameters()) : nullptr;
}

// The height kind a borrowed height takes: ellipsoidal (1) when the
// transformation works on ellipsoidal heights, else orthometric (2).
int borrowedHeightKind(const DetCrdSysModelC& model)
{
    // Stays 0 when the parameters are missing; the last line then makes it orthometric, as it does
    // with each kind other than ellipsoidal.
    int kind = 0;
    if (model.GetKind() == KIND_CLASSIC) {
        const ODM::DbHelmert3dTrfParamC* p = classicOf(model);
        kind = p != nullptr ? static_cast<int>(p->GetHeightKind()) : 0;
    } else {
        const ODM::DbHybrid3dTrfParamC* p = hybridOf(model);
        kind = p != nullptr ? static_cast<int>(p->GetHeightKind()) : 0;
    }
    return kind == HEIGHT_ELLIPSOIDAL ? HEIGHT_ELLIPSOIDAL : HEIGHT_ORTHOMETRIC;
}

CVT::TransformationControlPointC controlPoint(const ODM::DbTechnicalPointC& record, const SDI::PositionC& position)
{
    // The id comes from the record but the coordinates from the position passed in, so a height
    // changed by setHeight() enters the pair while the stored point keeps its own.
    return CVT::TransformationControlPointC(record.GetAbstractPoint()->GetPointId(), position.GetCoordinateClass(),
                                            position.GetCRS(), position.GetCoords(), position.GetQuality());
}

void setHeight(SDI::PositionC& position, double height, int kind)
{
    // The value and its kind change together. A new number under the old kind would be taken for a
    // height of the wrong system.
    SDI::CoordinatePointC coords = position.GetCoords();
    coords.SetOrd3(height);
    position.SetCoords(coords);
    SDI::CoordinateReferenceSystemC crs = position.GetCRS();
    crs.SetHeightKind(SDI::CoordinateReferenceSystemC::HeightKindT(kind));
    position.SetCRS(crs);
}

} // namespace

// The dialog holds a plain pointer to the pair and does not own it, so the pair has to live as
// long as the dialog uses it.
CommonPntDialogC::CommonPntDialogC(unsigned long textAppId, DetCrdSysModelC* model, CVT::ControlPointPairC* pair)
    : m_pair(pair)
{
    const auto app = static_cast<unsigned short>(textAppId);
    SetTxtApplicationId(app);
    (void)SetModel(model);
    SetTitleTok(TITLE_COMMON_POINT);
    SetHelpTok(HELP_COMMON_POINT);
    m_source = NewPointList(CTRL_SOURCE, LABEL_SOURCE, true, app);
    m_source->SetCoordinateType(model->GetKind() == 6 ? 1 : 0);
    m_destination = NewPointList(CTRL_DESTINATION, LABEL_DESTINATION, false, app);
    // Lines of their own: never refused.
    (void)InsertEmptyLine();
    (void)AddCtrl(m_source);
    (void)AddCtrl(m_destination);
    // Only a classic system offers the choice of height, so the other methods test m_heightSource
    // for null before they use it.
    if (model->GetKind() == KIND_CLASSIC) {
        m_heightSource = ABL::NewChoiceLine(CTRL_HEIGHT_SOURCE, LABEL_HEIGHT_SOURCE,
                                            {{ITEM_WGS84_HEIGHT, 0}, {ITEM_LOCAL_HEIGHT, 1}}, app);
        (void)InsertEmptyLine();
        (void)AddCtrl(m_heightSource);
    }
}

void CommonPntDialogC::OnDialogActivated()
{
    LoadFromModel(true);
    GUI::StandardDialogC::OnDialogActivated();
    if (const GUI::BaseCtrlC* focused = GetFocusCtrl()) {
        m_focus.Notify(static_cast<unsigned short>(focused->GetId()), 0); // the keys of the line that has it
    }
}

void CommonPntDialogC::LoadFromModel(bool report)
{
    const auto app = static_cast<unsigned long>(GetTxtApplicationId());
    // Keeps the message to one when both points are missing from their jobs; the second list is
    // still moved to its end.
    bool told = false;
    const StringC source(m_pair->GetSourcePoint().GetPointId());
    // The order of the conditions matters: SelectedPoint() also makes the selection, so it has to
    // be called even when nothing is to be reported.
    if (!source.IsEmpty() && !m_source->SelectedPoint(source, false) && report) {
        (void)ShowDetMessage(MSG_POINT_NOT_IN_JOB, app);
        told = true;
        m_source->MoveToEnd(false, true);
    }
    const StringC destination(m_pair->GetDestinationPoint().GetPointId());
    if (!destination.IsEmpty() && !m_destination->SelectedPoint(destination, false) && report) {
        if (!told) {
            (void)ShowDetMessage(MSG_POINT_NOT_IN_JOB, app);
        }
        m_destination->MoveToEnd(false, true);
    }
    if (m_heightSource != nullptr) {
        ABL::SelectChoice(m_heightSource, Model()->GetHeightSource());
    }
}

bool CommonPntDialogC::StoreToModel()
{
    DetCrdSysModelC* model = Model();
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const ODM::DbTechnicalPointRefC source = m_source->GetSelectedPoint();
        // The height a local point may borrow. It stays 0 without a source point, but F1 refuses
        // such a pair anyway.
        double sourceHeight = 0;
        // A side without a selection gets a default point in place of its earlier one, so an old
        // choice cannot linger in the pair.
        if (source.IsNull()) {
            m_pair->SetSourcePoint(CVT::TransformationControlPointC());
        } else {
            SDI::PositionC position = source->GetPosition();
            // A WGS84 point without a height counts as ellipsoidal height 0, and that 0 is then
            // also what the local point can borrow.
            if (static_cast<int>(position.GetCRS().GetHeightKind()) == HEIGHT_NONE) {
                setHeight(position, 0, HEIGHT_ELLIPSOIDAL);
            }
            sourceHeight = position.GetCoords().GetOrd3();
            m_pair->SetSourcePoint(controlPoint(*source.Ptr(), position));
        }
        const ODM::DbTechnicalPointRefC destination = m_destination->GetSelectedPoint();
        if (destination.IsNull()) {
            m_pair->SetDestinationPoint(CVT::TransformationControlPointC());
        } else {
            SDI::PositionC position = destination->GetPosition();
            // The WGS84 height replaces the local one even when the local point has its own: with
            // 512.3 at the source and 463.1 at the destination the pair gets 512.3, in the kind
            // the transformation works with.
            if (m_heightSource != nullptr && ABL::SelectedChoice(m_heightSource) == HEIGHT_FROM_WGS84) {
                setHeight(position, sourceHeight, borrowedHeightKind(*model));
            }
            // Comes after the choice, so it catches a local point that is still without a height.
            // For the three localisation kinds the borrowed height gets a proper kind; for others
            // the number is set but its kind stays HEIGHT_NONE.
            if (static_cast<int>(position.GetCRS().GetHeightKind()) == HEIGHT_NONE) {
                const int kind = model->GetKind();
                setHeight(position, sourceHeight,
                          kind == KIND_CLASSIC || kind == KIND_ONE_STEP || kind == KIND_TWO_STEP
                              ? borrowedHeightKind(*model)
                              : HEIGHT_NONE);
            }
            m_pair->SetDestinationPoint(controlPoint(*destination.Ptr(), position));
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
    }
    if (m_heightSource != nullptr) {
        const int chosen = static_cast<int>(ABL::SelectedChoice(m_heightSource));
        if (chosen != model->GetConfigModel()->GetLocClassic3dChoice()) {
            model->SetHeightSource(chosen);
            model->Modified(true);
        }
    }
    // Tells whether the model is modified, not whether both points were found; OnF1Pressed()
    // therefore ignores it and checks the pair itself.
    return model->IsModified();
}

CommonPntPanelControllerC::CommonPntPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model,
                                                     const CVT::ControlPointPairC* pair)
    : m_focusObserver(&CommonPntPanelControllerC::OnDialogFocusChanged, this)
{
    const auto app = static_cast<long>(textAppId);
    SetTxtApplicationId(app);
    SetFunctionKey(GUI::FK_F1, FKDef(app, TXT::CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    (void)SetModel(model);
    SetFunctionKey(GUI::FK_F5, FKDef(app, TXT::KEY_MEASURE, FKDef::FLAG_ENABLED, this));
    // Hidden until OnDialogFocusChanged() finds the focus on the list whose point this instrument
    // can measure.
    HideFunctionKey(GUI::FK_F5);
    // The panel edits a copy, of the pair passed in, else of the model's first pair, else an empty
    // one. The model's pairs change only on F1, so quitting leaves them as they were.
    if (pair != nullptr) {
        m_pair = std::make_unique<CVT::ControlPointPairC>(*pair);
    } else if (!model->GetCtrlPntPairs().empty()) {
        m_pair = std::make_unique<CVT::ControlPointPairC>(model->GetCtrlPntPairs().front());
    } else {
        m_pair = std::make_unique<CVT::ControlPointPairC>();
    }
    // The dialog gets the address of the pair, so the methods below change the pair in place and
    // must not put another object into m_pair.
    auto* dialog = new CommonPntDialogC(textAppId, model, m_pair.get());
    (void)AddDialog(DLG_COMMON_POINT, dialog); // the first: taken
    (void)SetActiveDialog(DLG_COMMON_POINT, false);
    m_focusObserver.Attach(dialog->GetFocusSubject());
}

void CommonPntPanelControllerC::OnDialogFocusChanged(unsigned short id, unsigned long)
{
    if (id == CommonPntDialogC::CTRL_SOURCE || id == CommonPntDialogC::CTRL_DESTINATION) {
        // True for the source list on a GNSS instrument and for the destination list on any other;
        // the two remaining combinations hide the key. On a line that is neither list F5 stays as
        // it was.
        const bool offered = (id == CommonPntDialogC::CTRL_SOURCE) == IsGnssInstrument();
        if (offered) {
            SetFunctionKey(GUI::FK_F5, FKDef(GetTxtApplicationId(), TXT::KEY_MEASURE, FKDef::FLAG_ENABLED, this));
        } else {
            HideFunctionKey(GUI::FK_F5);
        }
    }
    ActivateFunctionKeys();
}

void CommonPntPanelControllerC::OnF5Pressed() { (void)OpenSurveyScreen(*this, SUB_SURVEY); }

void CommonPntPanelControllerC::OnActiveControllerClosed(long id, long kind)
{
    if (id != SUB_SURVEY) {
        return;
    }
    // Null means there is no measured point to take, and the pair is left alone. What is needed
    // from the survey is read before its controller is destroyed below.
    if (ABL::SurveyModelC* survey = MeasuredSurvey(*this, id, kind)) {
        const SDI::PositionC position = survey->GetPosition();
        const CVT::TransformationControlPointC point(survey->GetPointId().c_str(), position.GetCoordinateClass(),
                                                     position.GetCRS(), position.GetCoords(), position.GetQuality());
        CommonPntDialogC* dialog = GetCommonPntDialog();
        // The same split as for offering F5. Both the pair and the list have to take the point: F1
        // stores the dialog again, and a list left on its old selection would overwrite the
        // measured point.
        if (IsGnssInstrument()) {
            m_pair->SetSourcePoint(point);
            SelectMeasuredPoint(*dialog->GetSourceList(), survey->GetPointRef());
        } else {
            m_pair->SetDestinationPoint(point);
            SelectMeasuredPoint(*dialog->GetDestinationList(), survey->GetPointRef());
        }
    }
    (void)DestroyController(id);
    (void)SetActiveDialog(DLG_COMMON_POINT, true);
}

void CommonPntPanelControllerC::OnF1Pressed()
{
    // Storing comes first because the checks below look at the pair, not at the lists. Each failed
    // check returns with the panel still open.
    CommonPntDialogC* dialog = GetCommonPntDialog();
    (void)dialog->StoreToModel();
    const auto app = static_cast<unsigned long>(GetTxtApplicationId());
    const StringC source(m_pair->GetSourcePoint().GetPointId());
    const StringC destination(m_pair->GetDestinationPoint().GetPointId());
    if (source.IsEmpty() || destination.IsEmpty()) {
        (void)ShowDetMessage(MSG_CHOOSE_BOTH_POINTS, app);
        (void)dialog->SetFocusCtrl(source.IsEmpty() ? static_cast<GUI::BaseCtrlC*>(dialog->GetSourceList())
                                                    : dialog->GetDestinationList());
        return;
    }
    if (static_cast<int>(m_pair->GetSourcePoint().GetCoordinateReferenceSystem().GetDatumKind()) != DATUM_WGS84) {
        (void)ShowDetMessage(MSG_SOURCE_NOT_WGS84, app);
        return;
    }
    if (static_cast<int>(m_pair->GetDestinationPoint().GetCoordinateReferenceSystem().GetDatumKind()) != DATUM_LOCAL) {
        (void)ShowDetMessage(MSG_DESTINATION_NOT_LOCAL, app);
        return;
    }
    // The single pair has to serve both position and height, whatever use it had before.
    m_pair->ModifyStatus(USED_FOR_POSITION | USED_FOR_HEIGHT, 0);
    DetCrdSysModelC* model = Model();
    const int kind = model->GetKind();
    if (kind == KIND_ONE_STEP || kind == KIND_TWO_STEP) {
        // The one-step and two-step localisation continue on the rotation
        // panel with the pair in their frames.
        if (!PrepareCommonPointPair()) {
            return;
        }
        // Stored only after the preparation succeeded, so a refused pair leaves the model's pairs
        // as they were. assign() drops all earlier pairs, since this method works from exactly
        // one.
        model->GetCtrlPntPairs().assign(1, *m_pair);
        model->SetRefPointId(source);
        model->SetAzimuthFromPointId(source);
    } else {
        // Here the pair goes in before the work, because DetermineFromCommonPoint() reads it from
        // the model. After a failure the new pair stays there while the panel remains open.
        model->GetCtrlPntPairs().assign(1, *m_pair);
        if (!DetermineFromCommonPoint()) {
            return;
        }
    }
    // Reached on both ways only after success; the rotation methods start from the configured
    // choices.
    model->SetRotMethod2Step(model->GetConfigModel()->GetLoc2StepChoice1());
    model->SetRotMethod1Step(model->GetConfigModel()->GetLoc1StepChoice1());
    (void)Close(GUI::EC_KEY_CONT, false);
}

bool CommonPntPanelControllerC::DetermineFromCommonPoint()
{
    DetCrdSysModelC* model = Model();
    const auto app = static_cast<unsigned long>(GetTxtApplicationId());
    // Cleared first, so a run that fails leaves zeros and not the maxima of an earlier
    // determination.
    model->SetMaxResidualOrd1(0);
    model->SetMaxResidualOrd2(0);
    model->SetMaxResidualHeight(0);
    try {
        ABL::TransactionManagerC transaction; // the stored parts are read in it
        transaction.Begin(false, true);
        const CVT::TransformationSetC system = BuildCvtSystem(*model, DATUM_OF_MODEL);
        const std::unique_ptr<CVT::TransformationC> transformation(
            ABL::OdmCvtAssignmentC().OdmTransformation2CvtTransformation(*model->GetTransformation()));
        const auto* classic = dynamic_cast<const CVT::Helmert3dTrfParamC*>(transformation->GetTransformationParameters());
        if (classic == nullptr) {
            ShowDbError(ODM::DbErrorC(20014)); // not a classic 3D transformation
            return false;
        }
        // The pair is prepared with heights of the kind the transformation itself works with.
        const bool orthometric = static_cast<int>(classic->GetHeightKind()) == HEIGHT_ORTHOMETRIC;
        // A copy: the model's pair is replaced only once the determination has succeeded.
        CVT::ControlPointPairC pair = model->GetCtrlPntPairs().front();
        if (!UtilitiesC().PreparePair(app, orthometric, system, pair)) {
            return false; // told why
        }
        CVT::ControlPointPairSetC pairs;
        pairs.AddControlPointPair(pair);
        // One pair gives three coordinate differences, enough for three shifts and nothing more,
        // so the other parameters have to be held. The scale is set to 1 because a held parameter
        // is not solved for and would otherwise keep the value it came with.
        CVT::Helmert3dTrfParamC parameters(*classic);
        parameters.SetFlags(FLAGS_SHIFTS_ONLY);
        parameters.SetModelKind(CVT::TransformationModelKindT(MODEL_KIND_ORIGIN));
        parameters.SetRotationOriginalX(0);
        parameters.SetRotationOriginalY(0);
        parameters.SetRotationOriginalZ(0);
        parameters.SetScale(1);
        // One deviation for each of the seven parameters of a 3D Helmert transformation, zeroed by
        // the trailing parentheses. The unique_ptr frees the array if the determination throws.
        std::unique_ptr<double[]> deviations(new double[7]());
        double sigma = 0;
        CVT::DeterminationC determination;
        determination.InitClassical(system.GetReferenceEllipsoid(), system.GetProjection(), system.GetGeoidModel(),
                                    system.GetTESSELModel());
        determination.DetermineClassical(pairs, parameters, deviations.get(), sigma);
        const ODM::DbHelmert3dTrfParamC result = DbHelmert3dOf(parameters);
        model->GetTransformation()->SetTransformationParameters(&result);
        // release() gives the array up to the model, so nothing in this method may free or use it
        // afterwards.
        model->SetParamStdDevs(deviations.release());
        // Read back from the set that was handed to the determination, since the local pair was
        // only its input.
        const CVT::ControlPointPairC determined = pairs.At(0);
        model->GetCtrlPntPairs().front() = determined;
        const SDI::CoordinatePointC residual = determined.GetDestinationResidual();
        // With a single pair its own residual is the largest. The size is stored without the sign,
        // -0.002 as 0.002, because the residual list compares its maxima with absolute values.
        model->SetMaxResidualOrd1(std::fabs(residual.GetOrd1()));
        model->SetMaxResidualOrd2(std::fabs(residual.GetOrd2()));
        model->SetMaxResidualHeight(std::fabs(residual.GetOrd3()));
        transaction.Commit();
    } catch (const CVT::ErrorC& error) {
        ShowDeterminationError(error, app);
        return false;
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
        return false;
    }
    return true;
}

// Brings the pair into the frames of the one-step and two-step kinds: the source becomes WGS84
// cartesian, the destination local grid with heights of the transformation's kind. The three
// conversions run one after another even when one fails, so the user may be told of more than one
// problem. The result is false if any of them failed.
bool CommonPntPanelControllerC::PrepareCommonPointPair()
{
    DetCrdSysModelC* model = Model();
    const auto app = static_cast<unsigned long>(GetTxtApplicationId());
    const ODM::DbHybrid3dTrfParamC* hybrid = hybridOf(*model);
    // Without hybrid parameters the kind is HEIGHT_NONE; orthometric is then false and the local
    // point is taken to ellipsoidal heights.
    const int heightKind = hybrid != nullptr ? static_cast<int>(hybrid->GetHeightKind()) : HEIGHT_NONE;
    const bool orthometric = heightKind == HEIGHT_ORTHOMETRIC;
    const StringC sourceId(m_pair->GetSourcePoint().GetPointId());
    const StringC destinationId(m_pair->GetDestinationPoint().GetPointId());
    // Declared outside the try block because the conversions further down use it after the
    // transaction has ended.
    CVT::ConverterC converter;
    try {
        ABL::TransactionManagerC transaction; // the stored parts are read in it
        transaction.Begin(false, true);
        CVT::TransformationSetC system = BuildCvtSystem(*model, DATUM_TWO_STEP);
        // A two-step system keeps the projection and ellipsoid it was built with; only a one-step
        // system gets a frame made for this point.
        if (model->GetKind() == KIND_ONE_STEP) {
            // Transverse Mercator at the WGS84 point (its latitude and
            // longitude, whatever frame the point was stored in).
            SDI::PositionC wgs84;
            CVT::ConverterC().Convert2WGS84EllipsoidalPosition(ControlPointPosition(m_pair->GetSourcePoint()), wgs84);
            CVT::TransverseMercatorPrjParamC tm;
            tm.SetFalseE(0);
            tm.SetFalseN(0);
            // Ordinate 2 is the longitude and ordinate 1 the latitude; swapping them would put the
            // origin elsewhere. A point at latitude 47 and longitude 9 degrees gets 9 as its
            // central meridian and 47 as its origin latitude, and so falls on easting 0, northing
            // 0.
            tm.SetLambda0(wgs84.GetCoords().GetOrd2());
            tm.SetPhi0(wgs84.GetCoords().GetOrd1());
            tm.SetScale0(1);
            tm.SetZoneWidth(ZONE_WIDTH);
            const CVT::ProjectionC projection(u"", &tm);
            const CVT::EllipsoidC ellipsoid(u"WGS", WGS84_A, WGS84_F);
            system.SetProjection(&projection);
            system.SetReferenceEllipsoid(&ellipsoid);
        }
        converter.InitializeFromTransformationSet(system);
        transaction.Commit();
    } catch (const CVT::ErrorC& error) {
        ShowCvtError(error);
        return false;
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
        return false;
    }
    bool ok = true;
    // The WGS84 point must reach the local grid.
    SDI::PositionC checked;
    try {
        // Only a trial: the grid position is not stored, but a point that cannot get there is
        // refused before the rotation panel works with it.
        converter.Convert2LocalGridPosition(ControlPointPosition(m_pair->GetSourcePoint()), checked);
    } catch (const CVT::ErrorC& error) {
        // The one error that can be forgiven, depending on the height kind; each other kind
        // refuses the pair.
        if (error.GetKind() == ERROR_OUTSIDE_GEOID_FILE) {
            // Heights of the transformation's kind need no geoid.
            if (static_cast<int>(checked.GetCRS().GetHeightKind()) != heightKind) {
                (void)ShowDetMessage(MSG_OUTSIDE_GEOID, app, sourceId);
                ok = false;
            }
        } else {
            (void)ShowDetMessage(error.GetKind() == ERROR_OUTSIDE_TESSEL_DETERMINATION ? MSG_OUTSIDE_TESSEL
                                                                                          : MSG_POINT_NOT_CONVERTED,
                                 app, sourceId);
            ok = false;
        }
    }
    try {
        SDI::PositionC cartesian;
        converter.Convert2WGS84CartesianPosition(ControlPointPosition(m_pair->GetSourcePoint()), cartesian);
        // Only the reference system and the coordinates are replaced; the point keeps its id and
        // its other values. The source stays converted even if the next step fails, which does no
        // harm to a second F1, as that fills the pair from the lists again.
        CVT::TransformationControlPointC source = m_pair->GetSourcePoint();
        source.SetCoordinateReferenceSystem(cartesian.GetCRS());
        source.SetCoordinatePoint(cartesian.GetCoords());
        m_pair->SetSourcePoint(source);
    } catch (const CVT::ErrorC&) {
        (void)ShowDetMessage(MSG_POINT_NOT_CONVERTED, app, sourceId);
        ok = false;
    }
    try {
        SDI::PositionC grid;
        converter.Convert2LocalGridPosition(ControlPointPosition(m_pair->GetDestinationPoint()), grid);
        // The height is converted only when its kind differs from the wanted one: an orthometric
        // height in an orthometric transformation passes unchanged, an ellipsoidal one goes
        // through Transform2OrthoHgt().
        const int kindOfGrid = static_cast<int>(grid.GetCRS().GetHeightKind());
        if (orthometric && kindOfGrid != HEIGHT_ORTHOMETRIC) {
            (void)converter.Transform2OrthoHgt(grid);
        } else if (!orthometric && kindOfGrid != HEIGHT_ELLIPSOIDAL) {
            (void)converter.Transform2EllipsHgt(grid);
        }
        CVT::TransformationControlPointC destination = m_pair->GetDestinationPoint();
        destination.SetCoordinateReferenceSystem(grid.GetCRS());
        destination.SetCoordinatePoint(grid.GetCoords());
        m_pair->SetDestinationPoint(destination);
    } catch (const CVT::ErrorC& error) {
        // Three kinds have a message that names the local point; the rest are shown as plain
        // conversion errors. Each of them refuses the pair.
        switch (error.GetKind()) {
        case ERROR_OUTSIDE_PROJECTION: (void)ShowDetMessage(MSG_OUTSIDE_PROJECTION, app, destinationId); break;
        case ERROR_OUTSIDE_GEOID: (void)ShowDetMessage(MSG_OUTSIDE_GEOID, app, destinationId); break;
        case ERROR_OUTSIDE_TESSEL: (void)ShowDetMessage(MSG_OUTSIDE_TESSEL, app, destinationId); break;
        default: ShowCvtError(error); break;
        }
        ok = false;
    }
    return ok;
}

} // namespace DET
