#pragma once
// What a transfer screen moves: one object of an object type from one
// memory device to another, with the screen's stored settings.
//
// Decisions of this stand-in:
// - Object types are the framework's numbers; 10 is the antennas, named by
//   text 6488 and kept in the antenna-list directory. Another type has no
//   name and no directory.
// - The devices a transfer offers are the internal memory (0), the CF card
//   (1) and the receiver's system memory (2), in that order; their names
//   are the framework's own. A new model moves from the system memory to
//   the CF card.
// - The stored settings are the source, the destination and the object
//   name, a record of the active configuration set (application 0, key
//   180 + object type). LoadConfig keeps the model as it is without a
//   readable record.
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Cdt/CDT_FormatDevice.h"
#include "uikit/GUI_Model.h"
#include "utilkit/String.h"

#include <array>

namespace ABL {

class UtiTransferModelC : public GUI::ModelC {
public:
    static constexpr long OBJ_TYPE_ANTENNA = 10;
    static constexpr std::array<CDT::DeviceType, 3> DEVICES = {CDT::DEVICE_INTERNAL_MEMORY, CDT::DEVICE_CF_CARD,
                                                               CDT::DEVICE_RAM_DISK};

    void SetObjType(long type) { m_objType = type; }
    long GetObjType() const { return m_objType; }
    // The id of the screen's first line.
    void SetCtrlId1(long id) { m_ctrlId1 = id; }
    long GetCtrlId1() const { return m_ctrlId1; }
    void SetObjName(const StringC& name) { m_objName = name; }
    const StringC& GetObjName() const { return m_objName; }
    void SetDeviceFrom(CDT::DeviceType device) { m_from = device; }
    CDT::DeviceType GetDeviceFrom() const { return m_from; }
    void SetDeviceTo(CDT::DeviceType device) { m_to = device; }
    CDT::DeviceType GetDeviceTo() const { return m_to; }
    // The destination as the memory-device controller numbers it.
    BSS::HAL::MemDeviceType GetMDTToDeivce() const { return static_cast<BSS::HAL::MemDeviceType>(m_to); }

    // The object type's name; empty for a type the framework does not know.
    StringC GetObjTypeName() const;
    // The object type's directory on the source device; empty when it has none.
    StringC GetDirName() const;
    static StringC GetDeviceName(CDT::DeviceType device);

    void LoadConfig();
    [[nodiscard]] bool SaveConfig() const;

private:
    static constexpr unsigned long RECORD_KEY_BASE = 180;
    static constexpr unsigned long RECORD_VERSION = 1;

    long m_objType = 0;
    long m_ctrlId1 = 0;
    StringC m_objName;
    CDT::DeviceType m_from = CDT::DEVICE_RAM_DISK;
    CDT::DeviceType m_to = CDT::DEVICE_CF_CARD;
};

} // namespace ABL
