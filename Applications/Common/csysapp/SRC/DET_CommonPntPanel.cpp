#include "DET_CommonPntPanel.h"

#include "DET_CvtSystem.h"
#include "DET_Kinds.h"
#include "DET_Messages.h"
#include "DET_Texts.h"
#include "DET_Utilities.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Determination.h"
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
constexpr long POINT_FILTER = 7;
constexpr int HEIGHT_FROM_WGS84 = 0;
// Rotations and scale fixed, the three shifts determined.
constexpr unsigned FLAGS_SHIFTS_ONLY = 120;
constexpr int MODEL_KIND_ORIGIN = 1;

bool gnss() { return ABL::AppSystemInfoC::Instance()->GetInstrumentType() == INSTRUMENT_GNSS; }

const ODM::DbHelmert3dTrfParamC* classicOf(const DetCrdSysModelC& model)
{
    const ODM::DbTransformationC* t = model.GetTransformation();
    return t != nullptr ? dynamic_cast<const ODM::DbHelmert3dTrfParamC*>(t->GetTransformationParameters()) : nullptr;
}

const ODM::DbHybrid3dTrfParamC* hybridOf(const DetCrdSysModelC& model)
{
    const ODM::DbTransformationC* t = model.GetTransformation();
    return t != nullptr ? dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(t->GetTransformationParameters()) : nullptr;
}

// The height kind a borrowed height takes: ellipsoidal (1) when the
// transformation works on ellipsoidal heights, else orthometric (2).
int borrowedHeightKind(const DetCrdSysModelC& model)
{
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
    return CVT::TransformationControlPointC(record.GetAbstractPoint()->GetPointId(), position.GetCoordinateClass(),
                                            position.GetCRS(), position.GetCoords(), position.GetQuality());
}

void setHeight(SDI::PositionC& position, double height, int kind)
{
    SDI::CoordinatePointC coords = position.GetCoords();
    coords.SetOrd3(height);
    position.SetCoords(coords);
    SDI::CoordinateReferenceSystemC crs = position.GetCRS();
    crs.SetHeightKind(SDI::CoordinateReferenceSystemC::HeightKindT(kind));
    position.SetCRS(crs);
}

} // namespace

CommonPntDialogC::CommonPntDialogC(unsigned long textAppId, DetCrdSysModelC* model, CVT::ControlPointPairC* pair)
    : m_pair(pair)
{
    const auto app = static_cast<unsigned short>(textAppId);
    SetTxtApplicationId(app);
    (void)SetModel(model);
    SetTitleTok(TITLE_COMMON_POINT);
    SetHelpTok(HELP_COMMON_POINT);
    ABL::DMSettingsC settings;
    settings.GetPointFilterSetting().SetPointFilter(POINT_FILTER);
    settings.GetPointFilterSetting().SetNoNonePoints(true);
    ABL::JobHelperC sourceJob;
    ABL::JobHelperC destinationJob;
    m_source = new ABL::DataManagementPointCtrlC(sourceJob.Open(gnss() ? 1 : 2), &settings);
    m_source->SetId(CTRL_SOURCE);
    m_source->SetTextTok(LABEL_SOURCE, app);
    m_source->SetCoordinateType(model->GetKind() == 6 ? 1 : 0);
    m_destination = new ABL::DataManagementPointCtrlC(destinationJob.Open(gnss() ? 2 : 1), &settings);
    m_destination->SetId(CTRL_DESTINATION);
    m_destination->SetTextTok(LABEL_DESTINATION, app);
    m_destination->SetCoordinateType(1);
    // Lines of their own: never refused.
    (void)InsertEmptyLine();
    (void)AddCtrl(m_source);
    (void)AddCtrl(m_destination);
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
}

void CommonPntDialogC::LoadFromModel(bool report)
{
    const auto app = static_cast<unsigned long>(GetTxtApplicationId());
    bool told = false;
    const StringC source(m_pair->GetSourcePoint().GetPointId());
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
        double sourceHeight = 0;
        if (source.IsNull()) {
            m_pair->SetSourcePoint(CVT::TransformationControlPointC());
        } else {
            SDI::PositionC position = source->GetPosition();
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
            if (m_heightSource != nullptr && ABL::SelectedChoice(m_heightSource) == HEIGHT_FROM_WGS84) {
                setHeight(position, sourceHeight, borrowedHeightKind(*model));
            }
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
    return model->IsModified();
}

CommonPntPanelControllerC::CommonPntPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model,
                                                     const CVT::ControlPointPairC* pair)
{
    const auto app = static_cast<long>(textAppId);
    SetTxtApplicationId(app);
    SetFunctionKey(GUI::FK_F1, FKDef(app, TXT::CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    (void)SetModel(model);
    if (pair != nullptr) {
        m_pair = std::make_unique<CVT::ControlPointPairC>(*pair);
    } else if (!model->GetCtrlPntPairs().empty()) {
        m_pair = std::make_unique<CVT::ControlPointPairC>(model->GetCtrlPntPairs().front());
    } else {
        m_pair = std::make_unique<CVT::ControlPointPairC>();
    }
    (void)AddDialog(DLG_COMMON_POINT, new CommonPntDialogC(textAppId, model, m_pair.get())); // the first: taken
    (void)SetActiveDialog(DLG_COMMON_POINT, false);
}

void CommonPntPanelControllerC::OnF1Pressed()
{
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
    m_pair->ModifyStatus(USED_FOR_POSITION | USED_FOR_HEIGHT, 0);
    DetCrdSysModelC* model = Model();
    const int kind = model->GetKind();
    if (kind == KIND_ONE_STEP || kind == KIND_TWO_STEP) {
        // The one-step and two-step localisation continue on the rotation
        // panel with the pair in their frames.
        model->GetCtrlPntPairs().assign(1, *m_pair);
        model->SetRefPointId(source);
        model->SetAzimuthFromPointId(source);
    } else {
        model->GetCtrlPntPairs().assign(1, *m_pair);
        if (!DetermineFromCommonPoint()) {
            return;
        }
    }
    model->SetRotMethod2Step(model->GetConfigModel()->GetLoc2StepChoice1());
    model->SetRotMethod1Step(model->GetConfigModel()->GetLoc1StepChoice1());
    (void)Close(GUI::EC_KEY_CONT, false);
}

bool CommonPntPanelControllerC::DetermineFromCommonPoint()
{
    DetCrdSysModelC* model = Model();
    const auto app = static_cast<unsigned long>(GetTxtApplicationId());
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
        const bool orthometric = static_cast<int>(classic->GetHeightKind()) == HEIGHT_ORTHOMETRIC;
        CVT::ControlPointPairC pair = model->GetCtrlPntPairs().front();
        if (!UtilitiesC().PreparePair(app, orthometric, system, pair)) {
            return false; // told why
        }
        CVT::ControlPointPairSetC pairs;
        pairs.AddControlPointPair(pair);
        CVT::Helmert3dTrfParamC parameters(*classic);
        parameters.SetFlags(FLAGS_SHIFTS_ONLY);
        parameters.SetModelKind(CVT::TransformationModelKindT(MODEL_KIND_ORIGIN));
        parameters.SetRotationOriginalX(0);
        parameters.SetRotationOriginalY(0);
        parameters.SetRotationOriginalZ(0);
        parameters.SetScale(1);
        std::unique_ptr<double[]> deviations(new double[7]());
        double sigma = 0;
        CVT::DeterminationC determination;
        determination.InitClassical(system.GetReferenceEllipsoid(), system.GetProjection(), system.GetGeoidModel(),
                                    system.GetTESSELModel());
        determination.DetermineClassical(pairs, parameters, deviations.get(), sigma);
        const ODM::DbHelmert3dTrfParamC result = DbHelmert3dOf(parameters);
        model->GetTransformation()->SetTransformationParameters(&result);
        model->SetParamStdDevs(deviations.release());
        const CVT::ControlPointPairC determined = pairs.At(0);
        model->GetCtrlPntPairs().front() = determined;
        const SDI::CoordinatePointC residual = determined.GetDestinationResidual();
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

} // namespace DET
