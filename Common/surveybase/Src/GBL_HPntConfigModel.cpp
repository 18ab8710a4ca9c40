/*
 * Keeps the hidden-point settings in memory and moves them to and from a configuration set.
 * Loading and storing split the fields between two places: the device item carries the use flag
 * and the port, the archive stream carries the rest. Both directions must keep the same field
 * order and the same split. A separate watch object listens to the configurator's archive subject
 * and calls back when the hidden-point archive is stored.
 */
#include "GBL_HPntConfigModel.h"

#include "GBL_Assert.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_HiddenPntConfig.h"
#include "appframe/ABL_ConfigSetRecord.h"

namespace GBL {

namespace {

// The device kinds of the hidden-point devices, by the device type their
// proxies report.
struct DeviceKindRowT {
    unsigned short deviceType;
    long kind;
};
// Type 1012 gives kind 6, for example. The 1 in the last row holds for a device that is not
// bridged; DeviceKindOf answers BRIDGED_KIND otherwise.
constexpr DeviceKindRowT DEVICE_KINDS[] = {{1010, 5}, {1011, 4}, {1012, 6}, {1013, 3}, {1014, 1}};
constexpr unsigned short BRIDGEABLE_TYPE = 1014;
constexpr long BRIDGED_KIND = 2;

} // namespace

HiddenPtConfigModelC::HiddenPtConfigModelC() = default;

long HiddenPtConfigModelC::SetDefaults()
{
    m_bComputeHeights = false;
    m_bUseDevice = false;
    m_lPort = DEFAULT_PORT;
    m_dPosStdDeviation = DEFAULT_STD_DEVIATION;
    m_dHgtStdDeviation = DEFAULT_STD_DEVIATION;
    m_dDistanceOffset = 0.0;
    m_dAngleOffset = 0.0;
    m_dInstrumentHeight = 0.0;
    m_dTargetHeight = 0.0;
    m_eMethod = HPM_BearingDistance;
    m_lHeightOffsetKind = 0;
    m_lAngleOffsetKind = 0;
    m_lDeviceKind = 0;
    m_lLineSide = 0;
    m_lChainageOrigin = 0;
    return 0;
}

bool HiddenPtConfigModelC::LoadConfigData()
{
    const CCF::ConfigSetProxyPtrT proxy = GetConfigSetProxy();
    CPI::ConfigSetArchiveC archive = ABL::ConfigSetRecord(ARCHIVE_APPLICATION, ARCHIVE_ID, proxy);

    QCF::HiddenPntConfigC oHiddenPntConfig;
    (void)Expect(oHiddenPntConfig.get(proxy) == CPI::RC_OK, __FILE__, __LINE__, "0 == oHiddenPntConfig.get(poProxy)");
    const bool archiveLoaded = ABL::LoadArchive(archive, "Hidden point settings");
    // The defaults have to be set before the device item is read, since they also reset the use
    // flag and the port and would wipe out the item's values.
    if (!archiveLoaded) {
        (void)SetDefaults();
    }
    // The device item is the firmware's word on the device: a set without
    // the archive still uses the device it names.
    if (!oHiddenPntConfig.m_vecItems.empty()) {
        m_bUseDevice = oHiddenPntConfig.m_vecItems.front().isActive();
        m_lPort = oHiddenPntConfig.m_vecItems.front().getPort();
    }
    if (!archiveLoaded) {
        return true;
    }
    // The method is streamed as a long, matching the cast in StoreConfigData, and turned back into
    // the enum afterwards.
    long method = m_eMethod;
    // This order is the stored format and must match the output in StoreConfigData item by item.
    // Use flag and port are not part of it.
    archive >> m_bComputeHeights >> m_dPosStdDeviation >> m_dHgtStdDeviation >> m_dDistanceOffset >> m_dAngleOffset >>
        m_dInstrumentHeight >> m_dTargetHeight >> method >> m_lHeightOffsetKind >> m_lAngleOffsetKind >>
        m_lDeviceKind >> m_lLineSide >> m_lChainageOrigin;
    m_eMethod = static_cast<HiddenPtMethodT>(method);
    return true;
}

bool HiddenPtConfigModelC::StoreConfigData()
{
    // Set before anything is written, so the model counts as loaded even when storing fails.
    m_bLoaded = true;
    const CCF::ConfigSetProxyPtrT proxy = GetConfigSetProxy();
    CPI::ConfigSetArchiveC archive = ABL::ConfigSetRecord(ARCHIVE_APPLICATION, ARCHIVE_ID, proxy);

    QCF::HiddenPntConfigC oHiddenPntConfig;
    (void)Expect(oHiddenPntConfig.get(proxy) == CPI::RC_OK, __FILE__, __LINE__, "0 == oHiddenPntConfig.get(poProxy)");
    // A set without a device item gets one here, so that front() below is valid.
    if (oHiddenPntConfig.m_vecItems.empty()) {
        oHiddenPntConfig.m_vecItems.emplace_back();
    }
    QCF::HiddenPntConfigItemC& entry = oHiddenPntConfig.m_vecItems.front();
    entry.setActive(m_bUseDevice);
    // With the device off, the item keeps the port kind it had.
    if (m_bUseDevice) {
        entry.setPortKind(CCF::InterfConfigItemC::PORT_KIND_SERIAL);
    }
    // The item takes a single byte, so just the low eight bits go out: port 2 stays 2, while 258
    // would also become 2.
    entry.setPort(static_cast<unsigned char>(m_lPort & 0xFF));
    // An item the set does not accept is left unactivated, and the archive is still written. The
    // return value speaks for the archive alone.
    if (oHiddenPntConfig.checkConsistency(proxy) == CPI::RC_OK) {
        (void)Expect(oHiddenPntConfig.activate(proxy, true) == CPI::RC_OK, __FILE__, __LINE__,
                     "RC_OK == oHiddenPntConfig.activate(poProxy)");
    }

    if (!archive.SetVersionNumber(ARCHIVE_VERSION)) {
        return false;
    }
    archive << m_bComputeHeights << m_dPosStdDeviation << m_dHgtStdDeviation << m_dDistanceOffset << m_dAngleOffset
            << m_dInstrumentHeight << m_dTargetHeight << static_cast<long>(m_eMethod) << m_lHeightOffsetKind
            << m_lAngleOffsetKind << m_lDeviceKind << m_lLineSide << m_lChainageOrigin;
    return archive.Store();
}

long HiddenPtConfigModelC::DeviceKindOf(const CCF::ITF::DeviceProxyPtrT& device)
{
    if (!device) {
        return 0;
    }
    const unsigned short type = device->getDeviceType();
    for (const DeviceKindRowT& row : DEVICE_KINDS) {
        if (row.deviceType != type) {
            continue;
        }
        if (type == BRIDGEABLE_TYPE) {
            // A proxy that is not an RS232 one gives null here and, like a failed bridge query,
            // falls through to the plain kind of the row.
            auto* rs232 = dynamic_cast<CCF::ITF::RS232ProxyC*>(device.get());
            unsigned char bridge = 0;
            if (rs232 != nullptr && rs232->getDeviceBridge(bridge) == CPI::RC_OK && bridge == 1) {
                return BRIDGED_KIND;
            }
        }
        return row.kind;
    }
    return 0;
}

HiddenPtConfigWatchC::HiddenPtConfigWatchC(std::function<void()> changed)
    : m_changed(std::move(changed)), m_observer(&HiddenPtConfigWatchC::OnArchiveStored, this)
{
    // Without a configurator the observer stays unattached and the callback is never called.
    if (CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator()) {
        m_observer.AttachHandle(configurator->getConfigSetArchiveSubject());
    }
}

HiddenPtConfigWatchC::~HiddenPtConfigWatchC()
{
    m_observer.Detach();
}

void HiddenPtConfigWatchC::OnArchiveStored(unsigned short archive, unsigned long)
{
    // Compares the archive number alone; the second argument is ignored.
    if (archive == HiddenPtConfigModelC::ARCHIVE_ID) {
        m_changed();
    }
}

} // namespace GBL
