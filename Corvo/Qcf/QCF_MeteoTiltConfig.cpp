#include "Qcf/QCF_MeteoTiltConfig.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Qdv/QDV_SensorInterface.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_ItemRecord.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"

#include <memory>

namespace QCF {

template class CorvoConfigC<USR::CorvoUserConfigSetC, MeteoConfigC>;
template class CorvoConfigC<USR::CorvoUserConfigSetC, TiltConfigC>;

namespace {

constexpr unsigned char RECORD_VERSION = 1;
constexpr unsigned short ITEM_RECORD = 3 + 3 + 4 + 1 + 1 + NotifyConfigItemC::RECORD_SIZE;
static_assert(ITEM_RECORD <= MeteoTiltConfigC::MIN_ROOM);

} // namespace

long MeteoTiltConfigC::serialize2BufferMT(unsigned short& length, unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    unsigned char* cursor = buffer;
    REC::outHeader(cursor, RECORD_VERSION);
    BSS::BIO::outUint8_t(cursor, m_vecItems.empty() ? 0 : 1);
    if (!m_vecItems.empty()) {
        const MeteoTiltCfgItemC& entry = m_vecItems.front();
        REC::outInterface(cursor, entry);
        BSS::BIO::outUint32_t(cursor, entry.m_ulRate);
        REC::outFlag(cursor, entry.m_bFlag);
        BSS::BIO::outUint8_t(cursor, entry.m_vecNotifications.empty() ? 0 : 1);
        if (!entry.m_vecNotifications.empty()) {
            REC::outNotification(cursor, entry.m_vecNotifications.front());
        }
    }
    length = static_cast<unsigned short>(cursor - buffer);
    return CPI::RC_OK;
}

long MeteoTiltConfigC::deserializeFromBufferMT(unsigned short length, const unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || buffer[1] != RECORD_VERSION) {
        return CPI::RC_NOTOK;
    }
    if (buffer[2] == 0) {
        return CPI::RC_OK;
    }
    const unsigned char* cursor = buffer + 3;
    MeteoTiltCfgItemC entry;
    REC::inInterface(cursor, entry);
    entry.m_ulRate = BSS::BIO::inUint32_t(cursor);
    entry.m_bFlag = REC::inFlag(cursor);
    if (*cursor++ != 0) {
        entry.m_vecNotifications.push_back(REC::inNotification(cursor));
    }
    m_vecItems.push_back(entry);
    return CPI::RC_OK;
}

unsigned long MeteoTiltConfigC::portUsers(unsigned char port, unsigned long sensorBit,
                                          unsigned long notificationBit) const
{
    unsigned long used = 0;
    for (const MeteoTiltCfgItemC& entry : m_vecItems) {
        if (entry.isActive() && entry.getPort() == port) {
            used |= sensorBit;
        }
        if (REC::notifies(entry.m_vecNotifications, port)) {
            used |= notificationBit;
        }
    }
    return used;
}

long MeteoTiltConfigC::checkPorts(USR::CorvoUserConfigSetC* set, unsigned long sensorBit) const
{
    unsigned long sensors = 0;
    unsigned long notifications = 0;
    for (const MeteoTiltCfgItemC& entry : m_vecItems) {
        if (entry.isActive()) {
            sensors |= set->IsPortUsed(entry.getPort());
        }
        notifications |= REC::portsUsedBy(set, entry.m_vecNotifications);
    }
    if ((sensors & ~sensorBit) != 0 || (notifications & NOTIFICATION_EXCLUSIVE_USERS) != 0) {
        return CPI::RC_NOTOK;
    }
    return CPI::RC_OK;
}

template <class InterfaceT>
long MeteoTiltConfigC::attachInterfaces(USR::CorvoUserConfigSetC* set)
{
    CorvoConfiguratorC* configurator = CorvoConfigBaseC::getCorvoConfigurator();
    if (configurator == nullptr) {
        SYS_panicRel("pConfig", SYS_PANIC_TYPE, 0, 0, "QCF_MeteoTiltConfig", __LINE__);
        return CPI::RC_NOTOK;
    }
    ITF::CorvoInterfControllerC* interfaces = configurator->getCorvoInterfController();
    if (interfaces == nullptr) {
        SYS_panicRel("poInterfaceController", SYS_PANIC_TYPE, 0, 0, "QCF_MeteoTiltConfig", __LINE__);
        return CPI::RC_NOTOK;
    }
    interfaces->removeInterfaces(InterfaceT::TYPE);
    for (const MeteoTiltCfgItemC& entry : m_vecItems) {
        if (!entry.isActive()) {
            continue;
        }
        auto sensor = std::make_unique<InterfaceT>(entry.m_ulRate);
        const long rc = interfaces->attachInterface(entry.getPort(), sensor.get());
        if (rc != CPI::RC_OK) {
            return rc; // the interface is still ours and goes with `sensor`
        }
        sensor.release();
    }
    std::vector<unsigned short> ports;
    for (const MeteoTiltCfgItemC& entry : m_vecItems) {
        if (entry.isActive()) {
            ports.push_back(entry.getPort());
        }
    }
    return CorvoConfigBaseC::replaceDataInterfaces(set, InterfaceT::DATA_KIND, ports);
}

MeteoConfigC::MeteoConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oMeteoConfig);
}

long MeteoConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    return attachInterfaces<QDV::MeteoInterfaceC>(set);
}

TiltConfigC::TiltConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oTiltConfig);
}

long TiltConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    return attachInterfaces<QDV::TiltInterfaceC>(set);
}

} // namespace QCF
