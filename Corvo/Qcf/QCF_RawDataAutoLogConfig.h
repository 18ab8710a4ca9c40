/*
 * Declares the item that holds the automatic point-logging settings. The values sit together in
 * one DataT, which callers fetch and replace as a whole; fields() passes them through a record
 * archive and activateInSystem() applies them.
 */
#pragma once
// Receiver item 2122: automatic point logging in the survey's logging slot.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Qcf/QCF_CorvoConfig.h"

#include <cstdint>

namespace QCF {
namespace USR {
class CorvoUserConfigSetC;
}

class RawDataAutoLogConfigC : public CorvoConfigC<USR::CorvoUserConfigSetC, RawDataAutoLogConfigC> {
public:
    static constexpr unsigned short ID = 2122;
    static constexpr unsigned short RECORD_SIZE = 36;
    static constexpr unsigned short MIN_ROOM = 72;

    // The initialisers here are the item's defaults as well, because setDefault() assigns a fresh
    // DataT. Changing one changes both.
    struct DataT {
        bool autoLoggingOn = false;
        uint8_t criteria = 0;
        BSS::TIM::GpsC criteriaTime{0, 200};
        float criteriaDistance = 2.0f;
        float criteriaHeightDiff = 2.0f;
        float stopAndGoPosition = 0.05f;
        BSS::TIM::GpsC stopAndGoTime{0, 1000};
        uint8_t pointStorageType = 0;
        uint8_t startCriteria = 1;
        bool cqMonitorOn = false;
        float cqLimit = 0.5f;
        uint8_t beepCriteria = 2;
    };

    RawDataAutoLogConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override { m_data = DataT(); }
    static const REC::ItemFormatT RECORD_FORMAT;
    void fields(CCF::RecordArchiveC& archive);

    const DataT& getData() const { return m_data; }
    // Replaces the twelve values together and checks none; to change one, copy getData(), edit the
    // copy and pass it back.
    void setData(const DataT& data) { m_data = data; }

protected:
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC* set) override;

private:
    DataT m_data;
};

extern template class CorvoConfigC<USR::CorvoUserConfigSetC, RawDataAutoLogConfigC>;

} // namespace QCF
