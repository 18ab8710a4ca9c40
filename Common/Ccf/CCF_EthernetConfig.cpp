/*
 * Converts the Ethernet values to and from their record and puts them in force. Reading accepts
 * two record forms and fills the same item from either. Activation depends on the device: without
 * Ethernet it only clears the network flag, otherwise it passes the values to the port controller
 * and then sets the flag.
 */
#include "Ccf/CCF_EthernetConfig.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Ccf/CCF_CommonConfigImpl.h"
#include "Ccf/CCF_SYS_CommonSystemConfigSet.h"
#include "Ccf/CCF_SensorTypeProperties.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/CCF_RecordArchive.h"

namespace CCF {

// Two format bytes and three four-byte values make 14.
static_assert(EthernetConfigC::SERIAL_SIZE == 2 + 3 * 4, "Ethernet record");

template class CommonConfigC<SYS::CommonSystemConfigSetC, EthernetConfigC>;

namespace {
constexpr unsigned char NETWORK_FLAG_ETHERNET = 2;
// Older common record: format, subnet mask (octets in order), local ports,
// own address and gateway as dotted texts in 16-byte fields.
constexpr unsigned short COMMON_MASK = 2;
// The 16-byte text fields follow each other: own address in bytes 12 to 27, gateway in 28 to 43,
// hence the 44 bytes demanded of this form.
constexpr unsigned short COMMON_OWN_ADDRESS = 12;
constexpr unsigned short COMMON_GATEWAY = 28;
} // namespace

EthernetConfigC::EthernetConfigC() : CommonConfigC(&SYS::CommonSystemConfigSetC::m_oEthernetConfig) {}

void EthernetConfigC::fields(RecordArchiveC& archive)
{
    m_oItem.fields(archive);
}

long EthernetConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    return writeRecord(*this, 1, 0, WRITE_ROOM, length, buffer);
}

long EthernetConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    // Both format bytes must be present before they are compared; each form then checks its own
    // full length.
    if (length < 2) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] == 1 && buffer[1] == 0) {
        if (length < SERIAL_SIZE) {
            return CPI::RC_IVPARAM;
        }
        return readFields(*this, length, buffer);
    }
    if (buffer[0] == 0 && buffer[1] == 7) {
        if (length < COMMON_RECORD_READ) {
            return CPI::RC_IVPARAM;
        }
        // Starting from the defaults keeps values of the former configuration from surviving
        // beside those taken from the older record.
        m_oItem.setDefault();
        const unsigned char* cursor = buffer + COMMON_MASK;
        m_oItem.setSubnetMask(BSS::BIO::inUint32_t(cursor));
        m_oItem.setAddress(NetConfigItemC::fromDottedField(buffer + COMMON_OWN_ADDRESS));
        m_oItem.setGateway(NetConfigItemC::fromDottedField(buffer + COMMON_GATEWAY));
        return CPI::RC_OK;
    }
    // An unknown format is an error here and leaves the item as it was.
    return CPI::RC_NOTOK;
}

long EthernetConfigC::checkDataConsistency(SYS::CommonSystemConfigSetC*)
{
    // Only the own address decides; mask and gateway do not affect the result.
    return NetConfigItemC::isValidHostAddress(m_oItem.getAddress()) ? CPI::RC_OK : CPI::RC_NOTOK;
}

long EthernetConfigC::activateInSystem(SYS::CommonSystemConfigSetC* set)
{
    ITF::CommonInterfControllerC* interfaces = getInterfaceController("pConfigurator", "pInterfaceController");
    if (interfaces == nullptr) {
        return CPI::RC_NOTOK;
    }
    SensorTypePropertiesC* properties = getCommonConfigurator()->getCommonSensorTypeProperties();
    // Missing Ethernet hardware is no failure: the flag is cleared and RC_OK returned, so the same
    // set can be activated on devices with and without the interface. Missing properties are
    // treated alike.
    if (properties == nullptr || !properties->isEthernetAvail()) {
        interfaces->setNetworkFlags(NETWORK_FLAG_ETHERNET, false);
        return CPI::RC_OK;
    }
    BSS::BasicSysServiceControllerC* services = set->getBasicSysServiceController();
    // Checked only on this path, since a device without Ethernet does not need the service
    // controller.
    if (services == nullptr) {
        SYS_PANIC("poBasicSysServiceController", 0, 0);
        return CPI::RC_NOTOK;
    }
    BSS::NET::PortConfig config;
    config.ownAddress = m_oItem.getAddress();
    config.gateway = m_oItem.getGateway();
    config.subnetMask = m_oItem.getSubnetMask();
    // The interface reports itself up or down at the port controller; the
    // item's values stand either way.
    (void)services->getBssNetEthernetController()->setEthPortConfig(config);
    // Follows the configuration call, so the flag is not raised before the port has been given its
    // values.
    interfaces->setNetworkFlags(NETWORK_FLAG_ETHERNET, true);
    return CPI::RC_OK;
}

} // namespace CCF
