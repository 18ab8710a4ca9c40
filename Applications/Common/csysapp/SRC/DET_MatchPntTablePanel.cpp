/*
 * Shows the model's control point pairs as a table, lets the user change them and runs the
 * determination of the transformation from them. The model's vector of pairs is the one shared
 * state: the iterator, the list and the controller hold no pairs of their own and find them by
 * position, so each change is followed by a refresh of list, title and keys. Pairs come from the
 * sub-panel or from matching equal ids in two jobs. The determination works on copies and writes
 * them back, with their residuals, once the run has ended without error.
 */
#include "DET_MatchPntTablePanel.h"

#include "DET_Kinds.h"

#include "DET_CvtSystem.h"
#include "DET_FixParamPanel.h"
#include "DET_MatchPntPanel.h"
#include "DET_Messages.h"
#include "DET_ResidualMaxima.h"
#include "DET_Utilities.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbProjectionParam.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Converter.h"
#include "CVT_Determination.h"
#include "CVT_Error.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationControlPoint.h"
#include "CVT_TransformationParam.h"
#include "SDI_Position.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_DBErrorMsgInfo.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_OdmCvtAssignment.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_Services.h"

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <memory>

namespace DET {

namespace {

// Text numbers, looked up under the text application id the panel is built with; the quit key
// alone takes its text from application 0.
constexpr unsigned short TITLE_PAIRS = 35;
constexpr unsigned short TABLE_HELP = 42;
constexpr unsigned short COL_SOURCE = 36;
constexpr unsigned short COL_DESTINATION = 37;
constexpr unsigned short COL_USE = 38;
constexpr unsigned short KEY_DETERMINE = 142;
constexpr unsigned short KEY_NEW = 6364;
constexpr unsigned short KEY_EDIT = 6365;
constexpr unsigned short KEY_DELETE = 6500;
constexpr unsigned short KEY_USE = 39;
constexpr unsigned short KEY_MATCH = 12;
constexpr unsigned short TABLE_KEY_FIX = 40;
constexpr unsigned long CLASS_MASK = 254;
constexpr unsigned long MSG_MATCH_FAILED = 7777;
constexpr long ERROR_BOX_WARNING = 1;

// Gives the text for a pair's use. The status is two bits: checkPair leaves 2 when the plan
// position is missing and 1 when the height is missing, so 1 is position, 2 is height and 3 is
// both. Status 0, and any other value, gets text 55.
unsigned short useToken(unsigned status)
{
    switch (status) {
    case 3: return 139;
    case 1: return 140;
    case 2: return 141;
    default: return 55;
    }
}

// Takes the id from the abstract point, the same id that matchAutomatically compares, and the rest
// from the point's position.
CVT::TransformationControlPointC controlPointOf(const ODM::DbTechnicalPointC& point)
{
    const SDI::PositionC position = point.GetPosition();
    return CVT::TransformationControlPointC(point.GetAbstractPoint()->GetPointId(), position.GetCoordinateClass(),
                                            position.GetCRS(), position.GetCoords(), position.GetQuality());
}

// The status a new pair gets from the settings' default use.
void applyDefaultUse(CVT::ControlPointPairC& pair, int kind, int use)
{
    // The first argument holds the bits to set, the second those to clear, so the old status has
    // no say. For status 1 the second is 3 & ~1 = 2: position is set and height is cleared.
    const auto set = [&pair](unsigned status) { pair.ModifyStatus(status, 3u & ~status); };
    // A classic determination gets no partial use by default: settings 1 and 2 also give 3 here,
    // and just setting 3 gives an unused pair.
    if (kind == KIND_CLASSIC) {
        set(use == 3 ? 0 : 3);
        return;
    }
    // The setting is not the status: setting 0 means both uses (3) and setting 3 means none (0),
    // while 1 and 2 are the same in both.
    switch (use) {
    case 0: set(3); break;
    case 1: set(1); break;
    case 2: set(2); break;
    case 3: set(0); break;
    default: break;
    }
}

// Whether a pair is one the determination left out, by either point's id.
bool leftOut(const CVT::DeterminationC& determination, const CVT::ControlPointPairC& pair)
{
    // The determination reports bare ids without telling the side, so both ids of the pair are
    // compared with each excluded one. With A paired to B, an excluded A or an excluded B marks
    // the pair.
    const StringC source(pair.GetSourcePoint().GetPointId());
    const StringC destination(pair.GetDestinationPoint().GetPointId());
    for (std::size_t k = 0; k < determination.GetNumExcludedPoints(); ++k) {
        const StringC id(determination.GetExcludedPointId(k));
        if (id == source || id == destination) {
            return true;
        }
    }
    return false;
}

} // namespace

// ----- iterator -----

bool ControlPointPairListIteratorC::IsAtEnd() const
{
    // The end is the last pair, not a place behind it: with 3 pairs index 2 is at the end, as 2 +
    // 1 >= 3. An empty list is at its begin and its end at once.
    const std::size_t count = m_model->GetCtrlPntPairs().size();
    return count == 0 || m_index + 1u >= count;
}

// On the last pair it returns false and stays there, so the index remains one GetCurrentPair can
// use.
bool ControlPointPairListIteratorC::Advance()
{
    if (IsAtEnd()) {
        return false;
    }
    ++m_index;
    return true;
}

// The test for the begin also keeps the unsigned index from wrapping from 0 to 65535.
bool ControlPointPairListIteratorC::StepBack()
{
    if (IsAtBegin()) {
        return false;
    }
    --m_index;
    return true;
}

// An empty list gives index 0 for either end; without the test of count, 0 - 1 would become 65535.
void ControlPointPairListIteratorC::Reset(bool toEnd)
{
    const unsigned short count = GetItemCount();
    m_index = toEnd && count > 0 ? static_cast<unsigned short>(count - 1) : 0;
}

// A partial search takes the first pair, in list order, whose source id does not sort before the
// text: with A1, B1, C1 and the text B it stops on B1. An exact search needs the same id. Without
// a hit the iterator stays where it was.
bool ControlPointPairListIteratorC::Search(const StringC& text, bool partial)
{
    const std::vector<CVT::ControlPointPairC>& pairs = m_model->GetCtrlPntPairs();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const StringC id(pairs[i].GetSourcePoint().GetPointId());
        if (partial ? text.View() <= id.View() : id == text) {
            m_index = static_cast<unsigned short>(i);
            return true;
        }
    }
    return false;
}

// The reference returned is to m_text, which the next call overwrites; a caller that needs two ids
// at a time must copy the first.
const StringC& ControlPointPairListIteratorC::GetElementStr() const
{
    m_text = IsEmpty() ? StringC() : StringC(GetCurrentPair().GetSourcePoint().GetPointId());
    return m_text;
}

// The interface counts in unsigned short, as does m_index, so the list can address at most 65535
// pairs.
unsigned short ControlPointPairListIteratorC::GetItemCount() const
{
    return static_cast<unsigned short>(m_model->GetCtrlPntPairs().size());
}

// The copy shares the model but has its own position, so moving one does not move the other. The
// caller receives a new object.
GUI::ListIteratorC* ControlPointPairListIteratorC::Clone() const
{
    auto* copy = new ControlPointPairListIteratorC(m_model);
    copy->m_index = m_index;
    return copy;
}

// Erases the pair from the model itself, not just from the view. Pointers and references to the
// erased pair and those behind it, such as one from GetSelectedPair, are invalid afterwards.
bool ControlPointPairListIteratorC::Delete()
{
    std::vector<CVT::ControlPointPairC>& pairs = m_model->GetCtrlPntPairs();
    if (m_index >= pairs.size()) {
        return false;
    }
    pairs.erase(pairs.begin() + m_index);
    // Steps to the pair before the erased one. Erasing index 2 of 3 leaves index 1, the new last
    // pair; erasing index 0 stays at 0, which is the next pair or, in an emptied list, nothing.
    if (m_index > 0) {
        --m_index;
    }
    return true;
}

// Does no range check, so callers test IsEmpty first. The reference is into the model's vector and
// ends with the next push_back that reallocates or an erase at or before this position.
CVT::ControlPointPairC& ControlPointPairListIteratorC::GetCurrentPair() const
{
    return m_model->GetCtrlPntPairs()[m_index];
}

// ----- list -----

ControlPointPairDynListCtrlC::ControlPointPairDynListCtrlC(unsigned short textAppId, DetCrdSysModelC* model)
    : m_text(textAppId), m_model(model)
{
    GUI::ListConfigColsC columns;
    (void)columns.AddCol(117, 0, 0); // columns of their own ids: never refused
    (void)columns.AddCol(117, 0, 1);
    (void)columns.AddCol(54, 2, 2);
    // The last argument is the column's position, which must agree with the cell numbers GetRow
    // fills: source id, destination id, use.
    AddColTok(COL_SOURCE, textAppId, 0);
    AddColTok(COL_DESTINATION, textAppId, 1);
    AddColTok(COL_USE, textAppId, 2);
    (void)AddColConfig(columns, true);
    (void)SetConfig(0);
}

// Fills one row from the pair the iterator stands on. A foreign iterator, a null row or an empty
// list gives false before GetCurrentPair is reached, which would otherwise index an empty vector.
bool ControlPointPairDynListCtrlC::GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row)
{
    auto* pairs = dynamic_cast<ControlPointPairListIteratorC*>(iterator);
    if (pairs == nullptr || row == nullptr || pairs->IsEmpty()) {
        return false;
    }
    const CVT::ControlPointPairC pair = pairs->GetCurrentPair();
    (void)row->SetCellStr(0, StringC(pair.GetSourcePoint().GetPointId()));
    (void)row->SetCellStr(1, StringC(pair.GetDestinationPoint().GetPointId()));
    (void)row->SetCellStr(2, StringC(m_text, useToken(pair.GetStatus())));
    return true;
}

CVT::ControlPointPairC* ControlPointPairDynListCtrlC::GetSelectedPair()
{
    // Rows are their positions in the model's pairs; the iterator itself
    // stands wherever the list last read a row.
    std::vector<CVT::ControlPointPairC>& pairs = m_model->GetCtrlPntPairs();
    // A negative row or one beyond the pairs gives null, so callers must test the result. The
    // pointer is into the model's vector: changes through it reach the model at once, and adding
    // or deleting pairs can invalidate it.
    const long row = GetSelectedId();
    return row >= 0 && static_cast<std::size_t>(row) < pairs.size() ? &pairs[static_cast<std::size_t>(row)] : nullptr;
}

// ----- dialog -----

MatchPntTableDialogC::MatchPntTableDialogC(unsigned short textAppId, DetCrdSysModelC* model)
    : m_list(new ControlPointPairDynListCtrlC(textAppId, model))
{
    SetTxtApplicationId(textAppId);
    (void)SetModel(model);
    SetHelpTok(TABLE_HELP);
    (void)AddTable(m_list); // the first table: taken
}

// Brings rows and title up to date with the model. The title counts the pairs in use, not the
// rows: statuses 3, 0 and 2 give 2.
void MatchPntTableDialogC::LoadFromModel()
{
    m_list->Refresh();
    const auto* model = dynamic_cast<DetCrdSysModelC*>(GetModel());
    long used = 0;
    for (const CVT::ControlPointPairC& pair : model->GetCtrlPntPairs()) {
        used += pair.GetStatus() != 0 ? 1 : 0;
    }
    StringC title;
    // The title text serves as the format string, so its translations must keep one placeholder
    // that fits a long.
    title.Format(StringC(static_cast<unsigned short>(GetTxtApplicationId()), TITLE_PAIRS).c_str(), used);
    SetTitleStr(title);
}

void MatchPntTableDialogC::OnDialogActivated()
{
    LoadFromModel();
    GUI::TableDialogC::OnDialogActivated();
    // After a determination the model names the point with the largest residual; its pair is
    // selected so that the user returns to the likeliest one to change.
    const auto* model = dynamic_cast<DetCrdSysModelC*>(GetModel());
    if (!model->GetMaxResidualPointId().IsEmpty()) {
        (void)m_list->SetSelectedStr(model->GetMaxResidualPointId(), false); // a pair no longer there: as it was
    }
}

// The way back to the table after a change: rows and title are renewed first, so that a pair just
// added has its row before it is looked up by its source id.
void MatchPntTableDialogC::RefreshAndSelect(const StringC& id)
{
    m_list->Refresh();
    LoadFromModel();
    (void)m_list->SetSelectedStr(id, false);
}

// ----- controller -----

MatchPntTablePanelControllerC::MatchPntTablePanelControllerC(unsigned long textAppId, DetCrdSysModelC* model)
{
    // Id and model are set before all else, since UpdateFunctionKeys at the end reads both back
    // through GetTxtApplicationId and Model().
    SetTxtApplicationId(static_cast<long>(textAppId));
    (void)SetModel(model);
    const long app = static_cast<long>(textAppId);
    SetFunctionKey(GUI::FK_F1, FKDef(app, KEY_DETERMINE, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F2, FKDef(app, KEY_NEW, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F6, FKDef(app, KEY_MATCH, FKDef::FLAG_ENABLED, this));
    // Fixing parameters is offered for the classic kind only; OnSHF5Pressed makes the same test.
    if (model->GetKind() == KIND_CLASSIC) {
        SetFunctionKey(GUI::FK_SHF5, FKDef(app, TABLE_KEY_FIX, FKDef::FLAG_ENABLED, this));
    }
    if (model->GetKind() == KIND_ONE_STEP) {
        model->SetProjection(nullptr); // the one-step determination makes its own
    }
    (void)AddDialog(DLG_TABLE, new MatchPntTableDialogC(static_cast<unsigned short>(textAppId), model));
    (void)SetActiveDialog(DLG_TABLE, false);
    UpdateFunctionKeys();
}

// Edit, delete and use need a pair to work on, so their keys exist only while the model has one.
// It must run after whatever may add the first pair or remove the last.
void MatchPntTablePanelControllerC::UpdateFunctionKeys()
{
    const long app = GetTxtApplicationId();
    if (anyPairs()) {
        SetFunctionKey(GUI::FK_F3, FKDef(app, KEY_EDIT, FKDef::FLAG_ENABLED, this));
        SetFunctionKey(GUI::FK_F4, FKDef(app, KEY_DELETE, FKDef::FLAG_ENABLED, this));
        SetFunctionKey(GUI::FK_F5, FKDef(app, KEY_USE, FKDef::FLAG_ENABLED, this));
    } else {
        HideFunctionKey(GUI::FK_F3);
        HideFunctionKey(GUI::FK_F4);
        HideFunctionKey(GUI::FK_F5);
    }
    ActivateFunctionKeys();
}

// The pairs may have changed while another panel was in front, so the keys are set anew on each
// activation.
void MatchPntTablePanelControllerC::OnControllerActivated()
{
    GUI::ControllerC::OnControllerActivated();
    UpdateFunctionKeys();
}

void MatchPntTablePanelControllerC::OnF1Pressed()
{
    // A failed determination leaves the table open, so the user can change pairs and try again.
    if (DetermineParameters()) {
        (void)Close(GUI::EC_KEY_CONT, false);
    }
}

// Opens the pair panel with no pair, which makes it start a new one. The model is not touched
// until the panel closes with the continue kind.
void MatchPntTablePanelControllerC::OnF2Pressed()
{
    auto* panel = new MatchPntPanelControllerC(GetTxtApplicationId(), Model(), nullptr);
    (void)DestroyController(SUB_NEW_PAIR); // one left from before
    // A refused panel has no other owner, so it is deleted here; after success it must not be, as
    // DestroyController ends it.
    if (!AddController(SUB_NEW_PAIR, panel, false)) {
        delete panel;
        return;
    }
    (void)SetActiveController(SUB_NEW_PAIR, true);
}

void MatchPntTablePanelControllerC::OnF3Pressed()
{
    const CVT::ControlPointPairC* selected = GetTableDialog()->GetSelectedPair();
    if (selected == nullptr) {
        return;
    }
    // The panel owns and edits a copy. Quitting it therefore leaves the model's pair as it was;
    // OnActiveControllerClosed writes the copy back on continue.
    auto* panel = new MatchPntPanelControllerC(GetTxtApplicationId(), Model(), new CVT::ControlPointPairC(*selected));
    (void)DestroyController(SUB_EDIT_PAIR);
    if (!AddController(SUB_EDIT_PAIR, panel, false)) {
        delete panel;
        return;
    }
    (void)SetActiveController(SUB_EDIT_PAIR, true);
}

void MatchPntTablePanelControllerC::OnF4Pressed()
{
    if (!anyPairs()) {
        return;
    }
    if (ShowDetMessage(MSG_DELETE_PAIR, static_cast<unsigned long>(GetTxtApplicationId())) == ANSWER_NO) {
        return;
    }
    // The list renews its rows and the title its count only if something was deleted. The keys
    // follow in either case, since the last pair may be gone.
    if (GetTableDialog()->GetList()->DeleteSelectedItem()) {
        GetTableDialog()->LoadFromModel();
    }
    UpdateFunctionKeys();
}

// Steps the use of the selected pair in place. Classic pairs switch between 3 and 0; the other
// kinds run 3, 1, 2, 0 and back to 3. For example ModifyStatus(1, 2) on status 3 sets bit 1,
// clears bit 2 and leaves position only.
void MatchPntTablePanelControllerC::OnF5Pressed()
{
    CVT::ControlPointPairC* pair = GetTableDialog()->GetSelectedPair();
    if (pair == nullptr) {
        return;
    }
    const bool classic = Model()->GetKind() == KIND_CLASSIC;
    switch (pair->GetStatus()) {
    case 0: pair->ModifyStatus(3, 0); break;
    case 1: pair->ModifyStatus(2, 1); break;
    case 2: pair->ModifyStatus(0, 3); break;
    case 3:
        // With the classic kind the single uses are passed over; a pair that has one already still
        // steps on from 1 to 2 and from 2 to 0.
        if (classic) {
            pair->ModifyStatus(0, 3);
        } else {
            pair->ModifyStatus(1, 2);
        }
        break;
    default: break;
    }
    GetTableDialog()->RefreshAndSelect(StringC(pair->GetSourcePoint().GetPointId()));
}

void MatchPntTablePanelControllerC::OnSHF5Pressed()
{
    if (Model()->GetKind() != KIND_CLASSIC) {
        return;
    }
    auto* panel = new FixParamPanelControllerC(GetTxtApplicationId(), Model());
    (void)DestroyController(SUB_FIX_PARAMETERS);
    if (!AddController(SUB_FIX_PARAMETERS, panel, false)) {
        delete panel;
        return;
    }
    (void)SetActiveController(SUB_FIX_PARAMETERS, true);
}

// Takes the result of a closed sub-panel. Only a pair panel closed with continue changes the
// pairs; the panel for fixed parameters fails the cast and just leads back to the table.
void MatchPntTablePanelControllerC::OnActiveControllerClosed(long id, long kind)
{
    if (kind == GUI::EC_KEY_QUIT) {
        (void)DestroyController(id);
        (void)Close(GUI::EC_KEY_QUIT, false); // the end of the application
        return;
    }
    auto* panel = dynamic_cast<MatchPntPanelControllerC*>(GetController(id));
    if (panel != nullptr && kind == GUI::EC_KEY_CONT) {
        // The panel owns its pair and is destroyed below, so the model gets a copy. An edited pair
        // goes back to the selected row, which is why the selection has to be read before the list
        // is refreshed.
        const CVT::ControlPointPairC pair = *panel->GetPair();
        if (id == SUB_NEW_PAIR) {
            Model()->GetCtrlPntPairs().push_back(pair);
        } else if (CVT::ControlPointPairC* selected = GetTableDialog()->GetSelectedPair()) {
            *selected = pair;
        }
        GetTableDialog()->RefreshAndSelect(StringC(pair.GetSourcePoint().GetPointId()));
    }
    (void)DestroyController(id);
    (void)SetActiveDialog(DLG_TABLE, true);
    UpdateFunctionKeys();
}

void MatchPntTablePanelControllerC::OnF6Pressed()
{
    matchAutomatically();
    UpdateFunctionKeys();
}

// Adds a pair for each id found in both jobs, provided no pair uses it yet and checkPair accepts
// it. Ids present in one job only are passed over without a message.
void MatchPntTablePanelControllerC::matchAutomatically()
{
    GUI::HourGlasC busy;
    DetCrdSysModelC* model = Model();
    CVT::ControlPointPairC pair;
    using CrsT = SDI::CoordinateReferenceSystemC;
    ODM::DbTechPointCoordinateClassFilterC classes(CLASS_MASK);
    // The two filters differ in the datum kind alone, 0 for the WGS84 side and 1 for the local
    // side. The filter lists hold the addresses of these locals, so they must live until both
    // selections have been read.
    ODM::DbTechPointCoordinateSystemFilterC wgs(CrsT(CrsT::CoordSystemKindT{0}, CrsT::GeodeticDatumKindT{0},
                                                     CrsT::HeightKindT{0}),
                                                true, false, true);
    ODM::DbTechPointCoordinateSystemFilterC local(CrsT(CrsT::CoordSystemKindT{0}, CrsT::GeodeticDatumKindT{1},
                                                       CrsT::HeightKindT{0}),
                                                  true, false, true);
    ODM::DbTechnicalPointFilterListC wgsFilters(false);
    wgsFilters.AppendFilter(&classes);
    wgsFilters.AppendFilter(&wgs);
    ODM::DbTechnicalPointFilterListC localFilters(false);
    localFilters.AppendFilter(&classes);
    localFilters.AppendFilter(&local);
    // The instrument decides which job holds which side: with GNSS the WGS84 points come from job
    // 1 and the local ones from job 2, otherwise the other way round.
    const bool gnss = ABL::AppSystemInfoC::Instance()->GetInstrumentType() == INSTRUMENT_GNSS;
    ABL::JobHelperC wgsJob;
    ABL::JobHelperC localJob;
    ODM::DbDatabaseC* wgsDatabase = wgsJob.Open(gnss ? 1 : 2);
    ODM::DbDatabaseC* localDatabase = localJob.Open(gnss ? 2 : 1);
    if (wgsDatabase == nullptr || localDatabase == nullptr) {
        return;
    }
    // Both ids of the existing pairs count as taken. If A was paired with B by hand, neither A
    // with A nor B with B is added, and a second F6 adds no pair twice.
    std::set<std::u16string> taken;
    for (const CVT::ControlPointPairC& existing : model->GetCtrlPntPairs()) {
        taken.insert(std::u16string(existing.GetSourcePoint().GetPointId()));
        taken.insert(std::u16string(existing.GetDestinationPoint().GetPointId()));
    }
    // Kept outside the try block so that pairs added before a database error are still shown and
    // selected after the message.
    StringC lastAdded;
    try {
        ABL::TransactionManagerC transaction; // reads only: ended unwritten with its handle
        transaction.Begin(true, false);
        // One converter of the model's system checks every pair of the run.
        std::unique_ptr<CVT::ConverterC> converter;
        try {
            converter = std::make_unique<CVT::ConverterC>();
            converter->InitializeFromTransformationSet(BuildCvtSystem(*model, DATUM_TWO_STEP));
        } catch (const CVT::ErrorC&) {
            return; // no pair can be converted with this system
        }
        ODM::DbTechnicalPointSortCriterionC byId(ODM::SO_Ascending, ODM::DbTechnicalPointC::SC_PointId);
        ODM::DbTechnicalPointExtentC wgsPoints(wgsDatabase, true);
        ODM::DbTechnicalPointExtentC localPoints(localDatabase, true);
        // The local points by id: the first of each id in the order of ids.
        std::map<std::u16string, ODM::DbTechnicalPointRefC> localById;
        ODM::DbTechnicalPointIteratorC localIterator;
        localPoints.Select(&localFilters, &byId, localIterator, nullptr);
        for (ODM::DbTechnicalPointRefC point; localIterator.Next(point);) {
            (void)localById.emplace(std::u16string(point->GetAbstractPoint()->GetPointId()), point);
        }
        ODM::DbTechnicalPointIteratorC wgsIterator;
        wgsPoints.Select(&wgsFilters, &byId, wgsIterator, nullptr);
        for (ODM::DbTechnicalPointRefC point; wgsIterator.Next(point);) {
            const auto match = localById.find(std::u16string(point->GetAbstractPoint()->GetPointId()));
            // An id is marked as taken only when its pair was accepted, so of several WGS84 points
            // with one id a later one gets its turn if the earlier failed the check.
            if (match == localById.end() || taken.count(match->first) != 0) {
                continue;
            }
            pair.SetSourcePoint(controlPointOf(*point.Ptr()));
            pair.SetDestinationPoint(controlPointOf(*match->second.Ptr()));
            // The default use has to be set before checkPair, which may narrow it for points
            // without position or height; the other order would undo the narrowing.
            applyDefaultUse(pair, model->GetKind(), model->GetConfigModel()->GetDefaultPairUse());
            if (checkPair(*converter, pair)) {
                model->GetCtrlPntPairs().push_back(pair);
                taken.insert(match->first);
                lastAdded = StringC(match->first.c_str());
            }
        }
    } catch (const ODM::DbErrorC& error) {
        // The hourglass is suspended while the message box waits for the user.
        busy.Pause();
        (void)ABL::ShowMessageBox(ERROR_BOX_WARNING, MSG_MATCH_FAILED, ABL::DBErrorMsgInfoC(error));
        busy.Continue();
    }
    // The table once, on the last pair added: a refresh per pair showed the
    // same at the end and grew with the square of the pairs.
    if (!lastAdded.IsEmpty()) {
        GetTableDialog()->RefreshAndSelect(lastAdded);
    }
}

// Checks a single pair with a converter built for this call; matchAutomatically builds one for the
// whole run instead. The transaction covers the building of the system, and any conversion or
// database error counts as a pair that cannot be used.
bool MatchPntTablePanelControllerC::CheckNewPair(CVT::ControlPointPairC& pair)
{
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        CVT::ConverterC converter;
        converter.InitializeFromTransformationSet(BuildCvtSystem(*Model(), DATUM_TWO_STEP));
        transaction.Commit();
        return checkPair(converter, pair);
    } catch (const CVT::ErrorC&) {
        return false;
    } catch (const ODM::DbErrorC&) {
        return false;
    }
}

// Finds out by trial whether the pair converts: the converted positions are discarded, and what
// counts is that no CVT::ErrorC is thrown. The pair's status may be changed on the way, so callers
// must use the pair as it comes back.
bool MatchPntTablePanelControllerC::checkPair(CVT::ConverterC& converter, CVT::ControlPointPairC& pair) const
{
    const int kind = Model()->GetKind();
    const SDI::PositionC source = ControlPointPosition(pair.GetSourcePoint());
    const SDI::PositionC destination = ControlPointPosition(pair.GetDestinationPoint());
    try {
        SDI::PositionC converted;
        switch (kind) {
        case KIND_CLASSIC:
            // The classic determination works on full 3D positions, so a local point without plan
            // position or height is refused rather than narrowed.
            if (destination.GetCRS().GetSystemKind() == SYS_NO_PLAN ||
                destination.GetCRS().GetHeightKind() == HEIGHT_NONE) {
                return false;
            }
            converter.Convert2LocalCartesianPosition(destination, converted);
            converter.Convert2WGS84CartesianPosition(source, converted);
            break;
        case KIND_ONE_STEP: converter.Convert2WGS84CartesianPosition(source, converted); break;
        case KIND_TWO_STEP:
            converter.Convert2LocalGridPosition(source, converted);
            converter.Convert2WGS84CartesianPosition(source, converted);
            break;
        default: return false;
        }
    } catch (const CVT::ErrorC&) {
        return false;
    }
    // The other kinds determine position and height separately, so a pair that lacks one of them
    // on either side can still serve for the other. Without plan the status becomes 2, without
    // height it becomes 1, and with both missing the pair is refused.
    if (kind == KIND_ONE_STEP || kind == KIND_TWO_STEP) {
        const bool noPlan = source.GetCRS().GetSystemKind() == SYS_NO_PLAN ||
                            destination.GetCRS().GetSystemKind() == SYS_NO_PLAN;
        const bool noHeight = source.GetCRS().GetHeightKind() == HEIGHT_NONE ||
                              destination.GetCRS().GetHeightKind() == HEIGHT_NONE;
        if (noPlan) {
            if (noHeight) {
                return false;
            }
            pair.ModifyStatus(2, 1);
        } else if (noHeight) {
            pair.ModifyStatus(1, 2);
        }
    }
    return true;
}

// Runs in three stages: prepare copies of all pairs, determine the parameters for the kind, then
// write residuals and maxima to the model. The early returns and the exceptions all leave before
// the last stage, so the model's pairs stay as they were.
bool MatchPntTablePanelControllerC::DetermineParameters()
{
    DetCrdSysModelC* model = Model();
    const auto text = static_cast<unsigned long>(GetTxtApplicationId());
    // Cleared before anything can fail, so that maxima of an earlier run do not stand beside a
    // failed one.
    model->SetMaxResidualOrd1(0);
    model->SetMaxResidualOrd2(0);
    model->SetMaxResidualHeight(0);
    const int kind = model->GetKind();
    if (kind != KIND_CLASSIC && kind != KIND_ONE_STEP && kind != KIND_TWO_STEP) {
        return false;
    }
    const GUI::HourGlasC busy;
    CVT::DeterminationC determination;
    CVT::ControlPointPairSetC pairs;
    try {
        ABL::TransactionManagerC transaction; // the stored parts are read in it
        transaction.Begin(false, true);
        // Every conversion call, building the system included, in this guard.
        const CVT::TransformationSetC system = BuildCvtSystem(*model, DATUM_OF_MODEL);
        const std::unique_ptr<CVT::TransformationC> kept(
            ABL::OdmCvtAssignmentC().OdmTransformation2CvtTransformation(*model->GetTransformation()));
        // This and the two cast pointers below point into the object held by kept, which therefore
        // has to live until the determination is done. At most one of the casts succeeds and tells
        // the kind of the stored transformation.
        const CVT::TransformationParamC* keptParameters = kept->GetTransformationParameters();
        const auto* helmert3d = dynamic_cast<const CVT::Helmert3dTrfParamC*>(keptParameters);
        const auto* hybrid = dynamic_cast<const CVT::Hybrid3dTrfParamC*>(keptParameters);
        if ((kind == KIND_CLASSIC && helmert3d == nullptr) || (kind != KIND_CLASSIC && hybrid == nullptr)) {
            return false; // the transformation is not of the system's kind
        }
        const bool orthometric = static_cast<int>(kind == KIND_CLASSIC ? helmert3d->GetHeightKind()
                                                                       : hybrid->GetHeightKind()) == 2;
        const UtilitiesC utilities;
        unsigned long positionPairs = 0;
        for (const CVT::ControlPointPairC& modelPair : model->GetCtrlPntPairs()) {
            // PreparePair may change what it is given, so it gets a copy. One pair that cannot be
            // prepared ends the whole run.
            CVT::ControlPointPairC copy(modelPair);
            if (!utilities.PreparePair(text, orthometric, system, copy)) {
                return false; // PreparePair has told why
            }
            // Counts the prepared copies, not the model's pairs, since the number decides below
            // which plane parameters can be determined.
            positionPairs += (copy.GetStatus() & USED_FOR_POSITION) != 0 ? 1 : 0;
            pairs.AddControlPointPair(copy);
        }
        if (kind == KIND_CLASSIC) {
            CVT::Helmert3dTrfParamC parameters(*helmert3d);
            // Room for the deviations of the seven parameters of a 3D Helmert transformation:
            // three shifts, three rotations and a scale. The unique_ptr frees it if the run throws
            // or does not converge.
            std::unique_ptr<double[]> deviations(new double[7]());
            double sigma = 0;
            determination.InitClassical(system.GetReferenceEllipsoid(), system.GetProjection(), system.GetGeoidModel(),
                                        system.GetTESSELModel());
            determination.DetermineClassical(pairs, parameters, deviations.get(), sigma);
            // A run can end without an exception and still not have converged, so this test comes
            // before anything is written to the model.
            if (!determination.GetConverged()) {
                CVT::ErrorC failed(50);
                failed << "the classic 3D determination did not converge: no parameters are kept";
                ShowCvtError(failed);
                return false;
            }
            const ODM::DbHelmert3dTrfParamC result = DbHelmert3dOf(parameters);
            model->GetTransformation()->SetTransformationParameters(&result);
            // release gives the array up to the model, so it must not be used or freed here
            // afterwards.
            model->SetParamStdDevs(deviations.release());
        } else {
            // The plane and height parts start from the values of the stored transformation where
            // it has parts of these kinds, and otherwise keep what their constructors set.
            CVT::Helmert2dTrfParamC plane;
            CVT::Approx1dTrfParamC vertical;
            const CVT::TransformationC location = hybrid->GetLocationTransformation();
            if (location.GetTransformationKind() == CVT::TrfHelmert2d) {
                const auto& p = *dynamic_cast<const CVT::Helmert2dTrfParamC*>(location.GetTransformationParameters());
                plane.SetFlags(p.GetFlags());
                plane.SetRotationOriginalX(p.GetRotationOriginalX());
                plane.SetRotationOriginalY(p.GetRotationOriginalY());
                plane.SetRotation(p.GetRotation());
                plane.SetScale(p.GetScale());
                plane.SetShiftdX(p.GetShiftdX());
                plane.SetShiftdY(p.GetShiftdY());
                if (kind == KIND_TWO_STEP) {
                    plane.SetModelKind(p.GetModelKind());
                }
            }
            plane.SetModelKind(CVT::TransformationModelKindT(2));
            const CVT::TransformationC heightPart = hybrid->GetHeightTransformation();
            if (heightPart.GetTransformationKind() == CVT::TrfApprox1d) {
                const auto& p = *dynamic_cast<const CVT::Approx1dTrfParamC*>(heightPart.GetTransformationParameters());
                vertical.SetFlags(p.GetFlags());
                vertical.SetParA(p.GetParA());
                vertical.SetParB(p.GetParB());
                vertical.SetParC(p.GetParC());
                vertical.SetX0(p.GetX0());
                vertical.SetY0(p.GetY0());
            }
            vertical.SetHeightKind(hybrid->GetHeightKind());
            // One point gives two plane coordinates, enough for two shifts but not for rotation
            // and scale too, so these are held at 0 and 1. Any other count clears the flags.
            if (positionPairs == 1) {
                plane.SetFlags(12); // shifts only
                plane.SetRotation(0);
                plane.SetScale(1);
            } else {
                plane.SetFlags(0);
            }
            RunHybridDetermination(*model, system, determination, pairs, plane, vertical, nullptr);
        }
        transaction.Commit();
    } catch (const CVT::ErrorC& error) {
        ShowDeterminationError(error, text);
        return false;
    } catch (const ODM::DbErrorC& error) {
        ShowDbError(error);
        return false;
    }
    // The residuals of the run; a pair it left out has none.
    std::vector<CVT::ControlPointPairC>& modelPairs = model->GetCtrlPntPairs();
    StringC leftOutIds;
    // One copy was added for each model pair in the same order, so equal positions belong
    // together. A left-out pair must not get here by being skipped earlier, or all pairs behind it
    // would receive the wrong residuals.
    for (std::size_t i = 0; i < modelPairs.size() && i < pairs.GetNumItems(); ++i) {
        CVT::ControlPointPairC copy(pairs.At(static_cast<unsigned long>(i)));
        // Unused pairs are not tested, so a pair the user switched off is not reported as one that
        // could not be converted.
        if (copy.GetStatus() != 0 && leftOut(determination, copy)) {
            // NaN marks a missing residual; 0 would look like a perfect fit.
            const double none = std::numeric_limits<double>::quiet_NaN();
            copy.SetDestinationResidual(SDI::CoordinatePointC(none, none, none));
            // The separator is put before each id but the first: A, then A, B.
            leftOutIds += leftOutIds.IsEmpty() ? StringC(copy.GetSourcePoint().GetPointId())
                                               : StringC(u", ") + StringC(copy.GetSourcePoint().GetPointId());
        }
        modelPairs[i] = copy;
    }
    // Has to follow the loop, so that the maxima are taken from this run's residuals with the
    // left-out pairs already marked.
    StoreResidualMaxima(*model, modelPairs);
    // Left-out pairs are reported but do not make the run a failure: the parameters from the
    // others are kept and the result is still true.
    if (!leftOutIds.IsEmpty()) {
        (void)ShowDetMessage(MSG_POINT_NOT_CONVERTED, text, leftOutIds);
    }
    return true;
}

} // namespace DET
