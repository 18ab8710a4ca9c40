/*
 * Builds one page of edit lines for a job's name, comment and creator plus a device choice, and
 * moves values between those lines and the job. ShowJobOnce fills the lines on the first
 * activation after MarkFresh, and TakeLines writes them back. CheckName then decides whether the
 * name may stay, using the rename that TakeLines noted, so in edit mode TakeLines has to run
 * first. The mode given to the constructor decides whether the lines start from the stored job or
 * empty, and whether the device can be changed.
 */
#include "WYM_JobGeneralPage.h"

#include "WYM_ProjectManagement.h"
#include "WYM_RoadFunctions.h"

#include "appframe/ABL_DatabaseListIterator.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_EditCtrl.h"

namespace WYM {

namespace {

constexpr unsigned short TOK_NAME = 372;
constexpr unsigned short TOK_DESCRIPTION = 373;
constexpr unsigned short TOK_CREATOR = 374;
constexpr unsigned short TOK_DEVICE = 375;

} // namespace

JobGeneralPageC::JobGeneralPageC(int mode, int gap, unsigned short helpToken, unsigned short helpApp) : m_mode(mode)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    // The id doubles as the index into m_lines, so it must stay within LINE_DEVICE. Caption 0
    // means no label, used for the second description line, which continues the first.
    const auto addEdit = [this](long id, unsigned short caption, bool emptyAllowed) {
        auto* edit = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
        edit->SetId(id);
        if (caption != 0) {
            edit->SetTextTok(caption, ROADS_TEXT_APP);
        }
        // The limit holds for each edit line, not just the name. Two full description lines and
        // their line feed make 16 + 1 + 16 = 33 characters, well below the 63 at which JoinComment
        // cuts.
        edit->GetStringInputCtrl()->SetCharsCountMax(NAME_CHARACTERS);
        edit->SetEmptyAllowed(emptyAllowed);
        m_lines[static_cast<std::size_t>(id)] = edit;
        (void)AddCtrl(edit); // ids of their own: never refused
    };
    addEdit(LINE_NAME, TOK_NAME, false);
    (void)InsertEmptyLine(gap);
    addEdit(LINE_DESCRIPTION, TOK_DESCRIPTION, true);
    addEdit(LINE_DESCRIPTION_2, 0, true);
    (void)InsertEmptyLine(gap);
    addEdit(LINE_CREATOR, TOK_CREATOR, true);
    (void)InsertEmptyLine(gap);
    auto* device = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox);
    device->SetId(LINE_DEVICE);
    device->SetTextTok(TOK_DEVICE, ROADS_TEXT_APP);
    (void)device->GetComboBoxCtrl()->AddItemTok(TOK_DEVICE_CF_CARD, ROADS_TEXT_APP, ABL::AppSystemInfoC::DEVICE_CF_CARD);
    (void)device->GetComboBoxCtrl()->AddItemTok(TOK_DEVICE_MEMORY, ROADS_TEXT_APP,
                                                ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY);
    // An existing job stays on its device, and with a single device there is nothing to choose.
    // The line still shows the selected device.
    if (mode == MODE_EDIT || !BothDevicesAvailable()) {
        (void)device->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    }
    m_lines[LINE_DEVICE] = device;
    (void)AddCtrl(device);
    SetHelpTok(helpToken, helpApp);
}

// Ids 1 to 5 give a line; 0, negative or larger ids give null instead of reading outside the
// array.
GUI::ComboLineCtrlC* JobGeneralPageC::line(long id) const
{
    return id > 0 && id <= LINE_DEVICE ? m_lines[static_cast<std::size_t>(id)] : nullptr;
}

// A line without a string input, or an unknown id, reads as empty text.
StringC JobGeneralPageC::text(long id) const
{
    const GUI::ComboLineCtrlC* found = line(id);
    return found != nullptr && found->GetStringInputCtrl() != nullptr ? found->GetStringInputCtrl()->GetValueStr()
                                                                        : StringC();
}

void JobGeneralPageC::setText(long id, const StringC& value)
{
    if (GUI::ComboLineCtrlC* found = line(id); found != nullptr && found->GetStringInputCtrl() != nullptr) {
        found->GetStringInputCtrl()->SetValueStr(value);
    }
}

// "North\nBridge" gives "North" and "Bridge". Only the first feed splits, so "A\nB\nC" gives "A"
// and "B\nC".
void JobGeneralPageC::SplitComment(const StringC& comment, StringC& first, StringC& second)
{
    const std::u16string_view text = comment.View();
    const std::size_t feed = text.find(u'\n');
    if (feed == std::u16string_view::npos) {
        first = comment;
        second = StringC();
        return;
    }
    // With a leading feed the rest moves up to the first line: "\nBridge" gives "Bridge" and an
    // empty second line.
    if (feed == 0) {
        first = StringC(text.substr(1));
        second = StringC();
        return;
    }
    first = StringC(text.substr(0, feed));
    second = StringC(text.substr(feed + 1));
}

// The feed is written even when both parts are empty; SplitComment turns that lone feed back into
// two empty lines. Parts of 40 and 30 characters join to 71 and lose the last 8 of the second.
StringC JobGeneralPageC::JoinComment(const StringC& first, const StringC& second)
{
    std::u16string joined(first.View());
    joined += u'\n';
    joined += second.View();
    if (joined.size() > COMMENT_CHARACTERS) {
        joined.resize(COMMENT_CHARACTERS);
    }
    return StringC(joined);
}

void JobGeneralPageC::ShowJob(const StringC& name, const StringC& comment, const StringC& creator, eDevicesT device)
{
    // The device is selected in both modes, because a new job also needs a starting device.
    if (GUI::ComboLineCtrlC* deviceLine = line(LINE_DEVICE)) {
        (void)deviceLine->GetComboBoxCtrl()->SetSelectedId(device);
    }
    if (m_mode == MODE_EDIT) {
        StringC first;
        StringC second;
        SplitComment(comment, first, second);
        setText(LINE_NAME, name);
        setText(LINE_DESCRIPTION, first);
        setText(LINE_DESCRIPTION_2, second);
        setText(LINE_CREATOR, creator);
        return;
    }
    for (const long id : {LINE_NAME, LINE_DESCRIPTION, LINE_DESCRIPTION_2, LINE_CREATOR}) {
        setText(id, StringC());
    }
    if (GUI::ComboLineCtrlC* nameLine = line(LINE_NAME)) {
        (void)SetFocusCtrl(nameLine); // the name is asked for first
    }
}

StringC JobGeneralPageC::GetComment() const { return JoinComment(text(LINE_DESCRIPTION), text(LINE_DESCRIPTION_2)); }

JobGeneralPageC::eDevicesT JobGeneralPageC::GetDevice() const
{
    const GUI::ComboLineCtrlC* deviceLine = line(LINE_DEVICE);
    // With nothing usable selected the answer falls through to the CF card, so callers get one of
    // two devices.
    const long selected = deviceLine != nullptr ? deviceLine->GetComboBoxCtrl()->GetSelectedId() : -1;
    return selected == ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY ? ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY
                                                                   : ABL::AppSystemInfoC::DEVICE_CF_CARD;
}

void JobGeneralPageC::ShowJobOnce(const ODM::DbDatabaseInfoC& info, const ODM::DbJobC& job, eDevicesT device)
{
    if (m_fresh) {
        // Cleared before filling, so later activations leave the typed text alone until MarkFresh
        // is called again.
        m_fresh = false;
        ShowJob(StringC(info.GetJobName()), StringC(job.GetComment()), StringC(job.GetCreator()), device);
    }
}

void JobGeneralPageC::TakeLines(ODM::DbDatabaseInfoC& info, ODM::DbJobC& job, JobRenameC& rename) const
{
    const StringC name = GetName();
    if (m_mode == MODE_EDIT) {
        // Noted before SetJobName overwrites the old name. Renaming "A" to "B" keeps "A" in
        // rename, so a later change back to "A" is not looked up and does not collide with the job
        // itself.
        rename.Note(StringC(info.GetJobName()), name);
    }
    info.SetJobName(name.c_str());
    job.SetComment(GetComment().c_str());
    job.SetCreator(GetCreator().c_str());
}

GUI::InputValidationC::ResultT JobGeneralPageC::CheckName(eDevicesT device, long subKind, const JobRenameC& rename,
                                                          GUI::BaseCtrlC*& failed)
{
    if (m_mode == MODE_EDIT && m_fresh) {
        return GUI::InputValidationC::IV_Valid; // an edit that did not show the page keeps the stored name
    }
    const StringC name = GetName();
    const bool lookUp = m_mode == MODE_NEW || rename.IsNew(name);
    // The trimmed copy only decides whether the name is empty, so a name of blanks is refused. The
    // search uses the name as typed.
    StringC trimmed(name);
    trimmed.Trim();
    if (trimmed.IsEmpty()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(ABL::MSG_NO_VALUE, 0, StringC(ROADS_TEXT_APP, TOK_NAME)));
    } else if (lookUp && ABL::DatabaseListIteratorC(device, 0, subKind).Search(name, false)) {
        (void)ABL::ShowMessage(ABL::MsgDefC(ABL::MSG_NAME_USED, 0, name));
    } else {
        return GUI::InputValidationC::IV_Valid;
    }
    // failed is set only when the check fails; a valid name leaves the caller's pointer untouched.
    // Both refusals return IV_Empty, even when the name is in use.
    failed = line(LINE_NAME);
    if (failed != nullptr) {
        (void)SetFocusCtrl(failed);
    }
    return GUI::InputValidationC::IV_Empty;
}

} // namespace WYM
