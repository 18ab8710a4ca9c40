/*
 * Lists the inverse results of the measurement job and lets the user view one in detail, delete
 * it, or hand its bearing and distance back. The list control creates an iterator, whose
 * constructor loads the model from the job; the table rows are then drawn from the model's
 * entries. Iterators hold no position of their own: they move the model's one current index, which
 * the detail view and both function key handlers of the list controller rely on. A deletion goes
 * to the job first and to the model's entries after that. Angles are kept in radians and converted
 * for display.
 */
#include "COG_LastInverse.h"

#include "COG_InverseRecords.h"
#include "COG_Texts.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbPointResultSet.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/ABL_ValueLine.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_MessageDialog.h"
#include "utilkit/UTL_LogManagement.h"

#include <algorithm>
#include <numbers>

namespace COG {

namespace {

constexpr unsigned long LI_INVERSE_TYPE = 10021;
constexpr unsigned short LI_TOK_FROM = 6;
constexpr unsigned short LI_TOK_TO = 7;
constexpr unsigned short LI_TOK_TITLE = 26;
constexpr unsigned short LI_TOK_USE = 28;
constexpr unsigned short LI_TOK_VIEW_TITLE = 29;
constexpr unsigned short LI_TOK_THIS_INVERSE = 30;
constexpr unsigned short LI_TOK_HELP = 37;
constexpr unsigned short LI_TOK_VIEW_HELP = 38;
constexpr unsigned short LI_TOK_HORIZ_DIST = 101;
constexpr unsigned short LI_TOK_DATE = 6404;
constexpr unsigned short LI_TOK_TIME = 6399;
constexpr unsigned short LI_TOK_DELETE = 6500;
constexpr unsigned short LI_TOK_BEARING_FROM_SOUTH = 23;
constexpr unsigned long LI_MSG_DELETE = 67; // the framework's question "Delete %s?"
constexpr long LI_FORMAT_FROM_SOUTH = 2;
constexpr long LI_FORMAT_GON_BEARING = 3;
constexpr const char* LI_LOG_SOURCE = "COG_InverseGUI";
constexpr unsigned long LI_LOG_LEVEL = 100;
constexpr short LI_COLON_POSITION = 150; // pixels: room for the longest label
const StringC LI_NO_VALUE(u"-----");

// A from point read through its reference; empty when the job lost it.
StringC fromIdOf(const COG::DbCogoInversePointResultAccessorC& record)
{
    try {
        const ODM::DbTechnicalPointRefC from = record.GetPoint1();
        if (from.IsNull() || from.Ptr() == nullptr || from->GetAbstractPoint().IsNull()) {
            return StringC();
        }
        return StringC(from->GetAbstractPoint()->GetPointId());
    } catch (const ODM::DbErrorC&) {
        return StringC();
    }
}

// Copies a result's record into plain values, so that drawing and searching need no further
// database access. The caller must have checked that the result has generic data. The three flags
// have to be kept beside the numbers, since a value missing from the record reads as 0 and cannot
// be told from a real 0.
InverseEntryT entryOf(const ODM::DbPointResultRefC& result)
{
    InverseEntryT entry;
    entry.result = result;
    // The accessor wants a non-const block; the cast is harmless as long as just getters are
    // called on the record.
    DbCogoInversePointResultAccessorC record(const_cast<ODM::DbGenericResultC*>(result->PeekGenericPointResData()));
    entry.samePosition = record.SolutionHasSamePoints();
    entry.hasPosition = record.SolutionHasPosition();
    entry.hasHeight = record.SolutionHasHeight();
    entry.fromId = fromIdOf(record);
    entry.toId = StringC(result->GetTechnicalPoint()->GetAbstractPoint()->GetPointId());
    entry.bearing = record.GetBearing();
    entry.horizDist = record.GetHorizDist();
    entry.heightDiff = record.GetDiffHeight();
    entry.slopeDist = record.GetSlopeDist();
    // Two points at the same place get a quarter turn (pi / 2) as grade, whatever the record
    // holds, and the detail view shows it even without a height solution.
    entry.grade = entry.samePosition ? std::numbers::pi / 2 : record.GetGrade();
    entry.diffNorthing = record.GetDiffNorthing();
    entry.diffEasting = record.GetDiffEasting();
    entry.creationTime = record.GetCreationTime();
    return entry;
}

// Puts the unit in brackets behind the label: with the unit m the text ends in " [m]"; without a
// unit the label stands alone.
StringC withUnit(unsigned short token, const StringC& unit)
{
    const StringC text(TXT::APP, token);
    return unit.IsEmpty() ? text : text + StringC(u" [") + unit + StringC(u"]");
}

} // namespace

// Replaces the whole list and puts the selection back on the first entry, so pointers and
// references to earlier entries are invalid afterwards. Without a job the list stays empty.
// Results are gathered in two levels: the applications of the inverse type, then the point results
// of each.
void LastInverseModelC::Load()
{
    m_entries.clear();
    m_current = 0;
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        return;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbApplicationExtentC extent(database, true);
        ODM::DbApplTypeFilterC inverses(LI_INVERSE_TYPE, false);
        ODM::DbApplicationSortCriterionC byApplication(ODM::SortorderEnumT{1}, 2);
        ODM::DbApplicationIteratorC applications;
        extent.Select(&inverses, &byApplication, applications, nullptr);
        ODM::DbApplicationRefC application;
        while (applications.Next(application)) {
            if (!application->HasPointResults()) {
                continue;
            }
            ODM::DbPointResStatusFilterC all(0, 0);
            ODM::DbPointResultSortCriterionC byResult(ODM::SortorderEnumT{1}, 0);
            ODM::DbPointResultIteratorC results;
            application->GetPointResultSet()->Select(&all, &byResult, results);
            ODM::DbPointResultRefC result;
            while (results.Next(result)) {
                // The null test has to come before entryOf, which reads the generic data without
                // checking it. Results whose technical point has status 1 are left out.
                if (result->PeekGenericPointResData() != nullptr && result->GetTechnicalPoint()->GetStatus() != 1) {
                    m_entries.push_back(entryOf(result));
                }
            }
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC&) {
        // What was read before the error is listed.
    }
}

// Answers null for an empty list, as index 0 is then already past the end. The pointer leads into
// the entry vector: do not keep it across a Load or a Delete.
const InverseEntryT* LastInverseModelC::GetCurrentEntry() const
{
    return m_current < m_entries.size() ? &m_entries[m_current] : nullptr;
}

// Loading here also resets the model's current index, so a loading iterator moves the selection of
// the others on the same model. Pass false to join a list that is already read.
PointResultIteratorC::PointResultIteratorC(LastInverseModelC* model, bool load)
{
    (void)m_model.SetModel(model); // a plain holder takes any model
    if (model != nullptr && load) {
        model->Load();
    }
}

// Stays on the last entry and answers false when there is no next one: with 3 entries, index 2
// does not move. Adding 1 to the index, rather than taking 1 from the size, keeps the test right
// for an empty list, where the unsigned size would wrap.
bool PointResultIteratorC::Advance()
{
    LastInverseModelC* model = Model();
    if (model == nullptr || model->m_current + 1 >= model->m_entries.size()) {
        return false;
    }
    ++model->m_current;
    return true;
}

// The index is unsigned, so the test for 0 must come before the decrement, which would otherwise
// wrap to a huge value.
bool PointResultIteratorC::StepBack()
{
    LastInverseModelC* model = Model();
    if (model == nullptr || model->m_current == 0 || model->m_entries.empty()) {
        return false;
    }
    --model->m_current;
    return true;
}

// With 4 entries the end is index 3; an empty list goes to 0 in both directions.
void PointResultIteratorC::Reset(bool toEnd)
{
    if (LastInverseModelC* model = Model()) {
        model->m_current = toEnd && !model->m_entries.empty() ? model->m_entries.size() - 1 : 0;
    }
}

// An empty list, like a missing model, counts as being at the begin and at the end at once, so a
// loop that tests either one stops immediately.
bool PointResultIteratorC::IsAtBegin() const
{
    const LastInverseModelC* model = Model();
    return model == nullptr || model->m_entries.empty() || model->m_current == 0;
}

bool PointResultIteratorC::IsAtEnd() const
{
    const LastInverseModelC* model = Model();
    return model == nullptr || model->m_entries.empty() || model->m_current + 1 == model->m_entries.size();
}

// Looks entries up by their from id. An exact search takes the first entry with that id and leaves
// the selection alone when it finds none. A partial search moves the selection to the nearest
// following id. The entries are not ordered by id, so both scan the list from its start.
bool PointResultIteratorC::Search(const StringC& text, bool partial)
{
    LastInverseModelC* model = Model();
    if (model == nullptr) {
        return false;
    }
    const std::vector<InverseEntryT>& entries = model->m_entries;
    if (!partial) {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const InverseEntryT& e) { return e.fromId == text; });
        if (found == entries.end()) {
            return false;
        }
        model->m_current = static_cast<std::size_t>(found - entries.begin());
        return true;
    }
    // The smallest id not before the text (the first of equal ones), else the first entry.
    std::size_t best = entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!(entries[i].fromId.View() < text.View()) &&
            (best == entries.size() || entries[i].fromId.View() < entries[best].fromId.View())) {
            best = i;
        }
    }
    // With the ids C1, A5, B2 in list order, the text A6 selects B2, the smallest id not before
    // it. The text D has no such id and selects C1, the first entry. Both answer true: a partial
    // search fails just for an empty list.
    model->m_current = best < entries.size() ? best : 0;
    return !entries.empty();
}

bool PointResultIteratorC::SearchUnique(const StringC& unique) { return Search(unique, false); }

const InverseEntryT* PointResultIteratorC::GetEntry() const
{
    const LastInverseModelC* model = Model();
    return model != nullptr ? model->GetCurrentEntry() : nullptr;
}

// Answers a reference, so the case without an entry needs a string that outlives the call: the
// iterator's own empty member. A reference to an entry's id ends with the next Load or Delete.
const StringC& PointResultIteratorC::GetElementStr() const
{
    const InverseEntryT* entry = GetEntry();
    return entry != nullptr ? entry->fromId : m_empty;
}

const StringC& PointResultIteratorC::GetUniqueStr() const { return GetElementStr(); }

unsigned short PointResultIteratorC::GetItemCount() const
{
    const LastInverseModelC* model = Model();
    return model != nullptr ? static_cast<unsigned short>(model->m_entries.size()) : 0;
}

// The copy must not load: that would reread the job and throw the shared selection back to the
// first entry.
GUI::ListIteratorC* PointResultIteratorC::Clone() const { return new PointResultIteratorC(Model(), false); }

// After the removal the selection goes to the entry before: deleting index 2 of 4 selects index 1.
// At index 0 it stays, which is then the former second entry, or none if the list is now empty.
// This keeps the index inside the list when the last entry is deleted.
bool PointResultIteratorC::Delete()
{
    LastInverseModelC* model = Model();
    if (model == nullptr || model->m_current >= model->m_entries.size()) {
        return false;
    }
    model->m_entries.erase(model->m_entries.begin() + static_cast<long>(model->m_current));
    if (model->m_current != 0) {
        --model->m_current;
    }
    return true;
}

LastInverseDynListCtrl::LastInverseDynListCtrl(LastInverseModelC* model)
{
    (void)m_model.SetModel(model); // a plain holder takes any model
    // Builds one configuration per value column, each with both point ids in front. The third
    // column is k + 2, so configuration 0 shows column 2 (bearing), 1 distance, 2 date and 3 time.
    // SetTableConfig depends on this order.
    for (long k = 0; k < 4; ++k) {
        GUI::ListConfigColsC config;
        (void)config.AddCol(81, 0, LastInverseModelC::COL_FROM);
        (void)config.AddCol(81, 0, LastInverseModelC::COL_TO);
        (void)config.AddCol(135, 2, k + 2);
        (void)AddColConfig(config, true);
    }
    // These four headers are fixed texts. Bearing and distance carry a unit and are added as
    // composed strings by the table dialog's AddColHeaders.
    AddColTok(LI_TOK_FROM, TXT::APP, LastInverseModelC::COL_FROM);
    AddColTok(LI_TOK_TO, TXT::APP, LastInverseModelC::COL_TO);
    AddColTok(LI_TOK_DATE, TXT::APP, LastInverseModelC::COL_DATE);
    AddColTok(LI_TOK_TIME, TXT::APP, LastInverseModelC::COL_TIME);
    SetNoneOption(false);
    (void)SetConfig(0); // added above
}

// Composes headers just for the two columns with a unit; other columns get an empty string.
StringC LastInverseDynListCtrl::MakeColumnHeader(long column) const
{
    if (column == LastInverseModelC::COL_BEARING) {
        return withUnit(TXT::BEARING, GUI::UnitAngleC::GetUnitAbbreviation(0));
    }
    if (column == LastInverseModelC::COL_DISTANCE) {
        return withUnit(LI_TOK_HORIZ_DIST, GUI::UnitDistanceC::GetUnitAbbreviation(0));
    }
    return StringC();
}

GUI::ListIteratorC* LastInverseDynListCtrl::CreateIterator()
{
    return new PointResultIteratorC(dynamic_cast<LastInverseModelC*>(m_model.GetModel()));
}

// Fills the cells of all value columns, whichever configuration is active, so switching the column
// needs no other row code. Answers false without an entry, without a row or before a configuration
// is set.
bool LastInverseDynListCtrl::GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row)
{
    auto* results = dynamic_cast<PointResultIteratorC*>(iterator);
    const InverseEntryT* entry = results != nullptr ? results->GetEntry() : nullptr;
    if (entry == nullptr || row == nullptr || GetConfig() < 0) {
        return false;
    }
    (void)row->SetCellStr(LastInverseModelC::COL_FROM, entry->fromId);
    (void)row->SetCellStr(LastInverseModelC::COL_TO, entry->toId);
    if (entry->samePosition || !entry->hasPosition) {
        (void)row->SetCellStr(LastInverseModelC::COL_BEARING, LI_NO_VALUE);
    } else {
        double bearing = entry->bearing;
        // In this format the shown bearing is turned by half a circle; the entry keeps its own
        // value. A bearing of pi / 2 is shown as 3 pi / 2, while 3 pi / 2 gives 5 pi / 2, which is
        // past a full circle and is why the sum is adjusted to the range 0 to 2 pi.
        if (GUI::ConfigC::GetFormatAngleHoriz() == LI_FORMAT_FROM_SOUTH) {
            bearing += std::numbers::pi;
            (void)MAT::AdjustAngle(bearing, 0.0, 2 * std::numbers::pi);
        }
        (void)row->SetCellStr(LastInverseModelC::COL_BEARING, GUI::EditAngleCtrlC::Value2String(bearing, 8, false));
    }
    (void)row->SetCellStr(LastInverseModelC::COL_DISTANCE, GUI::EditDistanceCtrlC::Value2String(entry->horizDist, false));
    (void)row->SetCellStr(LastInverseModelC::COL_DATE, GUI::EditDateCtrlC::Date2String(entry->creationTime, false));
    return row->SetCellStr(LastInverseModelC::COL_TIME, GUI::EditTimeCtrlC::Time2String(entry->creationTime, false));
}

// The dialog and its list work on the same model. The list is created in the initializer because
// the table and the column headers below need it.
LastInverseTableDialogC::LastInverseTableDialogC(LastInverseModelC* model) : m_list(new LastInverseDynListCtrl(model))
{
    SetTxtApplicationId(TXT::APP);
    (void)SetModel(model); // a plain holder takes any model
    (void)AddTable(m_list); // the first list: taken
    AddColHeaders();
    SetFunctionKey(GUI::FK_F4, FKDef(TXT::APP, LI_TOK_DELETE, FKDef::FLAG_ENABLED, this));
    SetCaptionTok(TXT::CAPTION);
    SetTitleTok(LI_TOK_TITLE);
    SetHelpTok(LI_TOK_HELP);
}

void LastInverseTableDialogC::AddColHeaders()
{
    m_list->AddColStr(m_list->MakeColumnHeader(LastInverseModelC::COL_BEARING), LastInverseModelC::COL_BEARING);
    m_list->AddColStr(m_list->MakeColumnHeader(LastInverseModelC::COL_DISTANCE), LastInverseModelC::COL_DISTANCE);
}

// Brings the function keys in line with the list, and is therefore also called after F4. The
// iterator has to be fetched before the rows are counted, as it is what fills the model.
void LastInverseTableDialogC::OnDialogActivated()
{
    (void)m_list->GetIterator(); // the entries are read with the list's first iterator
    const bool items = m_list->GetRowCount() > 0;
    if (items) {
        EnableFunctionKey(GUI::FK_F4);
    } else {
        DisableFunctionKey(GUI::FK_F4);
    }
    // F3 belongs to the controller, so it is set there and not on this dialog. With no rows it is
    // set without its enabled flag. The pointer is null until SetController was called.
    if (m_controller != nullptr) {
        m_controller->SetFunctionKey(GUI::FK_F3, FKDef(TXT::APP, LI_TOK_USE, items ? FKDef::FLAG_ENABLED : 0, m_controller));
    }
    GUI::TableDialogC::OnDialogActivated();
}

// Asks first, then deletes the result from the job in its own transaction, and takes the entry out
// of the list after the commit succeeded. In this order a failed deletion leaves list and job in
// agreement.
void LastInverseTableDialogC::OnF4Pressed()
{
    auto* iterator = dynamic_cast<PointResultIteratorC*>(m_list->GetIterator());
    const InverseEntryT* entry = iterator != nullptr ? iterator->GetEntry() : nullptr;
    if (entry == nullptr) {
        return;
    }
    const long answer = ABL::ShowMessage(ABL::MsgDefC(LI_MSG_DELETE, 0, StringC(TXT::APP, LI_TOK_THIS_INVERSE)));
    if (answer == GUI::MessageDialogC::MBR_YES) {
        bool deleted = true;
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(true, false);
            // An entry without a result reference has nothing to delete in the job, but still
            // leaves the list.
            if (!entry->result.IsNull()) {
                ODM::DbObjectC::DeleteObject(entry->result.operator->());
            }
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            UTL::LogManagementC::Log(LI_LOG_SOURCE, __LINE__, LI_LOG_LEVEL, "DB Error: %s\n", error.what());
            transaction.HandleError(error, true); // shown: the entry stays listed
            deleted = false;
        }
        if (deleted) {
            (void)m_list->DeleteSelectedItem(); // the entry the list stands on
        }
    }
    // Also reached after a refused question. After the last entry is deleted, this is what
    // disables F4 and F3.
    OnDialogActivated();
}

LastInverseViewDialogC::LastInverseViewDialogC()
{
    SetTxtApplicationId(TXT::APP);
    SetHelpTok(LI_TOK_VIEW_HELP);
    SetColonPosLong(LI_COLON_POSITION);
    // The rows must stand in the order of LineT, because ids and lookups are both computed from
    // the position. A new line needs its place in the enumeration and here.
    const struct {
        GUI::ComboLineCtrlC::InputControlT kind;
        unsigned short label;
    } rows[] = {{GUI::ComboLineCtrlC::IC_String, LI_TOK_FROM},
                {GUI::ComboLineCtrlC::IC_String, LI_TOK_TO},
                {GUI::ComboLineCtrlC::IC_Bearing, GUI::ConfigC::GetFormatAngleHoriz() == LI_FORMAT_GON_BEARING
                                                      ? LI_TOK_BEARING_FROM_SOUTH
                                                      : TXT::BEARING},
                {GUI::ComboLineCtrlC::IC_Distance, LI_TOK_HORIZ_DIST},
                {GUI::ComboLineCtrlC::IC_Distance, 15},
                {GUI::ComboLineCtrlC::IC_Distance, 16},
                {GUI::ComboLineCtrlC::IC_Grade, 20},
                {GUI::ComboLineCtrlC::IC_Distance, 18},
                {GUI::ComboLineCtrlC::IC_Distance, 19}};
    // Index i gets the id i + 1: index 6, the grade row, becomes id 7, which is LINE_GRADE.
    // RefreshControls reverses this by subtracting LINE_FROM.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        m_lines.push_back(
            ABL::NewShownLine(static_cast<long>(i) + LINE_FROM, rows[i].label, TXT::APP, rows[i].kind, true));
    }
    // The grid format changes just the order in which easting (index 7) and northing (index 8) are
    // placed on the dialog. Their ids and positions in m_lines stay, so filling them does not
    // depend on it.
    const bool northFirst = GUI::ConfigC::GetFormatGrid() != 0;
    // New lines with ids of their own: never refused.
    (void)AddCtrlFix(m_lines[0]);
    (void)AddCtrlFix(m_lines[1]);
    (void)InsertEmptyLineFix(GetDefaultCtrlHeight() / 2);
    for (std::size_t i = 2; i < 7; ++i) {
        (void)AddCtrl(m_lines[i]);
    }
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_lines[northFirst ? 8 : 7]);
    (void)AddCtrl(m_lines[northFirst ? 7 : 8]);
}

// Fills the lines from the model's current entry. Without one the lines keep their former
// contents.
void LastInverseViewDialogC::RefreshControls()
{
    const auto* model = dynamic_cast<const LastInverseModelC*>(GetModel());
    const InverseEntryT* entry = model != nullptr ? model->GetCurrentEntry() : nullptr;
    if (entry != nullptr) {
        (void)m_lines[0]->GetStringInputCtrl()->AcceptText(entry->fromId);
        (void)m_lines[1]->GetStringInputCtrl()->AcceptText(entry->toId);
        // Empties a line whose value was not computed. The decision comes from the entry's flags,
        // since the number itself would be a misleading 0.
        const auto show = [&](LineT line, bool shown, double value) {
            GUI::EditValueCtrlC* input = m_lines[static_cast<std::size_t>(line - LINE_FROM)]->GetValueInputCtrl();
            if (shown) {
                input->SetValueStd(value);
            } else {
                input->SetEmpty();
            }
        };
        // A bearing needs two distinct places, a slope distance needs both height and position.
        // For two points at the same place without heights, the distance and the coordinate
        // differences are shown, the grade shows pi / 2, and bearing, height difference and slope
        // distance are empty.
        const bool position = entry->hasPosition && !entry->samePosition;
        show(LINE_DIFF_HEIGHT, entry->hasHeight, entry->heightDiff);
        show(LINE_GRADE, entry->hasHeight || entry->samePosition, entry->grade);
        show(LINE_SLOPE_DIST, entry->hasHeight && entry->hasPosition, entry->slopeDist);
        show(LINE_BEARING, position, entry->bearing);
        show(LINE_HORIZ_DIST, entry->hasPosition, entry->horizDist);
        show(LINE_DIFF_NORTHING, entry->hasPosition, entry->diffNorthing);
        show(LINE_DIFF_EASTING, entry->hasPosition, entry->diffEasting);
    }
    GUI::StandardDialogC::RefreshControls();
}

// Controller and dialog are both given the list's model, so the view follows the list's selection
// without being told which entry to show.
LastInverseViewControllerC::LastInverseViewControllerC(LastInverseModelC* model)
{
    (void)SetModel(model); // a plain holder takes any model
    SetTxtApplicationId(TXT::APP);
    SetFunctionKey(GUI::FK_F1, FKDef(TXT::APP, TXT::CONT, FKDef::FLAG_ENABLED, this));
    auto* dialog = new LastInverseViewDialogC;
    (void)dialog->SetModel(model); // a plain holder takes any model
    (void)AddDialog(0, dialog); // the first dialog: taken
    (void)SetActiveDialog(0, false);
}

// The view is created once and used again, so the lines are refreshed at each activation: the
// selection may have moved since the last one.
void LastInverseViewControllerC::OnControllerActivated()
{
    SetTitleTok(TXT::APP, LI_TOK_VIEW_TITLE);
    if (GUI::BaseDialogC* dialog = GetActiveDialog()) {
        dialog->RefreshControls();
    }
}

// Closes the view without setting the returned values, which are set by F1 of the list controller.
void LastInverseViewControllerC::OnF1Pressed() { (void)Close(GUI::EC_KEY_CONT, false); }

// The model must be in place before the table is built, since the table and its list receive the
// pointer. If it is refused, it is released and the controller stays without keys and table;
// m_table is then null, which SetTableConfig checks for.
LastInverseControllerC::LastInverseControllerC()
{
    SetTxtApplicationId(TXT::APP);
    auto* model = new LastInverseModelC;
    if (!SetModel(model)) {
        (void)model->Release();
        return;
    }
    SetFunctionKey(GUI::FK_F1, FKDef(TXT::APP, TXT::CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F3, FKDef(TXT::APP, LI_TOK_USE, FKDef::FLAG_ENABLED, this));
    m_table = new LastInverseTableDialogC(model);
    m_table->SetController(this);
    (void)AddDialog(DLG_TABLE, m_table); // the first dialog: taken
    (void)SetActiveDialog(DLG_TABLE, false);
}

// Refuses null and models of another type, so that GetListModel can find its type in a model
// accepted here.
bool LastInverseControllerC::SetModel(GUI::ModelC* model)
{
    return dynamic_cast<LastInverseModelC*>(model) != nullptr && GUI::ControllerC::SetModel(model);
}

void LastInverseControllerC::SetTableConfig(bool distance)
{
    if (m_table != nullptr && GetActiveDialog() == m_table) {
        (void)m_table->GetList()->SetConfig(distance ? 1 : 0); // both are there
    }
}

// Sets the caption just when the running application has none, so a calculation that opened this
// list keeps its own.
void LastInverseControllerC::OnControllerActivated()
{
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
    if (app != nullptr && app->GetCaptionStr().IsEmpty()) {
        app->SetCaptionTok(TXT::CAPTION);
    }
}

// Stores the values before closing, because the caller reads them from the model afterwards. With
// an empty list both are 0. The bearing is handed over as stored, without the half turn a row may
// show.
void LastInverseControllerC::OnF1Pressed()
{
    LastInverseModelC* model = GetListModel();
    if (model == nullptr) {
        return;
    }
    const InverseEntryT* entry = model->GetCurrentEntry();
    model->m_returnedBearing = entry != nullptr ? entry->bearing : 0.0;
    model->m_returnedHorizDist = entry != nullptr ? entry->horizDist : 0.0;
    (void)Close(GUI::EC_KEY_CONT, false);
}

// Opens the detail view on the current entry, and does nothing for an empty list or while another
// dialog is active.
void LastInverseControllerC::OnF3Pressed()
{
    LastInverseModelC* model = GetListModel();
    if (model == nullptr || model->GetEntries().empty() || GetActiveDialog() != m_table) {
        return;
    }
    // The view is built at the first use and found again under VIEW_ID later. If it cannot be
    // added, nobody else holds it, so it is deleted here.
    if (GetController(VIEW_ID) == nullptr) {
        auto* view = new LastInverseViewControllerC(model);
        if (!AddController(VIEW_ID, view, false)) {
            delete view;
            return;
        }
    }
    (void)SetActiveController(VIEW_ID, true); // present just above
}

} // namespace COG
