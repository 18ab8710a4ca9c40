/*
 * Keeps one image of two equal blocks and serves records from both through the same pair of
 * templates, so that a successful write is in the image file as well as in memory. initNvRam has
 * to run first: while there is no image, record calls answer RC_NOTOK and the cycle-test flag
 * reads false. One lock covers the image and both blocks, and each operation holds it from the
 * image check to the file write.
 */
#include "Qss/Qss_Hal/QSS_HAL_CorvoNvRamController.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>

namespace QSS::HAL {

namespace {
constexpr unsigned short FLASH_BLOCK_NUMBER = 3;
}

void CorvoNvRamControllerC::initNvRam(BSS::HAL::FlashBackupC* backup, BSS::HAL::CommonNvRamControllerC* common)
{
    BSS::TSK::GuardC guard(m_lock);
    Win32NvRamC::init(IMAGE_SIZE);
    unsigned char* img = image();
    if (img == nullptr) {
        return;
    }
    // The flash backup is asked only when the block does not pass its own init. The restore puts
    // bytes straight into the image, so the block has to reload them.
    if (!m_flashBlock.init(img, BLOCK_SIZE, BLOCK_VERSION) && backup != nullptr &&
        backup->restoreWithFlashBackup(img, FLASH_BLOCK_NUMBER)) {
        m_flashBlock.reload();
    }
    unsigned char* flags = img + BLOCK_SIZE;
    // The version is read from the raw bytes because init expects version 3. An old block has its
    // 2 overwritten with 3 so that init can take its contents. If bit 0 of the word at offset 0 is
    // then set, the three doubles at offsets 8, 16 and 24 go to the common NV-RAM; they end at 32,
    // where the test flags begin.
    if (BSS::HAL::NvRamBlockBaseC::getVersion(flags) == COORDINATES_VERSION) {
        unsigned char* at = flags;
        BSS::BIO::outUint16_t(at, BLOCK_VERSION);
        if (m_flagBlock.init(flags, BLOCK_SIZE, BLOCK_VERSION) &&
            (m_flagBlock.getUint32(COORDINATE_FLAGS) & 0x1) != 0 && common != nullptr) {
            const unsigned char* c = m_flagBlock.field(COORDINATES);
            const double x = BSS::BIO::inDouble(c);
            const double y = BSS::BIO::inDouble(c);
            const double z = BSS::BIO::inDouble(c);
            common->storeInitCoords(x, y, z);
        }
    }
    (void)m_flagBlock.init(flags, BLOCK_SIZE, BLOCK_VERSION); // a block that fails its check starts empty
    (void)writeImage(); // a failure is reported as a panic; the image lives on in memory
}

template <class Block>
long CorvoNvRamControllerC::writeRecord(Block& block, unsigned char id, const void* data, unsigned short size)
{
    BSS::TSK::GuardC guard(m_lock);
    // A refused item leaves the file unwritten. If only the file write fails, the caller also gets
    // RC_NOTOK, although the record is already in the image.
    if (image() == nullptr || !block.writeItem(id, data, size)) {
        return CPI::RC_NOTOK;
    }
    return writeImage() ? CPI::RC_OK : CPI::RC_NOTOK;
}

template <class Block>
long CorvoNvRamControllerC::readRecord(Block& block, unsigned char id, void* data, unsigned short* size)
{
    BSS::TSK::GuardC guard(m_lock);
    if (image() == nullptr) {
        *size = 0;
        return CPI::RC_NOTOK;
    }
    return block.readItem(id, data, size);
}

long CorvoNvRamControllerC::writeUserDefData(unsigned char id, const void* data, unsigned short size)
{
    return writeRecord(m_flagBlock, id, data, size);
}

long CorvoNvRamControllerC::readUserDefData(unsigned char id, void* data, unsigned short* size)
{
    return readRecord(m_flagBlock, id, data, size);
}

long CorvoNvRamControllerC::writeUserDefDataFlashBckup(unsigned char id, const void* data, unsigned short size)
{
    // Goes to block 1, the one initNvRam can restore from flash.
    return writeRecord(m_flashBlock, id, data, size);
}

long CorvoNvRamControllerC::readUserDefDataFlashBckup(unsigned char id, void* data, unsigned short* size)
{
    return readRecord(m_flashBlock, id, data, size);
}

void CorvoNvRamControllerC::setCycleTestRunningFlag(bool running)
{
    BSS::TSK::GuardC guard(m_lock);
    if (image() == nullptr) {
        return;
    }
    // Only bit 0 changes: 0x6 becomes 0x7 when the test starts and 0x6 again when it ends.
    const uint32_t flags = m_flagBlock.getUint32(TEST_FLAGS);
    m_flagBlock.setUint32(TEST_FLAGS, running ? (flags | CYCLE_TEST_RUNNING) : (flags & ~CYCLE_TEST_RUNNING));
    (void)writeImage(); // a failure is reported as a panic; the image lives on in memory
}

bool CorvoNvRamControllerC::isCycleTestRunning()
{
    BSS::TSK::GuardC guard(m_lock);
    return image() != nullptr && (m_flagBlock.getUint32(TEST_FLAGS) & CYCLE_TEST_RUNNING) != 0;
}

void CorvoNvRamControllerC::cleanup(BSS::TSK::StopModeT mode)
{
    {
        // The inner scope gives the lock back before the component base cleans up.
        BSS::TSK::GuardC guard(m_lock);
        Win32NvRamC::cleanup();
    }
    SysComponentC::cleanup(mode);
}

char* CorvoNvRamControllerC::getFileName(char* buffer)
{
    std::snprintf(buffer, FILE_NAME_SIZE, "%sCorvoNvRam.bin", BSS::HAL::PathMapC::getRamDiskPath());
    return buffer;
}

} // namespace QSS::HAL
