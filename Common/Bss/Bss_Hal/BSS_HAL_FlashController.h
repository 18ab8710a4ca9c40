#pragma once
// The flash memory of the board. This system has no flash: queries answer
// empty and changes do nothing.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"

namespace BSS::HAL {

class FlashControllerC : public BSS::TSK::SysComponentC {
public:
    static constexpr const char* PROC_BOARD_NUMBER = "200400600800100P";

    unsigned long GetNrOfSectors() { return 0; }
    unsigned long ChipErase() { return 0; }
    void* GetEndAddr() { return nullptr; }
    void GetSectorAddresses(unsigned long*) {}
    void SectorErase(unsigned long) {}
    void Lock(unsigned long) {}
    void Unlock(unsigned long) {}
    unsigned long ProgramBuffer64Bypass(const void*, void*, unsigned long) { return 0; }
    // 15 digits and a capital letter.
    void getProcBoardNo(char* out);

private:
    BSS::TSK::MutexC m_mutex;
};

} // namespace BSS::HAL
