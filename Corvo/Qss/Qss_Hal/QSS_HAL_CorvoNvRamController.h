#pragma once
// The receiver's own NV-RAM beside the common one: an image of two blocks
// kept in "<RAM disk>CorvoNvRam.bin". Block 1 holds user records that are
// also kept in the flash backup; block 2 the receiver's fixed flags (among
// them the cycle-test flag) and further user records.
#include "Bss/Bss_Hal/BSS_HAL_NvRamBlock.h"
#include "Bss/Bss_Hal/BSS_HAL_Win32NvRam.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"

namespace BSS::HAL {
class CommonNvRamControllerC;
class FlashBackupC;
} // namespace BSS::HAL

namespace QSS::HAL {

class CorvoNvRamControllerC : public BSS::TSK::SysComponentC, public BSS::HAL::Win32NvRamC {
public:
    static constexpr unsigned long IMAGE_SIZE = 61440;
    static constexpr unsigned short BLOCK_SIZE = 30720;
    static constexpr unsigned short BLOCK_VERSION = 3;
    // Block 2 of this version kept the initial coordinates itself.
    static constexpr unsigned short COORDINATES_VERSION = 2;

    // The fixed parts of the blocks.
    struct FlashBlockT {
        unsigned char reserved[4];
    };
    struct FlagBlockT {
        unsigned char bytes[40];
    };
    // Offsets in block 2's fixed part.
    static constexpr unsigned short COORDINATE_FLAGS = 0;
    static constexpr unsigned short COORDINATES = 8;
    static constexpr unsigned short TEST_FLAGS = 32;
    static constexpr uint32_t CYCLE_TEST_RUNNING = 0x1;

    CorvoNvRamControllerC() = default;

    // Loads the image, checks both blocks and moves the coordinates of a
    // version-2 block 2 to the common NV-RAM.
    void initNvRam(BSS::HAL::FlashBackupC* backup, BSS::HAL::CommonNvRamControllerC* common);

    // RC_NOTOK without image or room; reading an id never written is RC_NA.
    // A read's size holds the buffer's room on entry and the record's length
    // on return; a record longer than the room is RC_NOTOK and not copied.
    long writeUserDefData(unsigned char id, const void* data, unsigned short size);
    long readUserDefData(unsigned char id, void* data, unsigned short* size);
    long writeUserDefDataFlashBckup(unsigned char id, const void* data, unsigned short size);
    long readUserDefDataFlashBckup(unsigned char id, void* data, unsigned short* size);

    void setCycleTestRunningFlag(bool running);
    bool isCycleTestRunning();

    // For a caller that needs several operations together.
    void lock() { m_lock.acquire(-1); }
    void unlock() { m_lock.release(); }

    void cleanup(BSS::TSK::StopModeT mode) override;
    char* getFileName(char* buffer) override;

private:
    template <class Block>
    long writeRecord(Block& block, unsigned char id, const void* data, unsigned short size);
    template <class Block>
    long readRecord(Block& block, unsigned char id, void* data, unsigned short* size);

    BSS::HAL::NvRamBlockC<FlashBlockT> m_flashBlock;
    BSS::HAL::NvRamBlockC<FlagBlockT> m_flagBlock;
    BSS::TSK::MutexC m_lock;
};

} // namespace QSS::HAL
