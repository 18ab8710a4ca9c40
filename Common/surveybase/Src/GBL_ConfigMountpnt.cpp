/*
 * Turns the entries of an NTRIP source table into a list to pick from and a tabbed details view.
 * One ConfigMountpntModelC, shared by pointer, holds the entries and m_sSelectedIndex, through
 * which list, details and the code that opened them agree on the current entry. The list uses
 * entry indices as row ids, so a selected id is written straight into the model. F3 opens the
 * details on that index, F2 and F3 step it there, and the list follows when the details close.
 * LoadSourceTable has to fill the model before the list is activated, because the rows are built
 * at that moment.
 */
#include "GBL_ConfigMountpnt.h"

#include "GBL_Assert.h"
#include "GBL_Firmware.h"
#include "Status/GBL_StatusLines.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_List.h"
#include "utilkit/UTL_LogManagement.h"
#include "utilkit/UTL_TextConvert.h"

#include <cstring>

namespace GBL {

namespace {

constexpr unsigned short CONFIG_MOUNTPNT_CAPTION_TOK = 7546;
constexpr unsigned short LIST_TITLE_TOK = 8305;
constexpr unsigned short CONFIG_MOUNTPNT_HELP_TOK = 8307;
constexpr unsigned short P_MOUNTPOINT_TOK = 8260;
constexpr unsigned short P_NTRIP_IDENT_TOK = 8306;
constexpr unsigned short CONFIG_MOUNTPNT_CONT_TOK = 6225;
constexpr unsigned short DETAILS_TOK = 8291;
constexpr unsigned short PREVIOUS_TOK = 8273;
constexpr unsigned short NEXT_TOK = 8274;
constexpr unsigned short CONFIG_MOUNTPNT_TT_GENERAL_TOK = 5254;
constexpr unsigned short TT_NTRIP_LOCATION_TOK = 8292;
constexpr unsigned short TT_NTRIP_MISC_TOK = 8293;
constexpr short CW_13 = 117;
constexpr short CW_19 = 171;
constexpr short DETAILS_COLON = 99;

using MountpntModel = ConfigMountpntModelC;

// The length stops at the first NUL or at size, whichever comes first, so a field that fills its
// array without a terminator is not read past its end.
StringC Text(const char* field, std::size_t size)
{
    return UTL::AsciiToUnicode(field, strnlen(field, size));
}

// Takes the array by reference so that N is the true size of the record's field. A plain pointer
// does not match this overload and needs the one with an explicit size.
template <std::size_t N>
StringC Text(const char (&field)[N])
{
    return Text(field, N);
}

// The format must hold exactly one %s, which takes the value.
StringC Formatted(const char16_t* format, const StringC& value)
{
    StringC text;
    (void)text.Format(format, value); // a "%s" format takes any text
    return text;
}

// A coordinate: a leading '-' names the other hemisphere.
StringC Hemisphere(const StringC& value, const char16_t* positive, const char16_t* negative)
{
    // The empty test has to come first, as front() on an empty view is undefined. With the
    // latitude formats "-33.86" loses its sign and becomes "33.86° South", while "48.10" becomes
    // "48.10° North".
    if (!value.IsEmpty() && value.View().front() == u'-') {
        return Formatted(negative, StringC(value.View().substr(1)));
    }
    return Formatted(positive, value);
}

} // namespace

// Converts on each call and caches nothing, so the text follows the entries as they are now. A
// negative m_sSelectedIndex cast by a caller, such as -1 becoming 65535, lands in the range check
// and gives an empty text as long as the table is shorter than that.
StringC ConfigMountpntModelC::GetMountpntValue(unsigned short index, unsigned short field) const
{
    if (index >= m_entries.size()) {
        return {};
    }
    const EntryT& e = m_entries[index];
    switch (field) {
    case MFT_Mountpnt:
        return Text(e.szMountpoint);
    case MFT_Ident:
        return Text(e.szIdentifier);
    case MFT_Format:
        return Text(e.szFormat);
    case MFT_FormatDetails:
        return Text(e.szFormatDetails);
    case MFT_Authentication:
        // The one-letter codes are compared exactly and the last text takes all other values: 'B'
        // gives Basic, 'N' gives None, and a blank or lower-case code shows as Digest. The other
        // coded fields below work the same way, so a new code needs its own test before the final
        // case.
        return e.cAuthentication == 'B' ? u"Basic" : e.cAuthentication == 'N' ? u"None" : u"Digest";
    case MFT_Nmea:
        return e.cNmea == '0' ? u"No" : u"Yes";
    case MFT_Fee:
        return e.cFee == 'N' ? u"No" : u"Yes";
    case MFT_Carrier:
        // '1' and '2' are the two codes with a phase text; an unset field ends up as "No Phase".
        return e.cCarrier == '1' ? u"L1" : e.cCarrier == '2' ? u"L1 & L2" : u"No Phase";
    case MFT_NavSystem:
        return Text(e.szNavSystem);
    case MFT_Network:
        return Text(e.szNetwork);
    case MFT_Country:
        return Text(e.szCountry);
    case MFT_Latitude:
        return Hemisphere(Text(e.szLatitude), u"%s\u00B0 North", u"%s\u00B0 South");
    case MFT_Longitude:
        return Hemisphere(Text(e.szLongitude), u"%s\u00B0 East", u"%s\u00B0 West");
    case MFT_Solution:
        return e.cSolution == '0' ? u"Single Base" : u"Network";
    case MFT_Generator:
        return Text(e.szGenerator);
    case MFT_Compression:
        return Text(e.szComprEncryp);
    case MFT_Bitrate:
        return Formatted(u"%s Bits/sec", Text(e.szBitrate));
    case MFT_Misc:
        return Text(e.szMisc);
    default:
        return {};
    }
}

// Clearing first means that a failed request cannot leave the previous table behind.
// m_sSelectedIndex is not touched here; it gets its new value when the list's selected row is
// taken.
bool ConfigMountpntModelC::LoadSourceTable()
{
    m_entries.clear();
    CSC::CommonStatusControllerC* status = StatusController();
    if (status == nullptr) {
        return false;
    }
    // The caster's answer, as the correction input's NTRIP client reads it
    // (each field cut to its place in the record).
    const long rc = status->getSourceTable(&m_entries);
    // On an error code whatever was already put into the vector is dropped, so callers see either
    // a complete answer or no entries. A successful answer without entries also returns false.
    if (rc != CPI::RC_OK) {
        m_entries.clear();
    }
    return !m_entries.empty();
}

NtripSrcTableDlgC::NtripSrcTableDlgC(ConfigMountpntModelC* model)
{
    SetCaptionTok(CONFIG_MOUNTPNT_CAPTION_TOK);
    SetTitleTok(LIST_TITLE_TOK);
    SetHelpTok(CONFIG_MOUNTPNT_HELP_TOK);
    Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poMountpntModel )");
}

// Builds the empty table only; the rows come in OnDialogActivated. The column ids given here are
// the ones SetCellStr uses there, so both places have to change together.
void NtripSrcTableDlgC::OnInitDialog()
{
    auto* list = new GUI::ListMultiColCtrlC();
    GUI::ListConfigColsC columns;
    Expect(columns.AddCol(CW_13, GUI::ListConfigColsC::AL_LEFT, COL_Mountpnt), __FILE__, __LINE__,
           "oCols.AddCol( CW_13, AL_LEFT, COL_Mountpnt )");
    Expect(columns.AddCol(CW_19, GUI::ListConfigColsC::AL_RIGHT, COL_Ident), __FILE__, __LINE__,
           "oCols.AddCol( CW_19, AL_RIGHT, COL_Ident )");
    const int config = list->AddColConfig(columns, true);
    list->AddColTok(P_MOUNTPOINT_TOK, 0, COL_Mountpnt);
    list->AddColTok(P_NTRIP_IDENT_TOK, 0, COL_Ident);
    list->SetSortMode(0);
    Expect(list->SetConfig(config), __FILE__, __LINE__, "poList->SetConfig( LCC_Ident )");
    Expect(AddTable(list), __FILE__, __LINE__, "AddTable( poList )");
}

void NtripSrcTableDlgC::OnDialogActivated()
{
    // Set by HoldRowsOnce just before the details open, and used up by the next activation.
    // Without it the return from the details would rebuild the rows and select the model's
    // mountpoint text again, losing the row the user was on.
    if (m_holdRows) {
        m_holdRows = false;
        TableDialogC::OnDialogActivated();
        return;
    }
    GUI::ListMultiColCtrlC* list = GetTable();
    ConfigMountpntModelC* model = Model();
    if (!Expect(model != nullptr && list != nullptr, __FILE__, __LINE__, "NULL != poMountpntModel")) {
        return;
    }
    // The rows are rebuilt from scratch, so activating the dialog again does not add the entries a
    // second time.
    list->RemoveAllRows();
    long selected = 0;
    const StringC& wanted = model->m_oMountpntText;
    const auto count = static_cast<unsigned short>(model->GetEntries().size());
    for (unsigned short i = 0; i < count; ++i) {
        const StringC mountpoint = model->GetMountpntValue(i, MountpntModel::MFT_Mountpnt);
        // The row id is the entry's index in the model. GetSelectedRow and SelectRow depend on
        // this, since neither translates between rows and entries.
        Expect(list->AddRow(i), __FILE__, __LINE__, "poList->AddRow( i )");
        Expect(list->SetCellStr(i, COL_Mountpnt, mountpoint), __FILE__, __LINE__,
               "poList->SetCellStr( i, COL_Mountpnt, oStr )");
        Expect(list->SetCellStr(i, COL_Ident, model->GetMountpntValue(i, MountpntModel::MFT_Ident)), __FILE__, __LINE__,
               "poList->SetCellStr( i, COL_Ident, oStr )");
        if (selected == 0 && !wanted.IsEmpty() && mountpoint.Compare(wanted, true) == 0) {
            selected = i;
        }
    }
    // Selecting has to wait until the rows exist, because SelectRow does nothing on an empty list.
    // With no matching mountpoint the value is still 0, the first row.
    SelectRow(selected);
    TableDialogC::OnDialogActivated();
}

// Returns the id of the selected row, which is the entry index, or 0 when there is no table yet.
long NtripSrcTableDlgC::GetSelectedRow() const
{
    GUI::ListMultiColCtrlC* list = GetTable();
    return list != nullptr ? list->GetSelectedId() : 0;
}

void NtripSrcTableDlgC::SelectRow(long row)
{
    if (GUI::ListMultiColCtrlC* list = GetTable(); list != nullptr && list->GetRowCount() > 0) {
        Expect(list->SetSelectedId(row), __FILE__, __LINE__, "poList->SetSelectedId( sIndex )");
    }
}

NtripSrcTableControllerC::NtripSrcTableControllerC(ConfigMountpntModelC* model)
{
    Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poMountpntModel )");
    SetFunctionKey(GUI::FK_F1, FKDef(CONFIG_MOUNTPNT_CONT_TOK, this));
    SetFunctionKey(GUI::FK_F3, FKDef(DETAILS_TOK, this));
}

void NtripSrcTableControllerC::OnInitController()
{
    // The dialog is made active only if adding it succeeded, since && stops at the first failure.
    Expect(AddDialog(CVD_NtripSrcTable, new NtripSrcTableDlgC(Model()), true) &&
               SetActiveDialog(CVD_NtripSrcTable, false),
           __FILE__, __LINE__, "AddDialog( CVD_NtripSrcTable, poNtripSrcTableDlg )");
}

// Copies the selection from the list to the model, the only place the list's controller writes
// m_sSelectedIndex. It must run before anything that reads the index: closing with F1 or building
// the details.
void NtripSrcTableControllerC::TakeSelectedRow()
{
    NtripSrcTableDlgC* dialog = Dialog();
    if (Expect(Model() != nullptr && dialog != nullptr, __FILE__, __LINE__, "NULL != poNtripSrcTableDlg")) {
        Model()->m_sSelectedIndex = static_cast<short>(dialog->GetSelectedRow());
    }
}

void NtripSrcTableControllerC::OnF1Pressed()
{
    // The index has to be in the model before the close, as the parent controller reads it from
    // there to find the picked entry.
    TakeSelectedRow();
    Expect(Close(GUI::EC_KEY_CONT, false), __FILE__, __LINE__, "Close( EC_KEY_CONT )");
}

void NtripSrcTableControllerC::OnF3Pressed()
{
    // With no entries there is nothing to show in the details, so the key does nothing and the
    // hold flag stays unset.
    if (Model() == nullptr || Model()->GetEntries().empty()) {
        return;
    }
    // Goes ahead of the MountpntControllerC below, whose constructor reads the index for its start
    // entry and for the state of its Previous and Next keys.
    TakeSelectedRow();
    if (NtripSrcTableDlgC* dialog = Dialog()) {
        dialog->HoldRowsOnce();
    }
    Expect(AddController(MC_Mountpnt, new MountpntControllerC(Model()), true), __FILE__, __LINE__,
           "AddController( MC_Mountpnt, poMountpntController )");
}

void NtripSrcTableControllerC::OnActiveControllerClosed(long id, long code)
{
    // After a close with the back key the list still has the row the details were opened from, so
    // it is left alone. Any other code moves the selection: opened at row 2 and stepped twice
    // forward, the list comes back on row 4.
    if (code != GUI::EC_KEY_BACK && Model() != nullptr && Dialog() != nullptr) {
        Dialog()->SelectRow(Model()->m_sSelectedIndex); // the details may have moved on
    }
    (void)DestroyController(id); // the details, gone whichever way they closed
}

// The layout is moved into m_layout first, so the loop below reads the member and not the emptied
// parameter.
MountpntPageDlgC::MountpntPageDlgC(ConfigMountpntModelC* model, std::vector<LineT> lines)
    : m_layout(std::move(lines))
{
    SetHelpTok(CONFIG_MOUNTPNT_HELP_TOK);
    SetColonPosLong(DETAILS_COLON);
    Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poMountpntModel )");
    for (const LineT& line : m_layout) {
        if (line.field == FIELD_EMPTY_LINE) {
            (void)InsertEmptyLine();
            // The null entry keeps m_lines and m_layout the same length, so that index i means the
            // same line in both when RefreshControls walks them.
            m_lines.push_back(nullptr);
        } else {
            m_lines.push_back(StatusLines::Add(*this, line.label, GUI::ComboLineCtrlC::IC_String));
        }
    }
}

void MountpntPageDlgC::RefreshControls()
{
    auto* model = static_cast<ConfigMountpntModelC*>(GetModel());
    if (model != nullptr) {
        const auto index = static_cast<unsigned short>(model->m_sSelectedIndex);
        // Read once before the loop, since two layout lines can share this text: its first 19
        // characters and what follows them.
        const std::u16string details = model->GetMountpntValue(index, MountpntModel::MFT_FormatDetails).Text();
        for (std::size_t i = 0; i < m_layout.size(); ++i) {
            const short field = m_layout[i].field;
            if (field == FIELD_EMPTY_LINE) {
                continue;
            }
            StringC text;
            // A text of 25 characters is shown as 19 here and 6 on the rest line. With 19 or fewer
            // the rest line is set to an empty text, which also wipes what an earlier entry left
            // there.
            if (field == MountpntModel::MFT_FormatDetails) {
                text = StringC(details.substr(0, DETAILS_CHARACTERS));
            } else if (field == FIELD_DETAILS_REST) {
                text = details.size() > DETAILS_CHARACTERS ? StringC(details.substr(DETAILS_CHARACTERS)) : StringC();
            } else {
                text = model->GetMountpntValue(index, static_cast<unsigned short>(field));
            }
            StatusLines::ShowText(m_lines[i], text);
        }
    }
    StandardDialogC::RefreshControls();
}

MountpntTabbedDlgC::MountpntTabbedDlgC(ConfigMountpntModelC* model)
{
    Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poMountpntModel )");
}

// Each table pairs a label token with the field shown beside it, in the order of the lines on the
// tab. Adding a line takes one entry here; a new field number also needs a case in
// GetMountpntValue.
void MountpntTabbedDlgC::OnInitDialog()
{
    ConfigMountpntModelC* model = Model();
    if (!Expect(model != nullptr, __FILE__, __LINE__, "NULL != poMountpntModel")) {
        return;
    }
    SetCaptionTok(CONFIG_MOUNTPNT_CAPTION_TOK);
    using P = MountpntPageDlgC;
    const std::vector<P::LineT> general = {
        {8306, MountpntModel::MFT_Ident},         {0, P::FIELD_EMPTY_LINE},        {8261, MountpntModel::MFT_Format},
        {8262, MountpntModel::MFT_FormatDetails}, {5431, P::FIELD_DETAILS_REST},   {8263, MountpntModel::MFT_Authentication},
        {8314, MountpntModel::MFT_Nmea},          {8265, MountpntModel::MFT_Fee},          {8266, MountpntModel::MFT_Carrier},
        {5933, MountpntModel::MFT_NavSystem},
    };
    const std::vector<P::LineT> location = {
        {8267, MountpntModel::MFT_Network},   {8268, MountpntModel::MFT_Country},  {7220, MountpntModel::MFT_Latitude},
        {7221, MountpntModel::MFT_Longitude}, {8269, MountpntModel::MFT_Solution},
    };
    const std::vector<P::LineT> miscellaneous = {
        {8270, MountpntModel::MFT_Generator},
        {8271, MountpntModel::MFT_Compression},
        {8272, MountpntModel::MFT_Bitrate},
        {8315, MountpntModel::MFT_Misc},
    };
    Expect(AddPage(new P(model, general), CONFIG_MOUNTPNT_TT_GENERAL_TOK), __FILE__, __LINE__, "AddPage( poGeneralDlg )");
    Expect(AddPage(new P(model, location), TT_NTRIP_LOCATION_TOK), __FILE__, __LINE__, "AddPage( poLocationDlg )");
    Expect(AddPage(new P(model, miscellaneous), TT_NTRIP_MISC_TOK), __FILE__, __LINE__, "AddPage( poMiscellDlg )");
    // The pages were built with labels only, so this fills in the first entry's values and the
    // title.
    RefreshPages();
}

void MountpntTabbedDlgC::ShowTitle()
{
    if (ConfigMountpntModelC* model = Model()) {
        StringC title;
        (void)title.Format(u"%s: %s", StringC(0, P_MOUNTPOINT_TOK),
                           model->GetMountpntValue(static_cast<unsigned short>(model->m_sSelectedIndex),
                                                   MountpntModel::MFT_Mountpnt));
        SetTitleStr(title);
    }
}

// Refreshes all tabs and not just the visible one, so that switching tabs after a step does not
// show the previous entry's values.
void MountpntTabbedDlgC::RefreshPages()
{
    for (int i = 0; i < GetPageCount(); ++i) {
        GetDialogAtTabIndex(i)->RefreshControls();
    }
    ShowTitle();
}

// The model must already hold the entries and the selected index, as the start entry and the key
// states are taken from it here. With a null model only F1 is set up and no dialog is added.
MountpntControllerC::MountpntControllerC(ConfigMountpntModelC* model)
{
    Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poMountpntModel )");
    SetFunctionKey(GUI::FK_F1, FKDef(CONFIG_MOUNTPNT_CONT_TOK, this));
    if (model == nullptr) {
        return;
    }
    m_sStartIndex = model->m_sSelectedIndex;
    // Index of the last entry, or -1 for an empty table, in which case the index 0 disables both
    // keys below. With three entries last is 2: at 0 only F2 is off, at 1 both keys work, at 2
    // only F3 is off.
    const auto last = static_cast<short>(model->GetEntries().size()) - 1;
    SetFunctionKey(GUI::FK_F2, FKDef(PREVIOUS_TOK, this));
    SetFunctionKey(GUI::FK_F3, FKDef(NEXT_TOK, this));
    if (model->m_sSelectedIndex <= 0) {
        DisableFunctionKey(GUI::FK_F2);
    }
    if (model->m_sSelectedIndex >= last) {
        DisableFunctionKey(GUI::FK_F3);
    }
    auto* details = new MountpntTabbedDlgC(model);
    Expect(AddDialog(DETAILS_DIALOG, details, true) && SetActiveDialog(DETAILS_DIALOG, false), __FILE__, __LINE__,
           "AddDialog( 1, poMountpntTabbedDlg )");
}

void MountpntControllerC::OnF1Pressed()
{
    Expect(Close(GUI::EC_KEY_CONT, false), __FILE__, __LINE__, "Close( EC_KEY_CONT )");
}

void MountpntControllerC::OnF2Pressed()
{
    Step(-1);
}

void MountpntControllerC::OnF3Pressed()
{
    UTL::LogManagementC::Log(__FILE__, __LINE__, 4, "nTableSize in OnF3Pressed=%d\n",
                             Model() != nullptr ? static_cast<int>(Model()->GetEntries().size()) : 0);
    Step(+1);
}

// Moves the shared index by one and brings pages, title and keys in line with it. At either end it
// returns without changes, so stepping does not wrap around.
void MountpntControllerC::Step(int direction)
{
    ConfigMountpntModelC* model = Model();
    if (model == nullptr || model->GetEntries().empty()) {
        return;
    }
    const auto last = static_cast<short>(model->GetEntries().size()) - 1;
    // Computed as int, so -1 and last + 1 can be tested before the value is narrowed back to
    // short.
    const int next = model->m_sSelectedIndex + direction;
    if (next < 0 || next > last) {
        return;
    }
    // Must be stored before RefreshPages, because the pages and the title read the index from the
    // model.
    model->m_sSelectedIndex = static_cast<short>(next);
    if (auto* details = static_cast<MountpntTabbedDlgC*>(GetDialog(DETAILS_DIALOG))) {
        details->RefreshPages();
    }
    // Both keys are set on each step, since leaving one end has to re-enable a key that was off.
    // With three entries, stepping from 0 to 1 turns F2 on again, and the next step to 2 turns F3
    // off.
    if (next == 0) {
        DisableFunctionKey(GUI::FK_F2);
    } else {
        EnableFunctionKey(GUI::FK_F2);
    }
    if (next == last) {
        DisableFunctionKey(GUI::FK_F3);
    } else {
        EnableFunctionKey(GUI::FK_F3);
    }
    ActivateFunctionKeys();
}

bool MountpntControllerC::ConfirmClose(bool ask)
{
    // Undoes the F2 and F3 steps in the model: opened at entry 2 and stepped to 5, the index
    // returns to 2, the row the list still has selected.
    if (ask && Model() != nullptr) {
        Model()->m_sSelectedIndex = m_sStartIndex;
    }
    return GUI::ControllerC::ConfirmClose(ask);
}

} // namespace GBL
