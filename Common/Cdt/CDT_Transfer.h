#pragma once
// The transfer object of the data controller: copies objects of one kind
// from one memory device to another. The RAM disk stands for the running
// system: a transfer to it puts the object into the live lists and the
// measurement engine, a transfer from it exports the live state.
#include "Cdt/CDT_FormatDevice.h"

namespace BSS::HAL {
class HardwareControllerC;
class MemDeviceControllerC;
} // namespace BSS::HAL

namespace CDT {

namespace FIL {
class AntennaListC;
struct AntennaT;
} // namespace FIL

class TransferFileElementC;
class TransferCodelistElementC;
class TransferGeoidElementC;
class TransferTesselElementC;
class TransferFormatElementC;
class TransferStationElementC;
class TransferUserElementC;
class TransferAlmanacElementC;
class TransferJobElementC;
class TransferAntennaElementC;
class TransferSystemRamElementC;
class TransferConfigurationElementC;

class TransferC {
public:
    // The object exists at the target and may not be overwritten.
    static constexpr long RC_TRANSFER_EXISTS = 0x3400001;
    // Not enough space on the target device.
    static constexpr long RC_TRANSFER_NO_SPACE = 0x3400002;

    TransferC() = default;
    TransferC(const TransferC&) = default;
    TransferC& operator=(const TransferC&) = default;
    virtual ~TransferC() = default;

    void connect(BSS::HAL::HardwareControllerC* hardware) { m_hardware = hardware; }
    void connect(BSS::HAL::MemDeviceControllerC* memDevices) { m_memDevices = memDevices; }
    void connect(FIL::AntennaListC* antennaList) { m_antennaList = antennaList; }

    BSS::HAL::MemDeviceControllerC* getMemDeviceController() const { return m_memDevices; }
    FIL::AntennaListC* getAntennaList() const { return m_antennaList; }

    // Source and target each name their device and file; the last flag
    // allows overwriting.
    [[nodiscard]] long transferCodelistElement(const TransferCodelistElementC& source, TransferCodelistElementC& target,
                                 bool overwrite);
    [[nodiscard]] long transferGeoidElement(const TransferGeoidElementC& source, TransferGeoidElementC& target, bool overwrite);
    [[nodiscard]] long transferTesselElement(const TransferTesselElementC& source, TransferTesselElementC& target, bool overwrite);
    [[nodiscard]] long transferFormatElement(const TransferFormatElementC& source, TransferFormatElementC& target, bool overwrite);
    [[nodiscard]] long transferStationElement(const TransferStationElementC& source, TransferStationElementC& target,
                                bool overwrite);
    [[nodiscard]] long transferUserElement(const TransferUserElementC& source, TransferUserElementC& target, bool overwrite);
    [[nodiscard]] long transferAlmanacElement(const TransferAlmanacElementC& source, const TransferAlmanacElementC& target,
                                bool overwrite);

    // The object keeps its name on the target device.
    [[nodiscard]] long transferJobElement(const TransferJobElementC& source, DeviceType target, bool overwrite);
    [[nodiscard]] long transferAntennaElement(const TransferAntennaElementC& source, DeviceType target, bool overwrite);
    [[nodiscard]] long transferSystemRamElement(const TransferSystemRamElementC& source, DeviceType target, bool overwrite);
    // A user set between exportable files and the running system's sets.
    // `sourcePath` (a drive path) replaces the element's file when given;
    // `activeReplaced`, when given, reports that the active set was
    // replaced instead of the transfer switching to the new one.
    [[nodiscard]] long transferConfigurationElement(const TransferConfigurationElementC& source, DeviceType target, bool overwrite,
                                      const char* sourcePath = nullptr, bool* activeReplaced = nullptr);

private:
    // RC_OK when the space of `device` (its total space when `total`, else
    // what may still be used) exceeds `needed`, or reaches it when `orEqual`;
    // `failure` when the figures cannot be had.
    [[nodiscard]] long checkSpace(DeviceType device, bool total, unsigned long long needed, bool orEqual, long failure) const;
    // Inserts into an antenna list: RC_TRANSFER_EXISTS when it holds an
    // antenna of the name and overwriting is not allowed, RC_FATAL when the
    // list cannot be written, the list's own refusal code otherwise.
    [[nodiscard]] static long insertAntenna(FIL::AntennaListC& list, const FIL::AntennaT& antenna, bool overwrite);
    // Plain copy of a file of `kind` between the elements' devices.
    [[nodiscard]] long copyFileElement(unsigned char kind, const TransferFileElementC& source, const TransferFileElementC& target,
                         bool overwrite) const;
    // Copies the file `sourceName` of `kind` from one device to `targetName` on another.
    [[nodiscard]] static long copyKindFile(unsigned char kind, DeviceType sourceDevice, const char* sourceName,
                             DeviceType targetDevice, const char* targetName, bool overwrite);
    [[nodiscard]] long exportConfiguration(const TransferConfigurationElementC& source, DeviceType target, bool overwrite) const;
    [[nodiscard]] long importConfiguration(const TransferConfigurationElementC& source, bool overwrite, const char* sourcePath,
                             bool* activeReplaced) const;
    // Station list file of a device into the live station proxies.
    [[nodiscard]] static long mergeStations(const TransferStationElementC& source, bool overwrite);
    [[nodiscard]] long sendAlmanac(const TransferAlmanacElementC& source) const;
    [[nodiscard]] long writeAlmanac(const TransferAlmanacElementC& source, const char* targetPath) const;

    BSS::HAL::HardwareControllerC* m_hardware = nullptr;
    BSS::HAL::MemDeviceControllerC* m_memDevices = nullptr;
    FIL::AntennaListC* m_antennaList = nullptr;
};

} // namespace CDT
