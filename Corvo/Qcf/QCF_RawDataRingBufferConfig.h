/*
 * Declares the item for ten raw-data ring buffers, held in a fixed array and exchanged with
 * callers one buffer at a time. Each element carries its own number, and activation logs it in the
 * slot of that number, whatever its index in the array.
 */
#pragma once
// Receiver item 2127: ten raw-data ring buffers, each logged in the slot
// its number names.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Qcf/QCF_CorvoConfig.h"

#include <cstdint>

namespace QCF {
namespace USR {
class CorvoUserConfigSetC;
}

class RawDataRingBufferConfigC : public CorvoConfigC<USR::CorvoUserConfigSetC, RawDataRingBufferConfigC> {
public:
    static constexpr unsigned short ID = 2127;
    static constexpr unsigned BUFFERS = 10;
    static constexpr unsigned short RECORD_SIZE = 282;
    static constexpr unsigned short MIN_ROOM = 424;

    struct RingBuffConfigDataT {
        uint8_t mdbType = 2;
        // Slot number used at activation; setDefault() overwrites this 0 with the array index.
        uint8_t number = 0;
        bool on = false;
        uint32_t staticRate = 1000;    // ms
        uint32_t kinematicRate = 1000; // ms
        BSS::TIM::GpsC dataIntervalTime{0, 1800000};
        uint8_t continueFlag = 2;
        uint8_t numberOfFiles = 2;
        BSS::TIM::GpsC fileSplitTime{0, 1800000};
        bool dynamicMode = false;
        bool obsSmoothing = true;
        uint8_t storageMedium = 1; // a BSS::HAL::MemDeviceType
    };

    RawDataRingBufferConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override;
    static const REC::ItemFormatT RECORD_FORMAT;
    void fields(CCF::RecordArchiveC& archive);

    const RingBuffConfigDataT& getBuffer(unsigned index) const { return m_buffers[index]; }
    // Copies the whole element, number included, so the caller must fill in the number as well.
    // The index is used as given and has to be 0 to 9.
    void setBuffer(unsigned index, const RingBuffConfigDataT& buffer) { m_buffers[index] = buffer; }

protected:
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC* set) override;

private:
    RingBuffConfigDataT m_buffers[BUFFERS];
};

extern template class CorvoConfigC<USR::CorvoUserConfigSetC, RawDataRingBufferConfigC>;

} // namespace QCF
