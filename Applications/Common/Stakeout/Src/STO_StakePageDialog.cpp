/*
 * Turns the chosen design point or a keyed-in height into the model's stake position, has the
 * controller compute from it, and shows the resulting differences. OnPointIdChanged is the main
 * path: it reads the selected point in a transaction, converts it to the grid, queries the terrain
 * model if one is in use, stores the position and recalculates. SelectPointId, RefreshPointList
 * and IncrementPointId act on the list and then call that handler directly. The height source held
 * by the controller decides whether RefreshControls may write the height line, so a typed height
 * isn't overwritten. Controller, model and lines may be null and are tested before use in most
 * steps.
 */
#include "STO_StakePageDialog.h"

#include "STO_CrsKinds.h"
#include "STO_StakeoutController.h"
#include "STO_TerrainHeight.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_Keys.h"

#include <cmath>

namespace STO {

namespace {

// One dimension is a height alone and three are plane coordinates with a height; with none or two,
// the third ordinate must not be read as a height.
bool hasHeight(const SDI::PositionC& p)
{
    const unsigned short dims = p.GetNumOfDimensions();
    return dims == 1 || dims == 3;
}

} // namespace

// The observers are only bound to their handlers here. They receive nothing until OnInitDialog,
// BuildDialog and OnDialogActivated attach them to subjects.
StakePageDialogC::StakePageDialogC(unsigned long textApplicationId, StakeoutControllerC* controller,
                                   StakeoutModelC* model)
    : m_coordOrderObserver(&StakePageDialogC::OnCoordOrderChanged, this),
      m_stakeModelObserver(&StakePageDialogC::OnStakeoutModelChanged, this),
      m_pointIdObserver(&StakePageDialogC::OnPointIdChanged, this),
      m_heightObserver(&StakePageDialogC::OnHeightChanged, this),
      m_testTimerObserver(&StakePageDialogC::OnTest, this)
{
    m_data.controller = controller;
    SetTxtApplicationId(static_cast<unsigned short>(textApplicationId));
    SetCaptionTok(TOK_CAPTION);
    (void)SetModel(dynamic_cast<GUI::ModelC*>(model)); // a stake-out model that is a screen model, or none
}

StakePageDialogC::~StakePageDialogC()
{
    // Detached before any line is deleted, so that no handler of this page can run while its lines
    // are going away.
    m_coordOrderObserver.Detach();
    m_stakeModelObserver.Detach();
    m_pointIdObserver.Detach();
    m_heightObserver.Detach();
    m_testTimerObserver.Detach();
    // Lines made and never added are the page's to delete.
    GUI::BaseCtrlC* pointList = m_data.ptIdCtrl;
    GUI::BaseCtrlC* manualId = m_data.manPtIdCtrl;
    // A line that has a dialog is left to that dialog; deleting it here as well would free it
    // twice.
    if (pointList != nullptr && pointList->GetDialog() == nullptr) {
        delete pointList;
    }
    if (manualId != nullptr && manualId->GetDialog() == nullptr) {
        delete manualId;
    }
}

ABL::JobHelperC* StakePageDialogC::GetMeasJob() const
{
    return m_data.controller != nullptr ? &m_data.controller->GetMeasJob() : nullptr;
}

ABL::JobHelperC* StakePageDialogC::GetDataJob() const
{
    return m_data.controller != nullptr ? &m_data.controller->GetDataJob() : nullptr;
}

// Null both when there is no point line and when the line is of another kind, so callers must test
// the result.
ABL::DataManagementPointCtrlC* StakePageDialogC::GetDmPointCtrl() const
{
    return dynamic_cast<ABL::DataManagementPointCtrlC*>(m_data.ptIdCtrl);
}

// True only when the configuration says YES; a missing model or configuration counts as not
// editable.
bool StakePageDialogC::EditsHeight() const
{
    const StakeoutModelC* model = GetStakeoutModel();
    return model != nullptr && model->GetConfigModel() != nullptr && model->GetConfigModel()->GetEditHeight() == YES;
}

// Takes the pointer by reference and nulls it, so the member can't dangle and a second call does
// nothing.
void StakePageDialogC::DestroyLine(GUI::BaseCtrlC*& line)
{
    if (line != nullptr) {
        (void)RemoveCtrl(line); // a line never added is only deleted
        delete line;
        line = nullptr;
    }
}

// Passes the value on in the standard unit of the input. An invalid value empties the field
// instead of showing a number, and a field already empty is left untouched.
void StakePageDialogC::ShowValue(GUI::ComboLineCtrlC* line, const ValueC& value)
{
    GUI::EditValueCtrlC* input = line != nullptr ? line->GetValueInputCtrl() : nullptr;
    if (input == nullptr) {
        return;
    }
    if (value.IsValid()) {
        input->SetValueStd(value.GetValue());
    } else if (!input->IsEmpty()) {
        input->SetEmpty();
    }
}

void StakePageDialogC::OnInitDialog()
{
    if (m_data.controller != nullptr) {
        // Must be set before BuildDialog, which uses it to decide whether the point line is
        // observed and its selection loaded.
        m_data.hasManPtId = m_data.controller->GetManualStakeout();
    }
    BuildDialog();
    StakeoutModelC* model = GetStakeoutModel();
    StringC id;
    if (model != nullptr && model->GetSurveyModel() != nullptr && model->GetString(HandOver::MANUAL_POINT_ID, id)) {
        // Comes after BuildDialog, because loading the list's selection there writes that point's
        // id into the survey model and would replace the manual one.
        model->GetSurveyModel()->SetPointId(id, true);
    }
    // Attached after the first build, so the stake position which that build stores is not
    // reported back to a page still being set up.
    m_coordOrderObserver.Attach(GUI::ConfigC::GetCoordOrderSubject());
    if (model != nullptr) {
        if (model->GetConfigModel() != nullptr) {
            m_stakeModelObserver.AddSubject(model->GetConfigModel()->GetSubject());
        }
        m_stakeModelObserver.AddSubject(model->GetSubject());
    }
    GUI::StandardDialogC::OnInitDialog();
}

void StakePageDialogC::OnDialogActivated()
{
    GUI::StandardDialogC::OnDialogActivated();
    m_testTimerObserver.Attach(m_data.testTimer.GetSubject());
}

// Detaches before stopping the timer, so no test tick reaches the page once it is closing.
void StakePageDialogC::OnDialogClosed(long code)
{
    m_testTimerObserver.Detach();
    m_data.testTimer.KillTimer();
    GUI::StandardDialogC::OnDialogClosed(code);
}

void StakePageDialogC::SetHasMap(bool hasMap)
{
    m_data.hasMap = hasMap;
    if (hasMap) {
        FKDef key;
        key.oText = StringC(u" "); // the test mode's key has no label
        SetFunctionKey(GUI::FK_SHF5, key);
    } else {
        HideFunctionKey(GUI::FK_SHF5);
    }
}

// Toggles the test mode. The period is divided into whole timer ticks, and the orientation event
// goes out on switching on as well as off, so that observers learn of both changes.
void StakePageDialogC::OnSHF5Pressed()
{
    m_data.usesTestData = !m_data.usesTestData;
    if (m_data.usesTestData) {
        const long ticks = TEST_PERIOD / GUI::TimerC::lMS_PER_TICK;
        m_data.testTimer.SetTimer(ticks, ticks);
    } else {
        m_data.testTimer.KillTimer();
    }
    StakeoutModelC* model = GetStakeoutModel();
    if (model != nullptr && model->GetConfigModel() != nullptr) {
        model->GetConfigModel()->GetSubject()->Notify(EV_ORIENTATION, 0);
    }
}

// Runs at the first display and again when the coordinate order changes. It loads the list's
// selection, then puts back an edited height if restoreEditHt asks for it, and last applies a
// point id handed over by another screen.
void StakePageDialogC::BuildDialog()
{
    StakeoutModelC* model = GetStakeoutModel();
    const bool editsHeight = EditsHeight();
    if (!m_data.hasManPtId && m_data.ptIdCtrl != nullptr) {
        m_pointIdObserver.Attach(m_data.ptIdCtrl->GetSubject());
    }
    if (m_data.htCtrl != nullptr && editsHeight) {
        m_heightObserver.Attach(m_data.htCtrl->GetSubject());
    }
    double keptHeight = 0.0;
    bool hadHeight = false;
    if (editsHeight && m_data.restoreEditHt && model != nullptr) {
        // Read before OnPointIdChanged, which replaces the stake position with the point's own.
        // With a design height of 100.0 edited to 102.5, the handler stores 100.0 again and the
        // block further down puts 102.5 back.
        keptHeight = model->GetStakePos().GetCoords().GetOrd3();
        hadHeight = hasHeight(model->GetStakePos());
    }
    if (!m_data.hasManPtId) {
        OnPointIdChanged(EV_POINT_CHOSEN, 0);
    }
    if (m_data.htCtrl != nullptr && editsHeight && m_data.restoreEditHt && model != nullptr) {
        SDI::PositionC design = model->GetStakePos();
        SDI::CoordinatePointC coords = design.GetCoords();
        coords.SetOrd3(hadHeight ? keptHeight : 0.0);
        design.SetCoords(coords);
        ShowValue(m_data.htCtrl, ValueC(hadHeight, keptHeight));
        if (model->GetConfigModel()->GetDtmUse() == DTM_ONLY) {
            design.GetCRS().SetSystemKind(SYSTEM_HEIGHT_ONLY);
            design.GetCRS().SetHeightKind(HEIGHT_ORTHOMETRIC);
        }
        // Has to follow the terrain-only case, which sets an orthometric height kind: without a
        // kept height the kind must end as none, so the 0.0 in the third ordinate isn't taken for
        // a real height.
        if (!hadHeight) {
            design.GetCRS().SetHeightKind(HEIGHT_NONE);
        }
        model->SetStakePos(design);
        // The restore is done once per request; a later build takes the height from the point
        // unless the flag is set again.
        m_data.restoreEditHt = false;
        if (m_data.controller != nullptr) {
            m_data.controller->CalcResults();
        }
        RefreshControls();
    }
    StringC select;
    if (model != nullptr && model->GetString(HandOver::POINT_SELECT, select)) {
        (void)SelectPointId(select, false); // an id not in the list leaves the choice
    }
    if (m_data.htCtrl != nullptr && model != nullptr && model->GetConfigModel()->GetDtmUse() == DTM_ONLY &&
        m_data.controller != nullptr) {
        // Lets RefreshControls write the height line, which it does only for this source.
        m_data.controller->SetHeightSource(HS_DTM_AT_POSITION);
    }
}

// Also called directly with EV_POINT_CHOSEN, not only by the observer. With no point selected, the
// position stays as default-constructed and is still stored, so the previous point's design
// doesn't linger in the model.
void StakePageDialogC::OnPointIdChanged(unsigned short event, unsigned long /*param*/)
{
    if (event != EV_POINT_CHOSEN) {
        return;
    }
    StakeoutModelC* model = GetStakeoutModel();
    if (model == nullptr) {
        return;
    }
    SDI::PositionC design;
    ABL::SurveyModelC* survey = model->GetSurveyModel();
    if (ABL::DataManagementPointCtrlC* list = GetDmPointCtrl()) {
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(false, true);
            const ODM::DbTechnicalPointRefC point = list->GetSelectedPoint();
            StringC id;
            if (!point.IsNull()) {
                id = StringC(point->GetAbstractPoint()->GetPointId());
                design = point->GetPosition();
            }
            // Without a selected point the id is empty, which clears the former one in the model.
            model->SetStakePtId(id);
            if (survey != nullptr) {
                survey->SetPointId(id, true);
                // A design point of the measurement job offers its code for
                // the staked point.
                const ABL::JobHelperC* measJob = GetMeasJob();
                const ABL::JobHelperC* dataJob = GetDataJob();
                // Compares the databases rather than the job helpers, since two helpers can refer
                // to the same job.
                if (measJob != nullptr && dataJob != nullptr && measJob->GetDatabase() != nullptr &&
                    measJob->GetDatabase() == dataJob->GetDatabase()) {
                    survey->RefreshCode();
                }
            }
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            transaction.HandleError(error, false); // the page shows no design point then
        }
    }
    StakeoutControllerC* controller = m_data.controller;
    if (controller != nullptr) {
        (void)controller->GetGridConverter()->Convert(design); // before the grid is laid it stays as read
        const ConfigModelC* config = model->GetConfigModel();
        if (config != nullptr && config->GetDtmUse() != DTM_NONE && !controller->IsNoneDtmJob()) {
            // The query follows the grid conversion, so it works on the converted position. Both
            // calls below also run when the terrain was found, which resets the state left by an
            // earlier point outside it.
            const bool found = TerrainHeightC::Query(model->GetTerrainModel().Get(), design);
            controller->SetOutOfDtm(!found);
            controller->ShowOutOfDtmWarnings(!found);
        }
    }
    // Stored before CalcResults is called, so the calculation finds the new point in the model.
    model->SetStakePos(design);
    if (EditsHeight() && m_data.htCtrl != nullptr) {
        ShowValue(m_data.htCtrl, ValueC(hasHeight(design), design.GetCoords().GetOrd3()));
    }
    if (controller != nullptr) {
        controller->CalcResults();
        RefreshControls();
    }
}

// Starting an edit only switches the height source, which keeps RefreshControls off the line while
// the user types. The new height is taken over when it is entered; other events are ignored.
void StakePageDialogC::OnHeightChanged(unsigned short event, unsigned long /*param*/)
{
    StakeoutModelC* model = GetStakeoutModel();
    if (!EditsHeight() || model == nullptr || m_data.controller == nullptr) {
        return;
    }
    if (event == GUI::ComboLineCtrlC::EV_EDIT_BEGUN) {
        m_data.controller->SetHeightSource(HS_EDITING);
        return;
    }
    if (event != GUI::ComboLineCtrlC::EV_ENTERED) {
        return;
    }
    if (GUI::EditValueCtrlC* input = m_data.htCtrl != nullptr ? m_data.htCtrl->GetValueInputCtrl() : nullptr) {
        SDI::PositionC design = model->GetStakePos();
        SDI::CoordinatePointC coords = design.GetCoords();
        if (input->IsEmpty()) {
            coords.SetOrd3(0.0);
            // An emptied field means no height, not height zero: the ordinate becomes 0.0, but the
            // height kind marks it as unset.
            design.GetCRS().SetHeightKind(HEIGHT_NONE);
        } else {
            coords.SetOrd3(input->GetValueStd());
            design.GetCRS().SetHeightKind(HEIGHT_ORTHOMETRIC);
        }
        design.SetCoords(coords);
        if (model->GetConfigModel()->GetDtmUse() == DTM_ONLY) {
            design.GetCRS().SetSystemKind(SYSTEM_HEIGHT_ONLY);
        }
        model->SetStakePos(design);
    }
    // Set before the refresh below, which would otherwise overwrite the typed height if the source
    // were still the terrain.
    m_data.controller->SetHeightSource(HS_ENTERED);
    m_data.controller->CalcResults();
    RefreshControls();
}

void StakePageDialogC::OnCoordOrderChanged(unsigned short /*event*/, unsigned long /*param*/)
{
    // Without this flag the rebuild would reload the point and lose a height the user had edited.
    m_data.restoreEditHt = true;
    BuildDialog();
    RefreshControls();
}

// The handler runs even if the id isn't found, so the model follows whatever the list has selected
// then; the result tells whether the id was found.
bool StakePageDialogC::SelectPointId(const StringC& id, bool byUniqueId)
{
    ABL::DataManagementPointCtrlC* list = GetDmPointCtrl();
    const bool selected = list != nullptr && list->SelectedPoint(id, byUniqueId);
    OnPointIdChanged(EV_POINT_CHOSEN, 0);
    return selected;
}

// Reloads the selection after the refresh, since the point may have changed or gone. Returns true
// even when there is no list.
bool StakePageDialogC::RefreshPointList()
{
    if (ABL::DataManagementPointCtrlC* list = GetDmPointCtrl()) {
        list->RefreshList();
    }
    OnPointIdChanged(EV_POINT_CHOSEN, 0);
    return true;
}

// Moves to the next point and skips one more if that point lies at the position staked last. In a
// list A, B, C with A selected and B just staked, the first step reaches B and the second C. If B
// is the last entry, it stays selected and the result is still true.
bool StakePageDialogC::IncrementPointId()
{
    ABL::DataManagementPointCtrlC* list = GetDmPointCtrl();
    StakeoutModelC* model = GetStakeoutModel();
    if (list == nullptr || model == nullptr) {
        return false;
    }
    // The key's own result isn't used; a step counts only if the selected id differs afterwards,
    // so at the end of the list it yields false.
    const auto step = [list] {
        const StringC before = list->GetSelectedPointStr(true);
        (void)list->HandleKey(GUI::KEY_CURSOR_RIGHT); // the list's next point
        return list->GetSelectedPointStr(true) != before;
    };
    bool moved = step();
    if (moved) {
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(false, true);
            SDI::PositionC position;
            if (ABL::DBCommonFunctionsC::GetPosition(list->GetSelectedPoint(), position) &&
                position.IsEqual(model->GetLastStakePos())) {
                (void)step(); // staked just now: the one after it
            }
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            transaction.HandleError(error, false);
            moved = false;
        }
    }
    // Done after a failed step or a database error too, so the page matches the point the list
    // really stands on.
    list->RefreshList();
    OnPointIdChanged(EV_POINT_CHOSEN, 0);
    return moved;
}

void StakePageDialogC::RefreshControls()
{
    StakeoutModelC* model = GetStakeoutModel();
    if (model != nullptr) {
        ShowValue(m_data.deltaDistCtrl, model->GetDeltaDist());
        if (m_data.deltaHtCtrl != nullptr) {
            const ValueC deltaHt = model->GetDeltaHt();
            // The sign goes into the label and the field shows the amount: -0.25 appears as 0.25
            // under a cut label, +0.25 as 0.25 under TOK_DELTA_HEIGHT. Exactly 0.0 takes the cut
            // label. An invalid difference empties the field and keeps the last label.
            ShowValue(m_data.deltaHtCtrl, ValueC(deltaHt.IsValid(), std::fabs(deltaHt.GetValue())));
            if (deltaHt.IsValid()) {
                const unsigned short label = deltaHt.GetValue() > 0.0 ? TOK_DELTA_HEIGHT
                                             : m_data.hasMap          ? TOK_CUT
                                                                      : TOK_CUT_NO_MAP;
                m_data.deltaHtCtrl->SetTextTok(label, GetTxtApplicationId());
            }
        }
        const ConfigModelC* config = model->GetConfigModel();
        // The height line is rewritten only in terrain-only mode while the height comes from the
        // terrain at the current position. During and after typing the source differs, and the
        // user's text stays.
        if (m_data.htCtrl != nullptr && m_data.controller != nullptr && config != nullptr &&
            config->GetDtmUse() == DTM_ONLY && config->GetEditHeight() == YES &&
            m_data.controller->GetHeightSource() == HS_DTM_AT_POSITION) {
            const SDI::PositionC& design = model->GetStakePos();
            const bool shown = design.GetCRS().GetSystemKind() != SYSTEM_NONE &&
                               design.GetCRS().GetHeightKind() != HEIGHT_NONE;
            ShowValue(m_data.htCtrl, ValueC(shown, design.GetCoords().GetOrd3()));
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

// Reminds the user of a height offset in force when the page gets the focus; with an offset of
// zero no message is shown.
void StakePageDialogC::OnFocusGot()
{
    const double offset = ConfigModelC::GetHtOffset();
    if (offset == 0.0) {
        return;
    }
    StringC line(GetTxtApplicationId(), TOK_HEIGHT_OFFSET);
    line += u": ";
    line += GUI::EditDistanceCtrlC::Value2String(offset, false);
    line += u" ";
    line += GUI::UnitDistanceC::GetUnitAbbreviation(0);
    ShowMsgStr(line);
}

} // namespace STO
