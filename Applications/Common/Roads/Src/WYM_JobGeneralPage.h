#pragma once
// The General page of the new and edit screens of projects and road jobs:
// the name (line 1, not empty), two description lines (2, 3) stored as one
// comment with a line feed between them, the creator (4) and the device
// (5). Edit lines take at most 16 characters.
//
// Decisions:
// - The comment is split at its first line feed: before it line 2, after it
//   line 3; a comment without one is line 2 alone. Stored again it is line
//   2, a line feed and line 3, cut to 63 characters when longer.
// - The device line is display only in edit mode and whenever only one
//   device is available.
// - The name check: empty gives message 66 naming the line, a name another
//   job of the device and sub kind has gives message 65 naming it; both
//   put the focus on line 1. An edit looks the name up only when it is
//   not the job's name before the edit; an edit whose page was not shown
//   keeps the stored name unchecked.
#include "Api/ODM_DbDatabaseInfo.h"
#include "Api/ODM_DbJob.h"
#include "WYM_JobRename.h"

#include "appframe/ABL_AppSystemInfo.h"

#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "utilkit/String.h"

#include <array>
#include <cstddef>

namespace WYM {

class JobGeneralPageC : public GUI::StandardDialogC {
public:
    using eDevicesT = ABL::AppSystemInfoC::eDevicesT;
    enum ModeT : int { MODE_NEW = 0, MODE_EDIT = 1 };
    enum LineT : long { LINE_NAME = 1, LINE_DESCRIPTION = 2, LINE_DESCRIPTION_2 = 3, LINE_CREATOR = 4, LINE_DEVICE = 5 };
    static constexpr long NAME_CHARACTERS = 16;
    static constexpr std::size_t COMMENT_CHARACTERS = 63;

    // `gap` is the height of the empty lines between the groups of lines.
    JobGeneralPageC(int mode, int gap, unsigned short helpToken, unsigned short helpApp);

    int GetMode() const { return m_mode; }
    // Fills the lines (new mode: the edit lines empty, the focus on the name).
    void ShowJob(const StringC& name, const StringC& comment, const StringC& creator, eDevicesT device);
    StringC GetName() const { return text(LINE_NAME); }
    StringC GetComment() const;
    StringC GetCreator() const { return text(LINE_CREATOR); }
    eDevicesT GetDevice() const;

    static void SplitComment(const StringC& comment, StringC& first, StringC& second);
    static StringC JoinComment(const StringC& first, const StringC& second);

    // The next activation fills the lines from the job (the first of each
    // opening: coming back from another tab keeps what was typed).
    void MarkFresh() { m_fresh = true; }

protected:
    // Not shown since the opening: the lines hold nothing of the user's.
    bool IsFresh() const { return m_fresh; }
    // The lines filled from the job on the first activation of an opening.
    void ShowJobOnce(const ODM::DbDatabaseInfoC& info, const ODM::DbJobC& job, eDevicesT device);
    // The lines into the job: the name into `info` (an edit's rename noted
    // in `rename`), the comment and the creator into `job`.
    void TakeLines(ODM::DbDatabaseInfoC& info, ODM::DbJobC& job, JobRenameC& rename) const;
    // The name check of the page's name among the jobs of `device` and
    // `subKind`.
    GUI::InputValidationC::ResultT CheckName(eDevicesT device, long subKind, const JobRenameC& rename,
                                             GUI::BaseCtrlC*& failed);

private:
    GUI::ComboLineCtrlC* line(long id) const;
    StringC text(long id) const;
    void setText(long id, const StringC& value);

    int m_mode;
    bool m_fresh = true;
    // The lines by id (0 unused); the page owns them.
    std::array<GUI::ComboLineCtrlC*, LINE_DEVICE + 1> m_lines{};
};

} // namespace WYM
