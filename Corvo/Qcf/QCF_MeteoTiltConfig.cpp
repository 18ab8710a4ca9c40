/*
 * Implements the behaviour that the meteo and tilt items share, with each item supplying its own
 * port bit and interface class. A port query collects bits from the entries, and the consistency
 * check asks the whole set for such bits to find conflicts. Activation then swaps the attached
 * interfaces of one type for new ones and finally hands the list of ports on as data interfaces.
 */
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

// The header declares both instantiations extern, so other units link against the code generated
// here from QCF_CorvoConfigImpl.h.
template class CorvoConfigC<USR::CorvoUserConfigSetC, MeteoConfigC>;
template class CorvoConfigC<USR::CorvoUserConfigSetC, TiltConfigC>;

namespace {

constexpr unsigned char METEO_TILT_CONFIG_RECORD_VERSION = 1;

} // namespace

void MeteoTiltCfgItemC::fields(CCF::RecordArchiveC& archive)
{
    InterfConfigItemC::fields(archive);
    archive.field(m_ulRate);
    archive.field(m_bFlag);
    CCF::boundedList<1>(archive, m_vecNotifications);
}

void MeteoTiltConfigC::fields(CCF::RecordArchiveC& archive)
{
    CCF::boundedList<1>(archive, m_vecItems);
}

// The two versions not given become 0, and readItem refuses a version byte of 0, so only version 1
// is read.
const REC::ItemFormatT MeteoTiltConfigC::RECORD_FORMAT{{METEO_TILT_CONFIG_RECORD_VERSION}, MIN_ROOM, MIN_ROOM};

unsigned long MeteoTiltConfigC::portUsers(unsigned char port, unsigned long sensorBit,
                                          unsigned long notificationBit) const
{
    unsigned long used = 0;
    for (const MeteoTiltCfgItemC& entry : m_vecItems) {
        if (entry.isActive() && entry.getPort() == port) {
            used |= sensorBit;
        }
        // Checked even for an inactive entry: its active notification still occupies the port. A
        // meteo sensor and a notification on the same port give 0x2 | 0x40000000 = 0x40000002.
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
    // The sensor's own bit is masked out, as it is expected on its port. For meteo, 0x2 passes,
    // while 0x6 leaves the tilt bit 0x4 and fails. Notifications get no such exception, so one on
    // a port with a sensor fails.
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
    // The old interfaces go first, so an error further down does not bring them back, and those
    // attached before the error stay.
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
        // Ownership is given up only after a successful attach; otherwise the interface would be
        // deleted here while still attached.
        sensor.release();
    }
    std::vector<unsigned short> ports;
    for (const MeteoTiltCfgItemC& entry : m_vecItems) {
        if (entry.isActive()) {
            ports.push_back(entry.getPort());
        }
    }
    // Reached only when each active entry has its interface. With no active entry the list is
    // empty and is still passed on.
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
