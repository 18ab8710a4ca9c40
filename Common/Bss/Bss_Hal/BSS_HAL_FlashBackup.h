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

    explicit FlashBackupC(FlashControllerC* flash) : m_flash(flash) {}

    [[nodiscard]] bool restoreWithFlashBackup(void* block, unsigned short blockNumber);
    void updateFlash(const void* data, unsigned long length);

private:
    FlashControllerC* m_flash;
    unsigned char* m_flashStart = nullptr;
};

} // namespace BSS::HAL
