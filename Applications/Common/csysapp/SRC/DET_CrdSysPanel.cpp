#include "DET_CrdSysPanel.h"

#include "DET_CvtSystem.h"
#include "DET_Kinds.h"
#include "DET_Texts.h"
#include "DET_Utilities.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "Api/ODM_DbTransformationSet.h"
#include "CVT_Converter.h"
#include "CVT_Error.h"
#include "SDI_Position.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_TextLine.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"

namespace DET {

namespace {

constexpr unsigned short TITLE_STRICT = 155;
constexpr unsigned short HELP_STRICT = 156;
constexpr unsigned short KEY_STORE_SYSTEM = 6497;
constexpr unsigned short KEY_GRID = 6947;
constexpr unsigned short LABEL_SYSTEM_NAME = 6797;
constexpr unsigned short SHIFT_LABELS[3] = {7374, 7367, 7375};
constexpr unsigned short GRID_LABELS[3] = {6575, 6576, 6597};
constexpr long SHIFT_DECIMALS = 4;

} // namespace

StrictCrdSystemDialogC::StrictCrdSystemDialogC(unsigned short textAppId, DetCrdSysModelC* model)
    : m_text(textAppId), m_name(ABL::NewTextLine(LINE_NAME, LABEL_SYSTEM_NAME, NAME_CHARS, textAppId)), m_lines{}
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetTitleTok(TITLE_STRICT);
    SetHelpTok(HELP_STRICT);
    (void)AddCtrl(m_name); // lines of their own: never refused
    (void)InsertEmptyLine();
    for (long i = 0; i < 3; ++i) {
        m_lines[i] = ABL::NewValueLine(LINE_X + i, SHIFT_LABELS[i], GUI::ComboLineCtrlC::IC_Distance, -1e12, 1e12,
                                       SHIFT_DECIMALS);
        m_lines[i]->SetTextTok(SHIFT_LABELS[i], textAppId);
        (void)m_lines[i]->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
        (void)AddCtrl(m_lines[i]);
    }
    SetFunctionKey(GUI::FK_F2, FKDef(textAppId, KEY_GRID, FKDef::FLAG_ENABLED, this));
}

GUI::ComboLineCtrlC* StrictCrdSystemDialogC::GetLine(LineT line) const
{
    return line == LINE_NAME ? m_name : m_lines[line - LINE_X];
}

void StrictCrdSystemDialogC::OnDialogActivated()
{
    LoadFromModel();
    GUI::StandardDialogC::OnDialogActivated();
}

void StrictCrdSystemDialogC::showShifts()
{
    const ODM::DbTransformationC* t = Model()->GetTransformation();
    const auto* p = t != nullptr ? dynamic_cast<const ODM::DbHelmert3dTrfParamC*>(t->GetTransformationParameters())
                                 : nullptr;
    const double shifts[3] = {p != nullptr ? p->GetShiftdX() : 0, p != nullptr ? p->GetShiftdY() : 0,
                              p != nullptr ? p->GetShiftdZ() : 0};
    for (int i = 0; i < 3; ++i) {
        m_lines[i]->SetTextTok(SHIFT_LABELS[i], m_text);
        ABL::ShowValue(m_lines[i], shifts[i]);
    }
    m_gridShown = false;
}

void StrictCrdSystemDialogC::LoadFromModel()
{
    const ODM::DbTransformationSetC* set = Model()->GetTrafoSet();
    ABL::ShowText(m_name, set != nullptr ? StringC(set->GetName()) : StringC());
    if (!m_gridShown) {
        showShifts();
    }
    ComputeGridDifferences();
}

void StrictCrdSystemDialogC::ComputeGridDifferences()
{
    m_gridDifferences.reset();
    const DetCrdSysModelC* model = Model();
    if (model->GetCtrlPntPairs().empty()) {
        return;
    }
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        CVT::ConverterC withTransformation;
        withTransformation.InitializeFromTransformationSet(BuildCvtSystem(*model, DATUM_DETERMINED));
        CVT::TransformationSetC plain = BuildCvtSystem(*model, DATUM_DETERMINED);
        plain.SetDatumTransformation(nullptr);
        CVT::ConverterC without;
        without.InitializeFromTransformationSet(plain);
        const SDI::PositionC source = ControlPointPosition(model->GetCtrlPntPairs().front().GetSourcePoint());
        SDI::PositionC first;
        SDI::PositionC second;
        withTransformation.Convert2LocalGridPosition(source, first);
        without.Convert2LocalGridPosition(source, second);
        const SDI::CoordinatePointC a = first.GetCoords();
        const SDI::CoordinatePointC b = second.GetCoords();
        m_gridDifferences = SDI::CoordinatePointC(a.GetOrd1() - b.GetOrd1(), a.GetOrd2() - b.GetOrd2(),
                                                  a.GetOrd3() - b.GetOrd3());
        transaction.Commit();
    } catch (const CVT::ErrorC&) {
        m_gridDifferences.reset(); // F2 then shows the shifts only
    } catch (const ODM::DbErrorC&) {
        m_gridDifferences.reset();
    }
}

void StrictCrdSystemDialogC::OnF2Pressed()
{
    if (!m_gridShown && m_gridDifferences.has_value()) {
        const double values[3] = {m_gridDifferences->GetOrd1(), m_gridDifferences->GetOrd2(),
                                  m_gridDifferences->GetOrd3()};
        for (int i = 0; i < 3; ++i) {
            m_lines[i]->SetTextTok(GRID_LABELS[i], m_text);
            ABL::ShowValue(m_lines[i], values[i]);
        }
        m_gridShown = true;
        return;
    }
    showShifts();
}

bool StrictCrdSystemDialogC::StoreToModel()
{
    DetCrdSysModelC* model = Model();
    if (ODM::DbTransformationSetC* set = model->GetTrafoSet()) {
        set->SetName(ABL::TextOf(m_name).c_str());
    }
    model->Modified(true);
    return model->IsModified();
}

CrdSysPanelControllerC::CrdSysPanelControllerC(unsigned long textAppId, DetCrdSysModelC* model)
{
    const auto app = static_cast<long>(textAppId);
    SetTxtApplicationId(app);
    SetFunctionKey(GUI::FK_F1, FKDef(app, KEY_STORE_SYSTEM, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    (void)SetModel(model);
    (void)AddDialog(DLG_CRD_SYS, new StrictCrdSystemDialogC(static_cast<unsigned short>(textAppId), model));
    (void)SetActiveDialog(DLG_CRD_SYS, false);
}

void CrdSysPanelControllerC::OnF1Pressed()
{
    auto* model = dynamic_cast<DetCrdSysModelC*>(GetModel());
    (void)GetStrictDialog()->StoreToModel();
    if (UtilitiesC().StoreCrdSys(static_cast<unsigned long>(GetTxtApplicationId()), model)) {
        (void)Close(GUI::EC_KEY_CONT, false);
    }
}

} // namespace DET
