/*
 * Keeps a timer running on a command task: start arms the first check, and each check detaches the
 * timer, sweeps the directory and arms the next one. What a sweep may remove comes from two
 * earlier calls, setParameters for the rules and setCurrentFile for the file being written. One
 * lock covers the timer and these values, so a check never works with half-changed settings.
 */
#include "Dat/Dat_Mdb/DAT_MDB_AutoFileHandling.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbDirectory.h"

#include <cstdio>
#include <string>

namespace DAT::MDB {

using BSS::TSK::GuardC;

AutoFileHandlingC::AutoFileHandlingC(BSS::TSK::CommandTaskC* task) : m_task(task) {}

AutoFileHandlingC::~AutoFileHandlingC()
{
    // A check holds this lock for its whole sweep, so the timer is detached only after a running
    // sweep has ended.
    GuardC guard(m_lock);
    m_timer.detach();
}

void AutoFileHandlingC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

void AutoFileHandlingC::start(BSS::TSK::StartModeT mode)
{
    SysComponentContainerC::start(mode);
    GuardC guard(m_lock);
    m_timer.setProperties(FIRST_CHECK_MS, &AutoFileHandlingC::check, this);
    if (m_task != nullptr) {
        SYS_PANIC_UNLESS_OK(m_timer.attach(m_task));
    }
}

void AutoFileHandlingC::setParameters(bool deleteOn, bool generatedNames, const BSS::TIM::GpsC& deleteAfter)
{
    GuardC guard(m_lock);
    m_deleteOn = deleteOn;
    m_generatedNames = generatedNames;
    m_deleteAfter = deleteAfter;
}

void AutoFileHandlingC::setCurrentFile(const char* directory, const char* base, const char* extension)
{
    GuardC guard(m_lock);
    std::snprintf(m_directory, sizeof m_directory, "%s", directory != nullptr ? directory : "");
    std::snprintf(m_base, sizeof m_base, "%s", base != nullptr ? base : "");
    std::snprintf(m_extension, sizeof m_extension, "%s", extension != nullptr ? extension : "");
}

void AutoFileHandlingC::check(unsigned short, unsigned long)
{
    GuardC guard(m_lock);
    m_timer.detach();
    // Without a file being written there is no series to clean up.
    if (m_deleteOn && m_directory[0] != 0) {
        const std::string directory = m_directory;
        const std::string current = directory + m_base + "." + m_extension;
        const std::string pattern = directory + (m_generatedNames ? std::string("*.m*") : std::string(m_base) + ".m*");
        // File times count hundredths of a second: a delete-after time of one day, 86400000 ms,
        // puts the limit 8640000 units before now.
        const int64_t limit = nowInFileTime() - fileTimeSpan(m_deleteAfter.getTotalMs());
        for (const MdbFoundFileT& file : findMdbFiles(pattern)) {
            const std::string path = directory + file.name;
            if (file.created > limit || path == current) {
                continue;
            }
            // A file that cannot go now is tried again at the next check.
            (void)BSS::HAL::PathMapC::removeFile(path.c_str());
            std::string index = path;
            const size_t dot = index.rfind('.');
            if (dot != std::string::npos && dot + 1 < index.size()) {
                // The index file differs only in the first letter of the extension, so SITE.m00
                // takes SITE.i00 with it.
                index[dot + 1] = 'i';
                (void)BSS::HAL::PathMapC::removeFile(index.c_str());
            }
        }
    }
    // Armed again even when nothing was swept, so settings that arrive later take effect at the
    // next check.
    m_timer.setProperties(CHECK_INTERVAL_MS, &AutoFileHandlingC::check, this);
    if (m_task != nullptr) {
        SYS_PANIC_UNLESS_OK(m_timer.attach(m_task));
    }
}

} // namespace DAT::MDB
