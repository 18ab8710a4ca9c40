/*
 * Prepares a survey screen for measuring one point and, once it has closed, carries the stored
 * point back into a point line. NewSurveyScreen comes first, and its screen must still exist when
 * TakeMeasuredPoint runs, because the measured point is read from that screen's results. In
 * between, the caller shows the screen and receives its closing code.
 */
#include "GBL_HPntPointSurvey.h"

#include "GBL_Assert.h"
#include "GBL_HiddenPtModel.h"
#include "GBL_MeasResults.h"
#include "GBL_SurveyController.h"
#include "GBL_SurveyModel.h"

#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_TransactionManager.h"

#include "Api/ODM_DbError.h"

namespace GBL {

namespace {

// What the measuring of one point never does on its own.
constexpr unsigned long UNATTENDED = ABL::SurveyModelC::SM_EndSurveyAndOff | ABL::SurveyModelC::SM_AutoStart |
                                     ABL::SurveyModelC::SM_TimedStart;

} // namespace

GUI::ControllerC* HPntPointSurveyC::NewSurveyScreen()
{
    GUI::ControllerC* made = ABL::ControllerFactoryContainerC::Instance()->CreateController(SurveyControllerC::ID);
    auto* screen = dynamic_cast<SurveyControllerC*>(made);
    if (!Expect(screen != nullptr, __FILE__, __LINE__, "NULL != poSurveyCtrl")) {
        // The factory may hand back nothing or a controller of another type; this covers both,
        // since delete on null does nothing.
        delete made;
        return nullptr;
    }
    SurveyModelC* model = screen->GetSurveyModel();
    // The mask is applied last, so the unattended bits go even when the model's modifier already
    // had them; its other bits stay.
    screen->KeepSurveyModifier((model->GetSurveyModifier() | ABL::SurveyModelC::SM_EndSurvey) & ~UNATTENDED);
    StringC id;
    unsigned char cursor = 0;
    // Without a next id the model keeps the id it already has.
    if (GetNextPointId(id, cursor)) {
        model->SetPointId(id, true);
        model->SetPtIdCursorPos(cursor);
    }
    return screen;
}

bool HPntPointSurveyC::TakeMeasuredPoint(GUI::ControllerC* screen, long result, ABL::DataManagementPointCtrlC& line)
{
    const auto* survey = dynamic_cast<SurveyControllerC*>(screen);
    if (result == RESULT_BACK || survey == nullptr || survey->GetSurveyModel() == nullptr) {
        return false;
    }
    // The point the screen stored, also where its id names points measured
    // before (averaging).
    const ODM::DbTechnicalPointRefC stored = survey->GetMeasResults()->GetTechPointRef();
    if (survey->GetSurveyModel()->GetPointId().IsEmpty() || stored.IsNull()) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        line.RefreshList(); // the list knows the point just stored
        const bool selected = line.SelectedPointRef(stored);
        transaction.Commit();
        return selected;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true); // the line keeps its choice
        return false;
    }
}

} // namespace GBL
