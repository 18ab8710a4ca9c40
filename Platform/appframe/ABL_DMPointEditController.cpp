#include "appframe/ABL_DMPointEditController.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_AverageHelper.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DMPointAveragingPage.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_TITLE = 7060;
constexpr unsigned short TOK_AVERAGING = 7066;
constexpr int AVERAGING_TAB = 1;
constexpr unsigned long MSG_NAME_USED = 65;
constexpr unsigned long MSG_NO_POINT = 463;

} // namespace

DMPointEditControllerC::DMPointEditControllerC(DMPointEditModelC* model) : DMPointScreenC(TOK_TITLE)
{
    (void)SetModel(model); // a point edit model or null: never refused
}

bool DMPointEditControllerC::SetModel(GUI::ModelC* model)
{
    if (model != nullptr && dynamic_cast<DMPointEditModelC*>(model) == nullptr) {
        return false;
    }
    return DMPointScreenC::SetModel(model);
}

void DMPointEditControllerC::OnInitController()
{
    DMPointScreenC::OnInitController();
    const DMPointEditModelC* model = GetPointEditModel();
    DMPointAveragingPageC* averaging = nullptr;
    if (model != nullptr && model->GetEditPage() == DMPointEditModelC::EDIT_PAGE_AVERAGING) {
        averaging = new DMPointAveragingPageC;
        if (!AddDialogPage(averaging, TOK_AVERAGING)) {
            averaging = nullptr;
        }
    }
    if (model == nullptr || model->GetTechnicalPointRef().IsNull()) {
        return;
    }
    TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        if (const ODM::DbTechnicalPointC* point = model->GetTechnicalPointRef().Ptr()) {
            const ODM::DbAbstractPointC* abstractPoint = point->GetAbstractPoint().Ptr();
            m_readId = abstractPoint != nullptr ? abstractPoint->GetPointId() : u"";
            GetPointPage()->ShowPoint(m_readId, point->GetPosition());
            if (averaging != nullptr) {
                const AverageHelperC ofId(model->GetDatabase(), m_readId, {}, {});
                const AverageHelperC& helper = model->GetAverageHelper() != nullptr ? *model->GetAverageHelper() : ofId;
                averaging->ShowMeasurements(helper.GetMeasurements(), model->GetTechnicalPointRef());
            }
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true); // the lines stay empty: nothing can be stored
    }
    if (averaging != nullptr) {
        (void)SelectPage(AVERAGING_TAB); // the tab was just added
    }
}

bool DMPointEditControllerC::HasPoint() const
{
    const DMPointEditModelC* model = GetPointEditModel();
    if (model == nullptr || model->GetDatabase() == nullptr || model->GetTechnicalPointRef().IsNull()) {
        (void)ShowMessage(MsgDefC(MSG_NO_POINT, 0)); // acknowledged: nothing to choose
        return false;
    }
    return true;
}

bool DMPointEditControllerC::CheckPointId(const StringC& id)
{
    if (!HasPoint()) {
        return false;
    }
    if (id == m_readId) {
        return true;
    }
    bool held = false;
    TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        held = !DBCommonFunctionsC::GetAbstractPoint(id, GetPointEditModel()->GetDatabase()).IsNull();
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
    if (held) {
        (void)ShowMessage(MsgDefC(MSG_NAME_USED, 0, id)); // acknowledged: nothing to choose
    }
    return !held;
}

bool DMPointEditControllerC::Store()
{
    const DMPointEditModelC* model = GetPointEditModel();
    const StringC id = GetPointPage()->GetPointId();
    TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbTechnicalPointC* point = model->GetTechnicalPointRef().Ptr();
        ODM::DbAbstractPointC* abstractPoint = point != nullptr ? point->GetAbstractPoint().Ptr() : nullptr;
        if (abstractPoint == nullptr) {
            transaction.Commit();
            (void)ShowMessage(MsgDefC(MSG_NO_POINT, 0)); // the point is gone from the job
            return false;
        }
        if (id != StringC(abstractPoint->GetPointId())) {
            abstractPoint->SetPointId(id.c_str());
        }
        point->SetPosition(GetPointPage()->GetPosition());
        transaction.Commit();
        m_readId = id;
        return true;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
}

} // namespace ABL
