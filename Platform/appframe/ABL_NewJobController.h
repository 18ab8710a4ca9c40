#pragma once
// The framework's new-job screen: the name page (ABL_NameEntryPage.h) that
// asks for the job name; CONT makes the job on the screen's device
// (AppSystemInfoC::CreateJob) and closes with EC_KEY_CONT.
//
// Decisions of this stand-in:
// - The name is checked before anything is made: an empty name is refused
//   with framework message 66 naming the line, a name that a job of the
//   device has already with message 65 naming it; a job the storage refuses
//   to make with message 7851 naming the job and the storage's reason. A
//   refused name stays on the line to be mended.
// - A job name has at most NAME_CHARACTERS characters (the job record
//   takes 32; 16 fit the line beside its label).
// - By default the new job becomes the system's measurement job at once, so
//   that a survey started next stores into it; a screen that picks a job for
//   its own line (the job list in combo-box mode) switches that off and
//   takes the job from GetMadeJob. A new job that cannot be opened as the
//   measurement job stays made and is reported with message 7848.
// - The device is the default device unless the screen is made for another.
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_NameEntryPage.h"

#include "Api/ODM_DbDatabaseInfo.h"

namespace ABL {

class NewJobControllerC : public NameEntryControllerC {
public:
    static constexpr long NAME_CHARACTERS = 16;
    // The controller command that opens the screen alone, and its menu text.
    static constexpr long COMMAND_ID = 941;
    static constexpr unsigned short TOK_MENU = 7864;
    static constexpr unsigned short TOK_TITLE = 7853;
    static constexpr unsigned short TOK_NAME = 7854;
    static constexpr unsigned long MSG_JOB_NOT_MADE = 7851;

    NewJobControllerC();
    explicit NewJobControllerC(AppSystemInfoC::eDevicesT device);

    void SetTakeAsMeasJob(bool take) { m_takeAsMeasJob = take; }
    [[nodiscard]] AppSystemInfoC::eDevicesT GetDevice() const { return m_device; }
    // The job made; empty before one was made.
    [[nodiscard]] const ODM::DbDatabaseInfoC& GetMadeJob() const { return m_made; }

private:
    // Checks and makes the job; false, having said why, when refused.
    bool MakeJob(const StringC& name);

    AppSystemInfoC::eDevicesT m_device;
    bool m_takeAsMeasJob = true;
    ODM::DbDatabaseInfoC m_made;
};

} // namespace ABL
