/*
 * Reports each restore as done and ignores updates, touching no block.
 */
#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"

namespace BSS::HAL {

bool FlashBackupC::restoreWithFlashBackup(void*, unsigned short)
{
    return true;
}

void FlashBackupC::updateFlash(const void*, unsigned long) {}

} // namespace BSS::HAL
