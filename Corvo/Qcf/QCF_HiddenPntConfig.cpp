/*
 * Manages the port on which a hidden-point device is attached. The consistency check looks for
 * other users of the port, and activation rebuilds the attachment from nothing before it replaces
 * the matching data interfaces. Inactive entries claim no port and attach nothing.
 */
#include "Qcf/QCF_HiddenPntConfig.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Qdv/QDV_SensorInterface.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_ItemRecord.h"
#include "Qcf/QCF_NotifyConfigItem.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"

#include <memory>

namespace QCF {

template class CorvoConfigC<USR::CorvoUserConfigSetC, HiddenPntConfigC>;

namespace {
constexpr unsigned char HIDDEN_PNT_CONFIG_RECORD_VERSION = 1;
static_assert(HiddenPntConfigC::RECORD_SIZE <= HiddenPntConfigC::MIN_ROOM);
} // namespace

HiddenPntConfigC::HiddenPntConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oHiddenPntConfig);
}

void HiddenPntConfigC::fields(CCF::RecordArchiveC& archive)
{
    CCF::fixedList<1>(archive, m_vecItems);
}

const REC::ItemFormatT HiddenPntConfigC::RECORD_FORMAT{{HIDDEN_PNT_CONFIG_RECORD_VERSION}, MIN_ROOM, MIN_ROOM};

unsigned long HiddenPntConfigC::IsPortUsed(unsigned char port)
{
    for (const HiddenPntConfigItemC& entry : m_vecItems) {
        if (entry.isActive() && entry.getPort() == port) {
            return PORT_USER;
        }
    }
    return 0;
}

long HiddenPntConfigC::checkDataConsistency(USR::CorvoUserConfigSetC* set)
{
    // Inactive entries count here too, so two entries are refused even if only one is active.
    if (m_vecItems.size() > 1) {
        return CPI::RC_NOTOK;
    }
    unsigned long used = 0;
    for (const HiddenPntConfigItemC& entry : m_vecItems) {
        if (entry.isActive()) {
            used |= set->IsPortUsed(entry.getPort());
        }
    }
    // This item's own bit is masked out, because an active entry would otherwise conflict with
    // itself. A result of PORT_USER alone passes; any further bit means another user and refuses
    // the set.
    return (used & ~PORT_USER) != 0 ? CPI::RC_NOTOK : CPI::RC_OK;
}

long HiddenPntConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    CorvoConfiguratorC* configurator = getCorvoConfigurator();
    if (configurator == nullptr) {
        SYS_panicRel("pConfig", SYS_PANIC_TYPE, 0, 0, "QCF_HiddenPntConfig", __LINE__);
        return CPI::RC_NOTOK;
    }
    ITF::CorvoInterfControllerC* interfaces = configurator->getCorvoInterfController();
    // Removing the old interfaces first keeps a repeated activation from adding a second one, and
    // lets a list without active entries detach the device.
    interfaces->removeInterfaces(QDV::HiddenPointInterfaceC::TYPE);
    for (const HiddenPntConfigItemC& entry : m_vecItems) {
        if (!entry.isActive()) {
            continue;
        }
        auto device = std::make_unique<QDV::HiddenPointInterfaceC>();
        const long rc = interfaces->attachInterface(entry.getPort(), device.get());
        if (rc != CPI::RC_OK) {
            // The unique_ptr still owns the device here and frees it. The old interfaces are
            // already removed by now, and the data interfaces are not replaced.
            return rc;
        }
        device.release();
    }
    std::vector<unsigned short> ports;
    for (const HiddenPntConfigItemC& entry : m_vecItems) {
        if (entry.isActive()) {
            ports.push_back(entry.getPort());
        }
    }
    // Also reached with an empty port list when no entry is active.
    return replaceDataInterfaces(set, QDV::QDV_DATA::KIND_HIDDEN_POINT, ports);
}

} // namespace QCF
