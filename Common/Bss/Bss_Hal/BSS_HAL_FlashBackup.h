#pragma once
// Backup of the NV-RAM blocks in flash. This system has no flash: a reset
// block is reported as restored and stays as it is.
#include "Bss/Bss_Hal/BSS_HAL_NvRamBlockBase.h"

namespace BSS::HAL {

class FlashControllerC;

class FlashBackupC : public NvRamBlockBaseC {
public:
    // Block starts in flash, after the image's layout.
    static constexpr unsigned long BLOCK_OFFSETS[3] = {0, 10240, 11264};

    // The controller of the flash the blocks would be backed up in; there is
    // none to keep.
    explicit FlashBackupC(FlashControllerC* /*flash*/) {}

    [[nodiscard]] bool restoreWithFlashBackup(void* block, unsigned short blockNumber);
    void updateFlash(const void* data, unsigned long length);
};

} // namespace BSS::HAL
