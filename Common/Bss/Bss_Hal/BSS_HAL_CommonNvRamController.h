/*
 * Lays out one file image as three consecutive blocks and declares the class that gives access to
 * their fields. CommonNvRamControllerC takes the image handling from one base and the stop and
 * cleanup steps from the other, and sets a block object on each part. Callers run initNvRam before
 * they use the accessors. The methods marked nodiscard return a result code that has to be looked
 * at before their output is used.
 */
#pragma once
// The common NV-RAM image "<RAM disk>CmnNvRam.bin" (41984 bytes): a
// reserved block, the production block (serial and equipment numbers,
// sensor type, versions) and the miscellaneous block (running flag, leap
// seconds, initial coordinates, user items).
//
// Every change is written through to the image file at once, so that a run
// that ends without clean-up still leaves its last state (the running flag
// above all) for the next start.
#include "Bss/Bss_Hal/BSS_HAL_NvRamBlock.h"
#include "Bss/Bss_Hal/BSS_HAL_Win32NvRam.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"

#include <cstdint>

namespace BSS::HAL {

class FlashBackupC;

class SensorTypeChangeAdaptorI {
public:
    // Called by setSensorType with the controller's mutex held, after the new type was saved.
    virtual void sensorTypeChanged(unsigned short sensorType) = 0;

protected:
    // Protected and not virtual, so an adaptor cannot be deleted through this interface; it stays
    // with whoever made it.
    ~SensorTypeChangeAdaptorI() = default;
};

// The fixed parts are plain bytes addressed by offset, which keeps compiler padding out of the
// file format.
struct NvRamReservedDataT {
    unsigned char bytes[1];
};
struct NvRamProductionDataT {
    unsigned char bytes[64];
};
// The last field, three doubles from byte 16, ends exactly at 40; a further field needs a larger
// part and a new block version with its conversion in initNvRam.
struct NvRamMiscDataT {
    unsigned char bytes[40];
};
// A changed size would shift what lies behind the fixed part in existing files.
static_assert(sizeof(NvRamReservedDataT) == 1 && sizeof(NvRamProductionDataT) == 64 && sizeof(NvRamMiscDataT) == 40);

class CommonNvRamControllerC : public BSS::TSK::SysComponentC, public Win32NvRamC {
public:
    // The parts follow each other without a gap: 10240 + 1024 + 30720 = 41984. Changing one size
    // means changing the later offsets and this sum.
    static constexpr unsigned long IMAGE_SIZE = 41984;
    static constexpr unsigned long RESERVED_OFFSET = 0;
    static constexpr unsigned short RESERVED_SIZE = 10240;
    static constexpr unsigned long PRODUCTION_OFFSET = 10240;
    static constexpr unsigned short PRODUCTION_SIZE = 1024;
    static constexpr unsigned long MISC_OFFSET = 11264;
    static constexpr unsigned short MISC_SIZE = 30720;
    static constexpr const char* BUILD_DATE = "Oct 25 2004";
    // Bits of getResetBlocks().
    enum ResetBlockT : unsigned { RESET_RESERVED = 1, RESET_PRODUCTION = 2, RESET_MISC = 4 };

    CommonNvRamControllerC();
    ~CommonNvRamControllerC() override;

    char* getFileName(char* buf) override;
    void stop(BSS::TSK::StopModeT mode) override;
    void cleanup(BSS::TSK::StopModeT mode) override;

    void initNvRam(FlashBackupC* backup);
    // Blocks found damaged (and reset) by the last initNvRam.
    unsigned getResetBlocks();

    // Must be paired by hand, as no guard object releases the mutex on an early return.
    void lock();
    void unlock();

    [[nodiscard]] long getBuildDate(char* out);
    bool isProductionFlagSet();
    void setProductionFlag(bool set);
    [[nodiscard]] long getEquipmentNo(char* out);
    void setEquipmentNo(const char* text);
    void clearEquipmentNo();
    [[nodiscard]] long getSerialNo(unsigned long* out);
    void setSerialNo(unsigned long serialNo);
    void clearSerialNo();
    [[nodiscard]] long getVersionNo(unsigned long* out);
    [[nodiscard]] long getReleaseNo(unsigned long* out);
    [[nodiscard]] long getBuildNo(unsigned long* out);
    void setVersionNo(unsigned long value);
    void setReleaseNo(unsigned long value);
    void setBuildNo(unsigned long value);
    [[nodiscard]] long getSensorType(unsigned short* out);
    [[nodiscard]] long getSensorType(char* name);
    [[nodiscard]] long setSensorType(unsigned short sensorType);
    void clearSensorType();
    bool isSensorRunning();
    void setSensorRunningFlag(bool running);
    bool shallDevSymbolsBeAdded();
    void setDevSymbolsFlag(bool set);
    [[nodiscard]] long getInitCoords(double& c1, double& c2, double& c3);
    void storeInitCoords(double c1, double c2, double c3);
    [[nodiscard]] long writeUserDefData(unsigned char id, const void* data, unsigned short len);
    [[nodiscard]] long readUserDefData(unsigned char id, void* buf, unsigned short* len);
    [[nodiscard]] long writeUserDefDataFlashBckup(unsigned char id, const void* data, unsigned short len);
    [[nodiscard]] long readUserDefDataFlashBckup(unsigned char id, void* buf, unsigned short* len);
    long setSensorTypeChangeAdaptor(SensorTypeChangeAdaptorI* adaptor);

    // Static, so a type can be checked without a controller or an image.
    static bool isValidSensorType(unsigned long sensorType);

private:
    [[nodiscard]] long getProductionNumber(unsigned short offset, unsigned bit, unsigned long* out);
    // valid sets or clears the validity bit together with the value, so one method serves both set
    // and clear.
    void setProductionNumber(unsigned short offset, unsigned bit, unsigned long value, bool valid);
    template <class BlockT>
    static void setBit(BlockT& block, unsigned short offset, unsigned bit, bool set);
    // Expects the caller to hold m_mutex.
    void persist();

    NvRamBlockC<NvRamReservedDataT> m_reserved;
    NvRamBlockC<NvRamProductionDataT> m_production;
    NvRamBlockC<NvRamMiscDataT> m_misc;
    BSS::TSK::MutexC m_mutex;
    // Not owned; null while nobody wants to hear of type changes.
    SensorTypeChangeAdaptorI* m_adaptor = nullptr;
    // Starts again from 0 with each initNvRam.
    unsigned m_resetBlocks = 0;
};

// These two open the image by themselves, change one value and close it again, so the caller needs
// no controller.
void setSensorTypeForSimulation(unsigned short sensorType);
void setSerialNoForSimulation(unsigned long serialNo);

} // namespace BSS::HAL
