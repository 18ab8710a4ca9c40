#pragma once
// Deletes old raw-data files and their index files while logging runs with
// split files: 5 s after its start and then every 10 minutes, every file of
// the series (with generated names: every raw-data file of the directory)
// created longer than the delete-after time ago, except the file being
// written, goes.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"

namespace BSS::TSK {
class CommandTaskC;
}

namespace DAT::MDB {

class AutoFileHandlingC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentContainerC {
public:
    static constexpr unsigned long FIRST_CHECK_MS = 5000;
    static constexpr unsigned long CHECK_INTERVAL_MS = 600000;
    static constexpr unsigned NAME_SIZE = 256;

    explicit AutoFileHandlingC(BSS::TSK::CommandTaskC* task);
    ~AutoFileHandlingC() override;
    AutoFileHandlingC(const AutoFileHandlingC&) = delete;
    AutoFileHandlingC& operator=(const AutoFileHandlingC&) = delete;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;
    void start(BSS::TSK::StartModeT mode) override;

    void setParameters(bool deleteOn, bool generatedNames, const BSS::TIM::GpsC& deleteAfter);
    void setCurrentFile(const char* directory, const char* base, const char* extension);
    // The check command: deletes what is due and arms the next check.
    void check(unsigned short event, unsigned long param);

private:
    BSS::TSK::CommandTaskC* m_task;
    BSS::TSK::TimeServiceRequestC m_timer;
    BSS::TSK::MutexC m_lock;
    bool m_deleteOn = false;
    bool m_generatedNames = false;
    BSS::TIM::GpsC m_deleteAfter;
    char m_directory[NAME_SIZE] = {};
    char m_base[NAME_SIZE] = {};
    char m_extension[NAME_SIZE] = {};
};

} // namespace DAT::MDB
