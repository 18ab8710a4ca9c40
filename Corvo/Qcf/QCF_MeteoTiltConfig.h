#pragma once
// Receiver items 2123 and 2124: a meteo or a tilt sensor on a serial port,
// its data rate and a port told of new readings. Both keep one record
// format; activation puts one sensor interface per active entry on its port.
#include "Qcf/QCF_CorvoConfig.h"
#include "Qcf/QCF_NotifyConfigItem.h"

#include <cstdint>
#include <vector>

namespace QCF {
namespace USR {
class CorvoUserConfigSetC;
}

class MeteoTiltCfgItemC : public CCF::InterfConfigItemC {
public:
    // Leaves the notifications alone.
    void setDefault() override
    {
        InterfConfigItemC::setDefault();
        m_ulRate = 4000;
        m_bFlag = false;
    }
    void fields(CCF::RecordArchiveC& archive);

    uint32_t m_ulRate = 4000; // ms
    bool m_bFlag = false;
    std::vector<NotifyConfigItemC> m_vecNotifications;
};

class MeteoTiltConfigC {
public:
    static constexpr unsigned short MIN_ROOM = 44;

    virtual ~MeteoTiltConfigC() = default;

    static const REC::ItemFormatT RECORD_FORMAT;
    // The first sensor with its first notification; reading appends the
    // stored sensor, a record without one leaves the list.
    void fields(CCF::RecordArchiveC& archive);

    std::vector<MeteoTiltCfgItemC> m_vecItems;

protected:
    // The sensor's own bit where an active entry is on the port, the
    // notification bit where an active notification is.
    unsigned long portUsers(unsigned char port, unsigned long sensorBit, unsigned long notificationBit) const;
    [[nodiscard]] long checkPorts(USR::CorvoUserConfigSetC* set, unsigned long sensorBit) const;
    // Replaces the sensor interfaces of that type by one per active entry.
    template <class InterfaceT>
    [[nodiscard]] long attachInterfaces(USR::CorvoUserConfigSetC* set);
};

template <class Item, unsigned short Id, unsigned long SensorBit, unsigned long NotificationBit>
class MeteoTiltItemT : public CorvoConfigC<USR::CorvoUserConfigSetC, Item>, public MeteoTiltConfigC {
public:
    static constexpr unsigned short ID = Id;
    static constexpr unsigned long PORT_USER = SensorBit;
    static constexpr unsigned long NOTIFICATION_PORT_USER = NotificationBit;

    unsigned short getId() override { return ID; }
    void setDefault() override { m_vecItems.clear(); }
    unsigned long IsPortUsed(unsigned char port) override { return portUsers(port, SensorBit, NotificationBit); }

protected:
    [[nodiscard]] long checkDataConsistency(USR::CorvoUserConfigSetC* set) override { return checkPorts(set, SensorBit); }
};

class MeteoConfigC : public MeteoTiltItemT<MeteoConfigC, 2123, 0x2, 0x40000000> {
public:
    MeteoConfigC();

protected:
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC* set) override;
};

class TiltConfigC : public MeteoTiltItemT<TiltConfigC, 2124, 0x4, 0x20000000> {
public:
    TiltConfigC();

protected:
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC* set) override;
};

extern template class CorvoConfigC<USR::CorvoUserConfigSetC, MeteoConfigC>;
extern template class CorvoConfigC<USR::CorvoUserConfigSetC, TiltConfigC>;

} // namespace QCF
