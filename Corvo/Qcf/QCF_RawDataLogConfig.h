#pragma once
// Receiver item 2114: the survey's raw-data log (logging slot 10).
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Qcf/QCF_CorvoConfig.h"

#include <cstdint>

namespace QDV {
class DeviceDataControllerC;
}

namespace QCF {
namespace USR {
class CorvoUserConfigSetC;
}

class RawDataLogConfigC : public CorvoConfigC<USR::CorvoUserConfigSetC, RawDataLogConfigC> {
public:
    static constexpr unsigned short ID = 2114;
    static constexpr unsigned TEXT_SIZE = 255;
    static constexpr unsigned short RECORD_SIZE = 306;
    static constexpr unsigned short MIN_ROOM = 352;

    // The external sensors' store (null until the configurator connects it): each activation tells it the static
    // logging rate and the storage medium.
    static void connect(QDV::DeviceDataControllerC* store) { m_poDeviceDataController = store; }
    static inline QDV::DeviceDataControllerC* m_poDeviceDataController = nullptr;

    struct DataT {
        uint8_t mdbType = 0;
        uint8_t logMode = 0;
        BSS::TIM::GpsC logAfterTime;
        BSS::TIM::GpsC logForMinimum;
        uint32_t staticRate = 1000;    // ms
        uint32_t kinematicRate = 1000; // ms
        uint8_t timeOrSize = 0;
        uint16_t maxFileSize = 0;
        BSS::TIM::GpsC maxLogTime;
        uint8_t storageMedium = 1; // a BSS::HAL::MemDeviceType
        // Carried unchanged; the firmware does not read it.
        unsigned char text[TEXT_SIZE] = {};
        bool rinexFormat = false;
        bool obsSmoothing = true;
        bool splitFiles = false;
        BSS::TIM::GpsC fileSplitTime{0, 3600000};
        bool deleteFiles = false;
        BSS::TIM::GpsC deleteFilesAfter;
        bool splitTracks = false;
    };

    RawDataLogConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override { m_data = DataT(); }
    static const REC::ItemFormatT RECORD_FORMAT;
    void fields(CCF::RecordArchiveC& archive);

    const DataT& getData() const { return m_data; }
    void setData(const DataT& data) { m_data = data; }

protected:
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC* set) override;

private:
    DataT m_data;
};

extern template class CorvoConfigC<USR::CorvoUserConfigSetC, RawDataLogConfigC>;

} // namespace QCF
