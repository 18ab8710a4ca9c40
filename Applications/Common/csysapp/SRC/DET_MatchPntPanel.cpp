/*
 * Lets the user pair a WGS84 point with a local point and choose what the pair is used for. The
 * dialog shows a ControlPointPairC that the controller holds, and StoreToModel writes the
 * selections back into that same object. F1 stores first and then checks the pair; F5 opens the
 * survey screen, and the measured point comes back through OnActiveControllerClosed. The kind of
 * instrument decides which job feeds which selector and which side can be measured.
 */
#include "DET_MatchPntPanel.h"

#include "DET_Kinds.h"

#include "DET_Messages.h"
#include "DET_PointLists.h"
#include "DET_Texts.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "CVT_TransformationControlPoint.h"
#include "SDI_Position.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_ComboLine.h"

namespace DET {

namespace {

constexpr unsigned short LABEL_WGS84 = 50;
constexpr unsigned short LABEL_LOCAL = 51;
constexpr unsigned short LABEL_USE = 52;
constexpr long POINT_FILTER = 7;

// Use item id -> status, and back.
unsigned statusOfItem(long item)
{
    // The status is a pair of bits, 1 for position and 2 for height. Item 0 therefore gives both
    // (3), and item 3 falls to the default and gives neither.
    switch (item) {
    case 0: return 3;
    case 1: return 1;
    case 2: return 2;
    default: return 0;
    }
}

CVT::TransformationControlPointC pointOf(const ODM::DbTechnicalPointRefC& point)
{
    // With nothing selected the reference is null and must not be followed, so a default control
    // point stands in.
    if (point.IsNull()) {
        return CVT::TransformationControlPointC();
    }
    const SDI::PositionC position = point->GetPosition();
    return CVT::TransformationControlPointC(point->GetAbstractPoint()->GetPointId(), position.GetCoordinateClass(),
                                            position.GetCRS(), position.GetCoords(), position.GetQuality());
}


// The second argument holds those of the two low bits that are not in the status: status 1 passes
// 1 and 2, status 0 passes 0 and 3. Bits above these two are in neither mask.
void setStatus(CVT::ControlPointPairC& pair, unsigned status) { pair.ModifyStatus(status, 3u & ~status); }

} // namespace

MatchPntDialogC::MatchPntDialogC(unsigned long textAppId, DetCrdSysModelC* model, CVT::ControlPointPairC* pair,
                                 ModeT mode)
    : m_use(nullptr), m_pair(pair), m_mode(mode)
{
    const auto app = static_cast<unsigned short>(textAppId);
    SetTxtApplicationId(app);
    (void)SetModel(model);
    SetTitleTok(mode == MODE_NEW ? 49 : 59);
    SetHelpTok(mode == MODE_NEW ? 53 : 60);
    ABL::DMSettingsC settings;
    if (mode == MODE_EDIT) {
        settings.SetFunctionalityMode(2);
    }
    settings.GetPointFilterSetting().SetPointFilter(POINT_FILTER);
    settings.GetPointFilterSetting().SetNoNonePoints(true);
    ABL::JobHelperC wgsJob;
    ABL::JobHelperC localJob;
    // The two job numbers swap with the instrument, so that the first selector gets the WGS84 side
    // and the second the local side on either platform.
    ODM::DbDatabaseC* wgsDatabase = wgsJob.Open(IsGnssInstrument() ? 1 : 2);
    ODM::DbDatabaseC* localDatabase = localJob.Open(IsGnssInstrument() ? 2 : 1);
    m_wgs = new ABL::DataManagementPointCtrlC(wgsDatabase, &settings);
    m_wgs->SetId(CTRL_WGS84);
    m_wgs->SetTextTok(LABEL_WGS84, app);
    m_wgs->SetCoordinateType(model->GetKind() == 6 ? 1 : 0);
    settings.GetPointFilterSetting().SetPointFilter(POINT_FILTER);
    m_local = new ABL::DataManagementPointCtrlC(localDatabase, &settings);
    m_local->SetId(CTRL_LOCAL);
    m_local->SetTextTok(LABEL_LOCAL, app);
    m_local->SetCoordinateType(1);
    // A classic determination uses a pair in full or not at all, so position alone and height
    // alone are not offered.
    if (model->GetKind() == KIND_CLASSIC) {
        m_use = ABL::NewChoiceLine(CTRL_USE, LABEL_USE, {{55, 3}, {13, 0}}, app);
    } else {
        m_use = ABL::NewChoiceLine(CTRL_USE, LABEL_USE, {{55, 3}, {13, 0}, {14, 1}, {15, 2}}, app);
    }
    // Lines of their own: never refused.
    (void)InsertEmptyLine();
    (void)AddCtrl(m_wgs);
    (void)AddCtrl(m_local);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_use);
}

void MatchPntDialogC::OnDialogActivated()
{
    // The selectors are filled from the pair before the base class activates the dialog; true lets
    // the user be told about a missing point.
    LoadFromModel(true);
    GUI::StandardDialogC::OnDialogActivated();
}

void MatchPntDialogC::OnChildFocusGot(unsigned short id)
{
    m_focus.Notify(id, 0);
}

void MatchPntDialogC::LoadFromModel(bool tell)
{
    const auto app = static_cast<unsigned long>(GetTxtApplicationId());
    bool told = false;
    const StringC source(m_pair->GetSourcePoint().GetPointId());
    // An empty id means that no point has been chosen yet and is not reported. An id that cannot
    // be selected brings the message and moves the selector to its end.
    if (!source.IsEmpty() && !m_wgs->SelectedPoint(source, false)) {
        if (tell) {
            (void)ShowDetMessage(MSG_POINT_NOT_IN_JOB, app);
            told = true;
        }
        m_wgs->MoveToEnd(false, true);
    }
    const StringC destination(m_pair->GetDestinationPoint().GetPointId());
    if (!destination.IsEmpty() && !m_local->SelectedPoint(destination, false)) {
        // The message names neither side, so one is enough when both points are missing.
        if (tell && !told) {
            (void)ShowDetMessage(MSG_POINT_NOT_IN_JOB, app);
        }
        m_local->MoveToEnd(false, true);
    }
    switch (m_pair->GetStatus()) {
    case 3: ABL::SelectChoice(m_use, 0); break;
    case 1: ABL::SelectChoice(m_use, 1); break;
    case 2: ABL::SelectChoice(m_use, 2); break;
    default: break;
    }
}

bool MatchPntDialogC::StoreToModel()
{
    // Both points are read and set inside one transaction. A database error is shown here and not
    // passed on, so the use below is stored in either case.
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        m_pair->SetSourcePoint(pointOf(m_wgs->GetSelectedPoint()));
        m_pair->SetDestinationPoint(pointOf(m_local->GetSelectedPoint()));
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
    }
    setStatus(*m_pair, statusOfItem(ABL::SelectedChoice(m_use)));
    return GetModel()->IsModified();
}

MatchPntPanelControllerC::MatchPntPanelControllerC(long textAppId, DetCrdSysModelC* model,
                                                   CVT::ControlPointPairC* pair)
    : m_pair(pair), m_focusObserver(&MatchPntPanelControllerC::OnFocus, this)
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetFunctionKey(GUI::FK_F1, FKDef(textAppId, TXT::CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    HideFunctionKey(GUI::FK_F5);
    MatchPntDialogC::ModeT mode = MatchPntDialogC::MODE_EDIT;
    if (m_pair != nullptr) {
        // The ids at opening are kept so that F1 can tell which side was changed. For a new pair
        // they stay empty.
        m_sourceId = StringC(m_pair->GetSourcePoint().GetPointId());
        m_destinationId = StringC(m_pair->GetDestinationPoint().GetPointId());
    } else {
        m_pair = std::make_unique<CVT::ControlPointPairC>();
        mode = MatchPntDialogC::MODE_NEW;
        const int use = model->GetConfigModel()->GetDefaultPairUse();
        // The default use is an item number. In the classic case 3 means unused and any other
        // number full use, matching the two items the dialog offers. Otherwise 0 to 3 go through
        // statusOfItem, so 1 gives position alone; a number outside that range leaves the new
        // pair's status as constructed.
        if (model->GetKind() == KIND_CLASSIC) {
            setStatus(*m_pair, use == 3 ? 0 : 3);
        } else if (use >= 0 && use <= 3) {
            setStatus(*m_pair, statusOfItem(use));
        }
    }
    // The dialog works on the raw pointer, so the pair must exist by now and must not be replaced
    // while the dialog is open.
    auto* dialog = new MatchPntDialogC(static_cast<unsigned long>(textAppId), model, m_pair.get(), mode);
    (void)AddDialog(DLG_MATCH, dialog); // the first dialog: taken
    (void)SetActiveDialog(DLG_MATCH, false);
    m_focusObserver.Attach(dialog->GetFocusSubject());
}

void MatchPntPanelControllerC::OnFocus(unsigned short id, unsigned long)
{
    const bool wgsSide = id == MatchPntDialogC::CTRL_WGS84;
    const bool localSide = id == MatchPntDialogC::CTRL_LOCAL;
    if (wgsSide || localSide) {
        // Measuring is offered for the side this instrument can supply: WGS84 on a GNSS
        // instrument, local on others. Focus on another control, such as the use line, leaves F5
        // as it was.
        const bool offered = wgsSide ? IsGnssInstrument() : !IsGnssInstrument();
        if (offered) {
            SetFunctionKey(GUI::FK_F5, FKDef(GetTxtApplicationId(), TXT::KEY_MEASURE, FKDef::FLAG_ENABLED, this));
        } else {
            HideFunctionKey(GUI::FK_F5);
        }
    }
    ActivateFunctionKeys();
}

void MatchPntPanelControllerC::OnF1Pressed()
{
    MatchPntDialogC* dialog = GetMatchDialog();
    (void)dialog->StoreToModel();
    // The ids are read after StoreToModel, so they are those of the current selection, whereas
    // m_sourceId and m_destinationId are those from the opening.
    const StringC source(m_pair->GetSourcePoint().GetPointId());
    const StringC destination(m_pair->GetDestinationPoint().GetPointId());
    const auto app = static_cast<unsigned long>(GetTxtApplicationId());
    // An incomplete pair closes the panel as a step back, not with the CONT code that reports a
    // finished pair.
    if (source.IsEmpty() || destination.IsEmpty()) {
        (void)Close(GUI::EC_KEY_BACK, false);
        return;
    }
    // The source must have datum 0 (WGS84) and the destination datum 1 (local). If not, the panel
    // stays open after the message so another point can be chosen.
    if (m_pair->GetSourcePoint().GetCoordinateReferenceSystem().GetDatumKind() != 0) {
        (void)ShowDetMessage(MSG_SOURCE_NOT_WGS84, app);
        return;
    }
    if (m_pair->GetDestinationPoint().GetCoordinateReferenceSystem().GetDatumKind() != 1) {
        (void)ShowDetMessage(MSG_DESTINATION_NOT_LOCAL, app);
        return;
    }
    const bool sourceChanged = m_sourceId.IsEmpty() || m_sourceId != source;
    const bool destinationChanged = m_destinationId != destination;
    // An edit that left both points alone skips the search for double use; a change of the use by
    // itself needs no question.
    if (!m_destinationId.IsEmpty() && !sourceChanged && !destinationChanged) {
        (void)Close(GUI::EC_KEY_CONT, false);
        return;
    }
    // A point counts as used twice just when it was changed here, so an edited pair does not
    // collide with its own entry in the list. If A-B becomes A-C, C is looked for among the
    // destinations, while A is not compared again.
    for (const CVT::ControlPointPairC& other : Model()->GetCtrlPntPairs()) {
        const bool sameSource = StringC(other.GetSourcePoint().GetPointId()) == source && m_sourceId != source;
        const bool sameDestination =
            StringC(other.GetDestinationPoint().GetPointId()) == destination && m_destinationId != destination;
        if (sameSource || sameDestination) {
            // On a no the focus goes to the selector in conflict, the source first if both are.
            // Another answer accepts the pair, and the break keeps further matches from asking
            // again.
            if (ShowDetMessage(MSG_POINT_USED_TWICE, app) == ANSWER_NO) {
                (void)dialog->SetFocusCtrl(sameSource ? static_cast<GUI::BaseCtrlC*>(dialog->GetWgsSelector())
                                                      : dialog->GetLocalSelector());
                return;
            }
            break;
        }
    }
    (void)Close(GUI::EC_KEY_CONT, false);
}

// The screen is opened under SUB_SURVEY, the id by which OnActiveControllerClosed recognises its
// result.
void MatchPntPanelControllerC::OnF5Pressed() { (void)OpenSurveyScreen(*this, SUB_SURVEY); }

void MatchPntPanelControllerC::OnActiveControllerClosed(long id, long kind)
{
    if (id == SUB_SURVEY) {
        // A null result means there is no measured point to take over, and the pair and selectors
        // stay as they are.
        if (ABL::SurveyModelC* model = MeasuredSurvey(*this, id, kind)) {
            const SDI::PositionC position = model->GetPosition();
            const CVT::TransformationControlPointC point(model->GetPointId().c_str(), position.GetCoordinateClass(),
                                                         position.GetCRS(), position.GetCoords(),
                                                         position.GetQuality());
            MatchPntDialogC* dialog = GetMatchDialog();
            // The same choice of side as for the F5 key. Pair and selector must both get the new
            // point: LoadFromModel selects by the pair's ids, while StoreToModel reads the
            // selectors and would otherwise write the old point back.
            if (IsGnssInstrument()) {
                m_pair->SetSourcePoint(point);
                SelectMeasuredPoint(*dialog->GetWgsSelector(), model->GetPointRef());
            } else {
                m_pair->SetDestinationPoint(point);
                SelectMeasuredPoint(*dialog->GetLocalSelector(), model->GetPointRef());
            }
        }
    }
    (void)SetActiveDialog(DLG_MATCH, true);
}

} // namespace DET
