/*
 * Declares the satellite settings item, a set of plain values with defaults that the setters
 * change without range checks. A setter only stores its value; the mask and the health choices
 * reach the positioning engine when the item is activated.
 */
#pragma once
// Receiver item 2119: tracking mode, elevation mask, per-satellite health
// overrides and satellite-based augmentation.
#include "Qcf/QCF_CorvoConfig.h"

#include <cstdint>

namespace QCF {
namespace USR {
class CorvoUserConfigSetC;
}

class SatSettingsConfigC : public CorvoConfigC<USR::CorvoUserConfigSetC, SatSettingsConfigC> {
public:
    static constexpr unsigned short ID = 2119;
    static constexpr unsigned SATELLITES = 32;
    static constexpr unsigned short RECORD_SIZE = 41;
    static constexpr unsigned short MIN_ROOM = 72;
    static constexpr uint8_t TRACKING_NORMAL = 0;
    static constexpr uint8_t TRACKING_MAXIMUM = 2;

    SatSettingsConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override;
    static const REC::ItemFormatT RECORD_FORMAT;
    void fields(CCF::RecordArchiveC& archive);

    uint8_t getTrackingMode() const { return m_ucTrackingMode; }
    void setTrackingMode(uint8_t mode) { m_ucTrackingMode = mode; }
    uint8_t getElevationMask() const { return m_ucElevationMask; }
    void setElevationMask(uint8_t degrees) { m_ucElevationMask = degrees; }
    bool isHealthOverrideOn() const { return m_bHealthOverride; }
    void setHealthOverrideOn(bool on) { m_bHealthOverride = on; }
    // Satellite 1 to 32: 0 automatic, 1 and 2 forced.
    uint8_t getSatelliteHealth(unsigned prn) const { return m_aucHealth[prn - 1]; }
    // The caller must keep prn within 1 to 32, because it is used unchecked as index prn - 1:
    // satellite 1 is element 0 and satellite 32 element 31. The choice is stored as given, and
    // activation treats values other than 1 and 2 as automatic.
    void setSatelliteHealth(unsigned prn, uint8_t choice) { m_aucHealth[prn - 1] = choice; }
    bool isSbasOn() const { return m_bSbasOn; }
    void setSbasOn(bool on) { m_bSbasOn = on; }
    uint8_t getSbasSelection() const { return m_ucSbasSelection; }
    void setSbasSelection(uint8_t selection) { m_ucSbasSelection = selection; }
    uint8_t getSbasValue() const { return m_ucSbasValue; }
    void setSbasValue(uint8_t value) { m_ucSbasValue = value; }
    bool getFlag() const { return m_bFlag; }
    void setFlag(bool flag) { m_bFlag = flag; }

protected:
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC* set) override;

private:
    // These initialisers are the single source of the defaults, as setDefault copies them from a
    // new object. A member added here also needs a line in setDefault, and one in fields if it is
    // to be stored.
    uint8_t m_ucTrackingMode = TRACKING_NORMAL;
    // In whole degrees; activation converts it to radians.
    uint8_t m_ucElevationMask = 10;
    bool m_bHealthOverride = false;
    uint8_t m_aucHealth[SATELLITES] = {};
    bool m_bSbasOn = false;
    uint8_t m_ucSbasSelection = 0;
    uint8_t m_ucSbasValue = 0;
    bool m_bFlag = false;
};

extern template class CorvoConfigC<USR::CorvoUserConfigSetC, SatSettingsConfigC>;

} // namespace QCF
