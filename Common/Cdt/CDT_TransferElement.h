#pragma once
// Transfer elements: one object of one kind on one memory device, as the
// transfer lists show it and the transfer object copies it. Plain values.
#include "Cdt/CDT_FormatDevice.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"

#include <cstdint>

namespace CDT {

class TransferBaseElementC {
public:
    static constexpr unsigned NAME_LENGTH = 61; // terminator included

    TransferBaseElementC() = default;
    TransferBaseElementC(const TransferBaseElementC&) = default;
    TransferBaseElementC& operator=(const TransferBaseElementC&) = default;
    virtual ~TransferBaseElementC() = default;

    // Display names in 16-bit character order.
    virtual bool operator<(const TransferBaseElementC& other) const;

    const char16_t* getName() const { return m_name; }
    void setName(const char16_t* name);
    const char16_t* getSecondName() const { return m_secondName; }
    void setSecondName(const char16_t* name);
    uint32_t getSize() const { return m_size; }
    void setSize(uint32_t size) { m_size = size; }
    DeviceType getDevice() const { return m_device; }
    void setDevice(DeviceType device) { m_device = device; }

private:
    char16_t m_name[NAME_LENGTH] = {};
    char16_t m_secondName[NAME_LENGTH] = {};
    uint32_t m_size = 0;
    DeviceType m_device = DEVICE_NONE;
};

class TransferFileElementC : public TransferBaseElementC {
public:
    static constexpr unsigned FILE_NAME_CAPACITY = 776;

    const char* getFileName() const { return m_fileName; }
    // Longer names are cut at 775 characters.
    void setFileName(const char* name);

private:
    char m_fileName[FILE_NAME_CAPACITY] = {};
};

// One type per kind, so that each transfer takes only its own kind.
class TransferGeoidElementC : public TransferFileElementC {};
class TransferTesselElementC : public TransferFileElementC {};
class TransferFormatElementC : public TransferFileElementC {};
class TransferCodelistElementC : public TransferFileElementC {};
class TransferJobElementC : public TransferFileElementC {};
class TransferStationElementC : public TransferFileElementC {};
class TransferConfigurationElementC : public TransferFileElementC {};
class TransferUserElementC : public TransferFileElementC {};
class TransferAlmanacElementC : public TransferFileElementC {};

// "System.ram" in the system directory of a device.
class TransferSystemRamElementC : public TransferFileElementC {
public:
    static constexpr uint32_t RAM_DISK_SIZE = 5000000;

    explicit TransferSystemRamElementC(DeviceType device);

    bool bIsAvailable = false;
};

class TransferAntennaElementC : public TransferBaseElementC {
public:
    const FIL::AntennaT& getAntenna() const { return m_antenna; }
    void setAntenna(const FIL::AntennaT& antenna) { m_antenna = antenna; }

private:
    FIL::AntennaT m_antenna;
};

} // namespace CDT
