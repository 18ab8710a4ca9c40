/*
 * Shows a computed line or arc point and stores it with its codes and the run's record. Activation
 * fills the point page and the figures from the element model, which the result model holds. On a
 * store, CheckPointId tests the codes and the id, WriteResults writes codes and record, and
 * OnStored joins the point to the open features. WriteResults leaves the stored point's reference
 * in the element model, where OnStored picks it up, so the order of the two matters.
 */
#include "COG_ElementResult.h"

#include "COG_CalculatedPosition.h"
#include "COG_ConfigModel.h"
#include "COG_Texts.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Dialog.h"

namespace COG {

namespace {

constexpr unsigned short ER_TOK_FIGURES_TAB = 90;
constexpr unsigned short ER_TOK_CODES_TAB = 122;

} // namespace

ElementResultModelC::ElementResultModelC(ElementModelC* model)
{
    (void)m_element.SetModel(model); // a plain holder takes any model
    SetNoHourGlasOnReturn(true);
}

ElementResultControllerC::ElementResultControllerC(ElementResultModelC* model, const char* logSource)
    : m_logSource(logSource)
{
    // The framework's pages keep their own texts: the title and the keys
    // name this application's.
    (void)SetModel(model); // a result model: taken
    // SetModel is virtual, but during construction the call above runs this class's version, not
    // one of a derived screen.
    ActivateFunctionKeys();
}

// The codes page is made for a null point reference, since the new point is not stored yet. The
// answer tells about the figures page alone; a missing codes page is not reported.
bool ElementResultControllerC::AddFiguresPage(GUI::StandardDialogC* figures)
{
    const bool added = AddDialogPage(figures, ER_TOK_FIGURES_TAB, TXT::APP);
    if (AddPage(m_codes.CreateCodesPage(ODM::DbTechnicalPointRefC()), ER_TOK_CODES_TAB, TXT::APP)) {
        // The index is taken from the page count after adding, so it stays right when the figures
        // page was refused: with three pages it is 2, with two it is 1. Without a codes page it
        // stays -1.
        m_codesPage = GetPageCount() - 1;
    } else {
        m_codes.DropPage();
    }
    return added;
}

// Goes from the codes to the id: changed codes are checked and taken over first, because the
// mismatch test and the later store work on them. The base class checks the id last.
bool ElementResultControllerC::CheckPointId(const StringC& id)
{
    if (m_codes.IsChangedByUser() && !m_codes.CheckAndStore()) {
        if (m_codesPage >= 0) {
            (void)SelectPage(m_codesPage); // the refused value was told
        }
        return false;
    }
    if (!m_codes.CheckMissmatch(id)) {
        return false; // told in its box
    }
    return CalcResultControllerC::CheckPointId(id);
}

// Admits result models alone, which is what lets GetResultModel's cast succeed elsewhere. A
// refused model is released here, so the caller must not release it again; null is refused too.
bool ElementResultControllerC::SetModel(GUI::ModelC* model)
{
    if (dynamic_cast<ElementResultModelC*>(model) == nullptr) {
        if (model != nullptr) {
            (void)model->Release(); // not a model of this screen
        }
        return false;
    }
    return ABL::DMPointNewControllerC::SetModel(model);
}

void ElementResultControllerC::OnControllerActivated()
{
    // The base class runs first, so that the title, application id and coordinates set below are
    // the ones that stay.
    ABL::DMPointNewControllerC::OnControllerActivated();
    const ElementResultModelC* model = GetResultModel();
    SetTitleTok(TXT::APP, TitleToken());
    GetPointPage()->SetTxtApplicationId(TXT::APP);
    UpdateCoords(model->GetPosForNew());
    const ConfigModelC* config = Settings();
    ShowFigures(config != nullptr ? config->m_usDistanceKind : 0);
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
    // A caption that is already set is left alone; this application's is filled in where there is
    // none.
    if (app != nullptr && app->GetCaptionStr().IsEmpty()) {
        app->SetCaptionTok(TXT::CAPTION);
    }
}

ODM::DbApplicationRefC ElementResultControllerC::RunRecord() const
{
    return GetResultModel()->Element().m_oApplicationRef;
}

// Although const, the first call may create the settings and put them into the element model;
// later calls then answer the same object.
ConfigModelC* ElementResultControllerC::Settings() const
{
    ElementModelC& element = GetResultModel()->Element();
    if (element.GetConfigModel() == nullptr) {
        element.SetConfigModel(new ConfigModelC); // run alone: the set's settings
    }
    return element.GetConfigModel();
}

// Needs the run's record to exist already. The codes go first: if they cannot be stored, neither
// the stored point's reference nor the record is touched. Codes and record share the point's own
// time stamp, so they can be matched in time.
bool ElementResultControllerC::WriteResults(ODM::DbPointResultC& /*result*/)
{
    ElementModelC& element = GetResultModel()->Element();
    element.m_strNewPointId = GetPointPage()->GetPointId();
    const ODM::DbTechnicalPointRefC point = GetPointNewModel()->GetTechnicalPointRef();
    if (!m_codes.Store(GetPointNewModel()->GetDatabase(), point, point->GetTimeStamp())) {
        return false; // told in its box
    }
    element.m_oStoredPointRef = point;
    ODM::DbApplicationC* run = RunRecord().operator->();
    WriteRecord(*run, element.m_strNewPointId, GetPointPage()->GetPosition(), point->GetTimeStamp());
    run->ModifyApplInfoFlag(0, 0);
    return true;
}

void ElementResultControllerC::OnStored()
{
    ElementModelC& element = GetResultModel()->Element();
    element.SetResultsStored(true);
    JoinOpenFeatures(element.m_oStoredPointRef, m_logSource);
}

} // namespace COG
