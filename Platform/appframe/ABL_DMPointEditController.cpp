/*
 * Edits the id and position of one existing job point and, on a second tab, chooses which
 * measurements its average uses. Opening reads the point in a transaction and keeps its id in
 * m_readId. F1 in the base screen then validates the lines, calls CheckPointId, which compares the
 * typed id with m_readId, and finally Store, which writes both values in one transaction. A choice
 * on the averaging page runs ToggleAveraging, which flips one status bit, has the helper
 * recalculate and redraws both pages.
 */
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
#include "uikit/GUI_Desktop.h"

namespace ABL {

namespace {

constexpr unsigned short DM_POINT_EDIT_CONTROLLER_TOK_TITLE = 7060;
constexpr unsigned short TOK_AVERAGING = 7066;
constexpr int AVERAGING_TAB = 1;
constexpr unsigned long DM_POINT_EDIT_CONTROLLER_MSG_NO_POINT = 463;
constexpr unsigned short TOK_TOO_FEW = 6000;
constexpr unsigned long FEWEST_AVERAGED = 2;

} // namespace

DMPointEditControllerC::DMPointEditControllerC(DMPointEditModelC* model) : DMPointScreenC(DM_POINT_EDIT_CONTROLLER_TOK_TITLE)
{
    (void)SetModel(model); // a point edit model or null: never refused
}

// Defaulted here, where AverageHelperC is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
DMPointEditControllerC::~DMPointEditControllerC() = default;

// The model's helper wins on each call; otherwise one is built on first use and reused. It is
// built from m_readId, so the id must have been read before, and the model must not be null.
AverageHelperC& DMPointEditControllerC::Averaging()
{
    const DMPointEditModelC* model = GetPointEditModel();
    if (model->GetAverageHelper() != nullptr) {
        return *model->GetAverageHelper();
    }
    if (!m_ownHelper) {
        m_ownHelper = std::make_unique<AverageHelperC>(model->GetDatabase(), m_readId, model->GetTechnicalPointRef(),
                                                       ODM::DbTechnicalPointRefC());
    }
    return *m_ownHelper;
}

// The average point and the measurements, read in the caller's transaction.
void DMPointEditControllerC::ShowAveraging()
{
    const DMPointEditModelC* model = GetPointEditModel();
    if (const ODM::DbTechnicalPointC* point = model->GetTechnicalPointRef().Ptr()) {
        GetPointPage()->ShowPoint(m_readId, point->GetPosition());
    }
    m_averaging->ShowMeasurements(Averaging().GetMeasurements(), model->GetTechnicalPointRef());
}

void DMPointEditControllerC::ToggleAveraging(const ODM::DbTechnicalPointRefC& measurement)
{
    DMPointEditModelC* model = GetPointEditModel();
    AverageHelperC& averaging = Averaging();
    TransactionManagerC transaction;
    try {
        // Counting inside the write transaction lets the limit check and the status change work on
        // the same state.
        transaction.Begin(true, false);
        unsigned long used = 0;
        for (const ODM::DbTechnicalPointRefC& each : averaging.GetMeasurements()) {
            used += (each->GetAveragingStatus() & DMPointAveragingPageC::AVERAGING_EXCLUDED) == 0 ? 1 : 0;
        }
        ODM::DbTechnicalPointC* point = measurement.Ptr();
        const bool excluded = (point->GetAveragingStatus() & DMPointAveragingPageC::AVERAGING_EXCLUDED) != 0;
        // Only leaving out is limited; taking in again passes at any count. With three in use one
        // may go; with two the change is refused and the text gets 2 - 1 = 1. The commit comes
        // first so that this transaction is closed before the message is raised.
        if (!excluded && used <= FEWEST_AVERAGED) {
            transaction.Commit();
            StringC text;
            (void)text.Format(StringC(0, TOK_TOO_FEW).c_str(), used - 1); // the text takes the number left
            GUI::DesktopC::Instance()->MessageShow(text);
            return;
        }
        // The arguments swap with the state: a used measurement passes (bit, 0), an excluded one
        // (0, bit), so the same choice undoes itself.
        point->ModifyAveragingStatus(excluded ? 0 : DMPointAveragingPageC::AVERAGING_EXCLUDED,
                                     excluded ? DMPointAveragingPageC::AVERAGING_EXCLUDED : 0);
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return;
    }
    // The helper keeps the average in transactions of its own.
    bool outOfLimit = false;
    if (averaging.CalculateAverage(outOfLimit)) {
        model->SetTechnicalPointRef(averaging.GetAveragePoint());
    }
    // Redrawn even when no new average came out, because the status bit is already committed and
    // the list must show it.
    try {
        transaction.Begin(false, true);
        ShowAveraging();
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
    }
}

bool DMPointEditControllerC::SetModel(GUI::ModelC* model)
{
    // The type check is what makes the static_cast in GetPointEditModel valid. A model of another
    // type is turned away before the base sees it, so the current one stays.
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
        // On refusal AddDialogPage deletes its tab and the page with it, so the pointer is only
        // dropped here, not deleted.
        if (!AddDialogPage(averaging, TOK_AVERAGING)) {
            averaging = nullptr;
        } else {
            averaging->SetChoiceHandler([this](const ODM::DbTechnicalPointRefC& measurement) {
                ToggleAveraging(measurement);
            });
        }
    }
    // Set before the read below, because ShowAveraging writes through this member.
    m_averaging = averaging;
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
                ShowAveraging();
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
        (void)ShowMessage(MsgDefC(DM_POINT_EDIT_CONTROLLER_MSG_NO_POINT, 0)); // acknowledged: nothing to choose
        return false;
    }
    return true;
}

bool DMPointEditControllerC::CheckPointId(const StringC& id)
{
    if (!HasPoint()) {
        return false;
    }
    // An unchanged id must pass before the lookup, which would find the point's own abstract point
    // and report the id as used.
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
        // Covers both a missing point and one without an abstract point; the commit closes a
        // transaction that changed nothing.
        if (abstractPoint == nullptr) {
            transaction.Commit();
            (void)ShowMessage(MsgDefC(DM_POINT_EDIT_CONTROLLER_MSG_NO_POINT, 0)); // the point is gone from the job
            return false;
        }
        if (id != StringC(abstractPoint->GetPointId())) {
            abstractPoint->SetPointId(id.c_str());
        }
        point->SetPosition(GetPointPage()->GetPosition());
        transaction.Commit();
        // Updated only after the commit: if storing A1 as B2 fails, m_readId stays A1 and the next
        // check still looks B2 up.
        m_readId = id;
        return true;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
}

} // namespace ABL
