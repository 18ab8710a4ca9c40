/*
 * Creates a job point from a typed id and position. ShowProposal fills the page from the model,
 * both on opening and when a model is exchanged on a shown screen. On F1 the base screen validates
 * the lines, CheckPointId asks about an id already in use, and Store writes the records and hands
 * their references back to the model. SetModel replaces null by an empty model, so the other
 * methods use the model without a null check.
 */
#include "appframe/ABL_DMPointNewController.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_MessageDialog.h"

namespace ABL {

namespace {

constexpr unsigned short DM_POINT_NEW_CONTROLLER_TOK_TITLE = 7061;
constexpr unsigned long MSG_STORE_ANOTHER = 7064;
constexpr unsigned long MSG_NO_JOB = 7065;
constexpr long QUERY = 2;
constexpr long DM_POINT_NEW_CONTROLLER_YES_NO = 12;
constexpr long YES = 4;

} // namespace

DMPointNewControllerC::DMPointNewControllerC() : DMPointScreenC(DM_POINT_NEW_CONTROLLER_TOK_TITLE)
{
    (void)SetModel(nullptr); // an empty model of its own: never refused
}

bool DMPointNewControllerC::SetModel(GUI::ModelC* model)
{
    // Keeps the static_cast in GetPointNewModel valid: a model of another type is refused before
    // the base sees it.
    if (model != nullptr && dynamic_cast<DMPointNewModelC*>(model) == nullptr) {
        return false;
    }
    if (!DMPointScreenC::SetModel(model != nullptr ? model : new DMPointNewModelC)) {
        return false;
    }
    // Before the screen is shown nothing is drawn here; OnInitController shows the proposal then.
    if (IsShown()) {
        ShowProposal();
    }
    return true;
}

void DMPointNewControllerC::OnInitController()
{
    DMPointScreenC::OnInitController();
    ShowProposal();
}

void DMPointNewControllerC::ShowProposal()
{
    const DMPointNewModelC* model = GetPointNewModel();
    // Stays empty when the model has no abstract point, when that point is gone or when reading it
    // fails; the position is shown regardless.
    StringC id;
    if (!model->GetAbstractPoint().IsNull()) {
        TransactionManagerC transaction;
        try {
            transaction.Begin(false, true);
            if (const ODM::DbAbstractPointC* abstractPoint = model->GetAbstractPoint().Ptr()) {
                id = abstractPoint->GetPointId();
            }
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            transaction.HandleError(error, true); // the id is then left to the user
        }
    }
    GetPointPage()->ShowPoint(id, model->GetPosForNew());
}

void DMPointNewControllerC::UpdatePointID(const StringC& id)
{
    GetPointPage()->SetPointId(id);
}

void DMPointNewControllerC::UpdateCoords(const SDI::PositionC& position)
{
    // Going through ShowPoint lets the lines change between angles and distances with the new
    // position's system; the id is read back from the page so a typed one survives.
    GetPointPage()->ShowPoint(GetPointPage()->GetPointId(), position);
}

bool DMPointNewControllerC::CheckPointId(const StringC& id)
{
    ODM::DbDatabaseC* database = GetPointNewModel()->GetDatabase();
    if (database == nullptr) {
        (void)ShowMessage(MsgDefC(MSG_NO_JOB, 0)); // acknowledged: nothing to choose
        return false;
    }
    bool held = false;
    TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        held = DBCommonFunctionsC::CheckIfTechPointExists(id, 0, database, false);
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
    // A free id passes without a question, as || stops there; for a held one any answer but YES
    // returns false and Store is not reached.
    return !held || ShowMessage(MsgDefC(QUERY, MSG_STORE_ANOTHER, MsgDefC::FRAMEWORK_TEXT_APP, MSG_STORE_ANOTHER, 0,
                                        DM_POINT_NEW_CONTROLLER_YES_NO, id)) == YES;
}

bool DMPointNewControllerC::Store()
{
    DMPointNewModelC* model = GetPointNewModel();
    ODM::DbDatabaseC* database = model->GetDatabase();
    const StringC id = GetPointPage()->GetPointId();
    TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbAbstractPointRefC abstractPoint = DBCommonFunctionsC::GetAbstractPoint(id, database);
        // A second P1 is attached to the abstract point P1 already has; one is created only when
        // the lookup finds none.
        if (abstractPoint.IsNull()) {
            ODM::DbAbstractPointC* created = ODM::DbAbstractPointC::CreateAbstractPoint(database);
            created->SetPointId(id.c_str());
            abstractPoint = ODM::DbAbstractPointRefC(created);
        }
        ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(database);
        point->SetAbstractPoint(abstractPoint);
        point->SetPosition(GetPointPage()->GetPosition());
        point->SetTimeStamp(GUI::EditTimeCtrlC::GetActualTime());
        // A new record is named by a reference only once written; in a
        // caller's transaction (the checkpoint writes nothing there) the
        // point is written with the rest of its work at that commit.
        transaction.Checkpoint();
        const ODM::DbTechnicalPointRefC stored(point);
        transaction.Commit();
        // Set after the commit, so a failed store leaves the model's earlier reference in place.
        model->SetTechnicalPointRef(stored);
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
    // The reference to a new abstract point names it only once committed:
    // it is read from the stored point.
    TransactionManagerC reading;
    try {
        reading.Begin(false, true);
        model->SetAbstractPoint(model->GetTechnicalPointRef()->GetAbstractPoint());
        reading.Commit();
    } catch (const ODM::DbErrorC& error) {
        reading.HandleError(error, true); // the point is stored; the model lacks its abstract point
    }
    // True even when the read above failed: the point is committed, and false would keep the
    // screen open for a second store.
    return true;
}

} // namespace ABL
