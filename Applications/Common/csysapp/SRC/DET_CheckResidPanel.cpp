/*
 * Shows the residuals of a determined coordinate system as a table, one row per point pair, and
 * marks the values that stand out. The list builds its two converters once, in its constructor,
 * then uses them to refresh the maxima held in the model and later to work out each classic row.
 * The maxima have to be stored before rows are asked for, because the marks are found by comparing
 * with them. The controller opens the result pages above the list and, on closing, leaves the
 * selected point id in the model for the next activation.
 */
#include "DET_CheckResidPanel.h"

#include "DET_Kinds.h"

#include "DET_CvtSystem.h"
#include "DET_MatchPntTablePanel.h"
#include "DET_Messages.h"
#include "DET_ResidualMaxima.h"
#include "DET_ResultPanel.h"
#include "DET_Texts.h"

#include "Api/ODM_DbError.h"
#include "CVT_Error.h"
#include "CVT_TESSELModel.h"
#include "CVT_TransformationControlPoint.h"
#include "SDI_Position.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_Config.h"

#include <cmath>
#include <cstdio>

namespace DET {

namespace {

constexpr unsigned short RESID_TITLE = 63;
constexpr unsigned short RESID_HELP = 64;
constexpr unsigned short COL_POINT = 36;
constexpr unsigned short TITLE_SECOND = 144;
constexpr unsigned short TITLE_FIRST = 145;
constexpr unsigned short TITLE_HEIGHT = 146;
constexpr unsigned short KEY_RESULTS = 65;

// Codes 1 to 4 share one suffix, although displayed() converts 1 and 2 differently from 3 and 4.
// An unknown code gives an empty suffix, so the column title then stands without a unit.
StringC unitSuffix(long unit)
{
    switch (unit) {
    case 0: return StringC(u"[m]");
    case 1:
    case 2:
    case 3:
    case 4: return StringC(u"[fi]");
    case 5: return StringC(u"[km]");
    case 6: return StringC(u"[mi]");
    default: return StringC();
    }
}

// Code 0 and unknown codes give the metre value back unchanged. The cases must stay in step with
// unitSuffix(), or a title would name a unit its numbers are not in.
double displayed(double metres, long unit)
{
    switch (unit) {
    case 1:
    case 2: return MAT::ConvertDist(metres, 4, 0);
    case 3:
    case 4: return MAT::ConvertDist(metres, 3, 0);
    case 5: return MAT::ConvertDist(metres, 1, 0);
    case 6: return MAT::ConvertDist(metres, 2, 0);
    default: return metres;
    }
}

} // namespace

ResidualsDynListCtrlC::ResidualsDynListCtrlC(unsigned short textAppId, DetCrdSysModelC* model)
    : m_model(model), m_firstOrdinateFirst(GUI::ConfigC::GetFormatGrid() != 0)
{
    // Two layouts over the same four columns: the point id with both plan ordinates, and the point
    // id with the height.
    GUI::ListConfigColsC plan;
    (void)plan.AddCol(144, 0, 0); // columns of their own ids: never refused
    (void)plan.AddCol(72, 2, 1);
    (void)plan.AddCol(72, 2, 2);
    GUI::ListConfigColsC height;
    (void)height.AddCol(144, 0, 0);
    (void)height.AddCol(72, 2, 3);
    const StringC suffix = unitSuffix(GUI::ConfigC::GetUnitDistance());
    const StringC first = StringC(textAppId, TITLE_FIRST) + suffix;
    const StringC second = StringC(textAppId, TITLE_SECOND) + suffix;
    AddColTok(COL_POINT, textAppId, 0);
    // GetRow() swaps its cells by the same flag, so titles and values move together; changing one
    // place alone would show one ordinate under the other's title.
    AddColStr(m_firstOrdinateFirst ? first : second, 1);
    AddColStr(m_firstOrdinateFirst ? second : first, 2);
    AddColStr(StringC(textAppId, TITLE_HEIGHT) + suffix, 3);
    (void)AddColConfig(plan, true);
    (void)AddColConfig(height, true);
    (void)SetConfig(0);
    // For the other kinds both converters stay null and the rows show the residuals already held
    // in the pairs.
    if (model->GetKind() != KIND_CLASSIC) {
        return;
    }
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        // The first converter carries the WGS84 points through the determined datum
        // transformation, the second serves points that are local already. The order matters: the
        // transformation is taken out of the same set only after the first converter has been
        // initialized from it.
        CVT::TransformationSetC system = BuildCvtSystem(*model, DATUM_DETERMINED);
        m_withTransformation = std::make_unique<CVT::ConverterC>();
        m_withTransformation->InitializeFromTransformationSet(system);
        system.SetDatumTransformation(nullptr);
        m_withoutDatum = std::make_unique<CVT::ConverterC>();
        m_withoutDatum->InitializeFromTransformationSet(system);
        transaction.Commit();
    } catch (const CVT::ErrorC& error) {
        ShowCvtError(error); // the run's residuals stay
        // Both are dropped together, since GridResidual() tests only the first before it uses the
        // two.
        m_withTransformation.reset();
        m_withoutDatum.reset();
        return;
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
        m_withTransformation.reset();
        m_withoutDatum.reset();
        return;
    }
    // A copy, so the grid residuals do not overwrite those in the model's pairs. A pair of status
    // 0 is used for neither position nor height and is passed over.
    std::vector<CVT::ControlPointPairC> grid = model->GetCtrlPntPairs();
    for (CVT::ControlPointPairC& pair : grid) {
        if (pair.GetStatus() != 0) {
            GridResidual(pair);
        }
    }
    StoreResidualMaxima(*model, grid);
}

ResidualsDynListCtrlC::~ResidualsDynListCtrlC() = default;

// The type must match the cast in GetRow(), which gives no row for another iterator.
GUI::ListIteratorC* ResidualsDynListCtrlC::CreateIterator()
{
    return new ControlPointPairListIteratorC(m_model);
}

void ResidualsDynListCtrlC::GridResidual(CVT::ControlPointPairC& pair) const
{
    // Also the way out when the constructor could not build the converters. A NaN stays a NaN,
    // which GetRow() shows as dashes.
    if (m_withTransformation == nullptr || std::isnan(pair.GetDestinationResidual().GetOrd1())) {
        return; // a pair the run left out has no residual
    }
    try {
        SDI::PositionC source;
        m_withTransformation->Convert2LocalGridPosition(ControlPointPosition(pair.GetSourcePoint()), source);
        (void)m_withTransformation->Transform2OrthoHgt(source);
        SDI::PositionC destinationIn = ControlPointPosition(pair.GetDestinationPoint());
        const CVT::TESSELModelC* tessel = m_withTransformation->GetTESSELModel();
        if (tessel != nullptr && static_cast<long>(tessel->GetModelKind()) == TESSEL_KIND_1) {
            destinationIn.SetUndulationMemento(SDI::UndulationMementoC());
            // The reference system is changed in a copy and takes effect only through SetCRS();
            // the pair's own point is not touched.
            SDI::CoordinateReferenceSystemC crs = destinationIn.GetCRS();
            crs.SetDatumKind(SDI::CoordinateReferenceSystemC::GeodeticDatumKindT{0});
            destinationIn.SetCRS(crs);
        }
        SDI::PositionC destination;
        m_withoutDatum->Convert2LocalGridPosition(destinationIn, destination);
        (void)m_withoutDatum->Transform2OrthoHgt(destination);
        const SDI::CoordinatePointC& s = source.GetCoords();
        const SDI::CoordinatePointC& d = destination.GetCoords();
        // WGS84 side minus local side: 100.012 against 100.000 gives +0.012. It is written only
        // after both points are converted, so an error leaves no half-made residual.
        pair.SetDestinationResidual(
            SDI::CoordinatePointC(s.GetOrd1() - d.GetOrd1(), s.GetOrd2() - d.GetOrd2(), s.GetOrd3() - d.GetOrd3()));
    } catch (const CVT::ErrorC&) {
        // the determination's residual stays
    }
}

StringC ResidualsDynListCtrlC::ResidualText(double metres, double maximum, double limit) const
{
    char number[64];
    std::snprintf(number, sizeof number, "%.3f", displayed(metres, GUI::ConfigC::GetUnitDistance()));
    StringC text(std::u16string(number, number + std::char_traits<char>::length(number)).c_str());
    const double size = std::fabs(metres);
    // The sign is shown but not compared, and the largest mark goes before the limit mark. With a
    // maximum of 0.030 and a limit of 0.020, -0.030 is marked as largest, 0.025 as over the limit
    // and 0.010 not at all. With a maximum of 0.0004 no value is marked as largest.
    if (std::fabs(size - maximum) < LARGEST_WITHIN && maximum >= LARGEST_FROM) {
        text += StringC(std::u16string(1, MARK_LARGEST).c_str());
    } else if (size > limit) {
        text += StringC(std::u16string(1, MARK_OVER_LIMIT).c_str());
    }
    return text;
}

bool ResidualsDynListCtrlC::GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row)
{
    auto* pairs = dynamic_cast<ControlPointPairListIteratorC*>(iterator);
    if (pairs == nullptr || row == nullptr || pairs->IsEmpty()) {
        return false;
    }
    // A copy again: the grid residual worked out for the row does not reach the model.
    CVT::ControlPointPairC pair = pairs->GetCurrentPair();
    if (m_model->GetKind() == KIND_CLASSIC && pair.GetStatus() != 0) {
        GridResidual(pair);
    }
    const SDI::CoordinatePointC residual = pair.GetDestinationResidual();
    const ConfigModelC* config = m_model->GetConfigModel();
    const StringC none(u"-----");
    // Ordinate 1 stands for the whole residual here, as it does in GridResidual().
    const bool known = !std::isnan(residual.GetOrd1());
    StringC first = none;
    StringC second = none;
    StringC height = none;
    if (known && (pair.GetStatus() & USED_FOR_POSITION) != 0) {
        // The letters run against the numbers: ordinate 1 is held against limit B, ordinate 2
        // against limit A.
        first = ResidualText(residual.GetOrd1(), m_model->GetMaxResidualOrd1(), config->GetResidLimitB());
        second = ResidualText(residual.GetOrd2(), m_model->GetMaxResidualOrd2(), config->GetResidLimitA());
    }
    if (known && (pair.GetStatus() & USED_FOR_HEIGHT) != 0) {
        height = ResidualText(residual.GetOrd3(), m_model->GetMaxResidualHeight(), config->GetResidLimitHeight());
    }
    (void)row->SetCellStr(0, StringC(pair.GetSourcePoint().GetPointId()));
    (void)row->SetCellStr(1, m_firstOrdinateFirst ? first : second);
    (void)row->SetCellStr(2, m_firstOrdinateFirst ? second : first);
    (void)row->SetCellStr(3, height);
    return true;
}

CheckResidDialogC::CheckResidDialogC(unsigned short textAppId, DetCrdSysModelC* model)
    : m_list(new ResidualsDynListCtrlC(textAppId, model))
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetTitleTok(RESID_TITLE);
    SetHelpTok(RESID_HELP);
    (void)AddTable(m_list); // the first table: taken
}

void CheckResidDialogC::LoadFromModel()
{
    m_list->Refresh();
}

void CheckResidDialogC::OnDialogActivated()
{
    LoadFromModel();
    GUI::TableDialogC::OnDialogActivated();
    const auto* model = dynamic_cast<DetCrdSysModelC*>(GetModel());
    // After an earlier visit this id is the row that was selected on closing, which need not be
    // the one with the largest residual.
    if (!model->GetMaxResidualPointId().IsEmpty()) {
        (void)m_list->SetSelectedStr(model->GetMaxResidualPointId(), false);
    }
}

CheckResidPanelControllerC::CheckResidPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model)
{
    SetTxtApplicationId(static_cast<long>(textAppId));
    (void)SetModel(model);
    SetFunctionKey(GUI::FK_F1, FKDef(static_cast<long>(textAppId), TXT::CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F3, FKDef(static_cast<long>(textAppId), KEY_RESULTS, FKDef::FLAG_ENABLED, this));
    (void)AddDialog(DLG_RESIDUALS, new CheckResidDialogC(static_cast<unsigned short>(textAppId), model));
    (void)SetActiveDialog(DLG_RESIDUALS, false);
}

void CheckResidPanelControllerC::OnF3Pressed()
{
    auto* result = new ResultPanelControllerC(static_cast<unsigned long>(GetTxtApplicationId()), Model());
    (void)DestroyController(SUB_RESULT);
    // A refused controller still belongs to this method and has to be deleted here.
    if (!AddController(SUB_RESULT, result, false)) {
        delete result;
        return;
    }
    (void)SetActiveController(SUB_RESULT, true);
}

void CheckResidPanelControllerC::OnActiveControllerClosed(long id, long kind)
{
    (void)DestroyController(id);
    // Quitting the result pages quits this panel as well; any other way of closing them comes back
    // to the list.
    if (kind == GUI::EC_KEY_QUIT) {
        (void)Close(GUI::EC_KEY_QUIT, false);
        return;
    }
    (void)SetActiveDialog(DLG_RESIDUALS, true);
}

void CheckResidPanelControllerC::OnControllerClosed(long kind)
{
    Model()->SetMaxResidualPointId(GetResidDialog()->GetSelectedStr());
    GUI::ControllerC::OnControllerClosed(kind);
}

} // namespace DET
