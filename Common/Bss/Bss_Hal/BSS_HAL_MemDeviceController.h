#pragma once
// The four memory devices: where each lies, how much space it has and may
// still be used, which one takes data, exclusive access to the CF card and
// formatting. The system monitor pushes the space figures in.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"

#include <cstdint>

namespace BSS::TSK {
class CommandC;
}

namespace BSS::HAL {

enum MemDeviceType : uint8_t { MEM_INTERNAL = 0, MEM_CFCARD = 1, MEM_RAMDISK = 2, MEM_FLASH = 3, MEM_NONE = 255 };

class SpaceReservationAdapterI {
public:
    [[nodiscard]] virtual long getReservedSpace(MemDeviceType device, unsigned long* bytes) = 0;

protected:
    ~SpaceReservationAdapterI() = default;
};

class MemDeviceControllerC {
public:
    static constexpr unsigned long SECOND_LIMIT = 50 * 1024;
    static constexpr unsigned long RESERVATION_MARGIN = 50 * 1024;

    MemDeviceControllerC() = default;

    bool isAvailable(MemDeviceType device) const { return device <= MEM_FLASH; }
    bool isAvailableUnformatted(MemDeviceType) const { return false; }
    [[nodiscard]] long getDevicePath(MemDeviceType device, char* path) const;
    [[nodiscard]] long getSpace(MemDeviceType device, unsigned long* bytes);
    [[nodiscard]] long getFreeSpace(MemDeviceType device, unsigned long* bytes);
    [[nodiscard]] long getAvailableSpace(MemDeviceType device, unsigned long* bytes);
    [[nodiscard]] long getAvailableSpaceSecondLimit(MemDeviceType device, unsigned long* bytes);
    void setActiveDevice(MemDeviceType device);
    MemDeviceType getActiveDevice();
    void claimDeviceAccess(MemDeviceType device);
    // A release without a claim is ignored.
    void releaseDeviceAccess(MemDeviceType device);
    bool isDeviceReleased(MemDeviceType device) const;
    bool isFormatDeviceAllowed(MemDeviceType device) const;
    void setSpaceReservatonAdapter(SpaceReservationAdapterI* adapter) { m_adapter = adapter; }
    long flush(MemDeviceType) { return 0; }

    BSS::TSK::SubjectC* getActiveDeviceChangedSubject() { return &m_activeDeviceSubject; }
    BSS::TSK::SubjectC* getPCCardChangedSubject() { return &m_pcCardChangedSubject; }
    BSS::TSK::SubjectC* getPCCardAccessStatusSubject() { return &m_pcCardAccessSubject; }
    BSS::TSK::SubjectC* getNewMemInfoAvailSubject() { return &m_newMemInfoSubject; }

    // For the system monitor and the owner of the devices.
    [[nodiscard]] long formatDevice(MemDeviceType device, bool quick, BSS::TSK::CommandC*& followUp);
    void setFreeMemorySpace(unsigned long cfTotal, unsigned long cfFree, unsigned long intTotal,
                            unsigned long intFree, unsigned long flashTotal, unsigned long flashFree,
                            unsigned long ramTotal, unsigned long ramFree, unsigned char validBits, bool force);
    void setIntMemOption(bool fitted) { m_intMemFitted = fitted; }

private:
    struct FiguresT {
        uint32_t total = 0;
        uint32_t free = 0;
        bool low = false;
    };
    // Index of a device's figures, or -1.
    static int indexOf(MemDeviceType device);
    [[nodiscard]] long checkFigures(MemDeviceType device, FiguresT& figures);

    uint8_t m_cfClaims = 0;
    BSS::TSK::SubjectC m_pcCardChangedSubject;
    BSS::TSK::SubjectC m_activeDeviceSubject;
    BSS::TSK::SubjectC m_pcCardAccessSubject;
    BSS::TSK::SubjectC m_newMemInfoSubject;
    uint8_t m_updatesSinceNotify = 0;
    MemDeviceType m_activeDevice = MEM_NONE;
    FiguresT m_figures[4]; // CF card, internal memory, flash, RAM disk
    uint8_t m_updatesSinceReservation = 0;
    uint32_t m_reservedCF = 0;
    uint32_t m_reservedInt = 0;
    BSS::TSK::MutexC m_spaceMutex;
    BSS::TSK::MutexC m_activeMutex;
    bool m_intMemFitted = false;
    uint8_t m_validBits = 0;
    SpaceReservationAdapterI* m_adapter = nullptr;
};

} // namespace BSS::HAL
