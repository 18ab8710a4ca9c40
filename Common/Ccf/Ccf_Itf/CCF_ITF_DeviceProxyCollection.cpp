/*
 * Hands out proxies for the devices in the device list and writes edited proxies back. Reading
 * goes from a cached header through the factory to a new proxy; writing serialises the proxy's
 * data under a header, passes the record to the list and sends the result code through
 * listChanged. The collection's mutex is taken before a proxy's, and change calls other methods
 * while holding both, so both locks must let the same task enter again.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"

#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Ccf/Ccf_Itf/CCF_ITF_ListHeaders.h"
#include "Cdt/Cdt_Fil/CDT_FIL_DeviceList.h"
#include "Cpi/CPI_ResultCodes.h"

#include <memory>

namespace CCF::ITF {

namespace {

constexpr unsigned short NET_PORT_DEVICE_CLASS = 32000;

} // namespace

DeviceProxyCollectionC::DeviceProxyCollectionC(BSS::TSK::CommandTaskC* commandTask,
                                               CommonInterfControllerC* interfController)
    : ListProxyCollectionT(commandTask), m_interfController(interfController), m_factory(&m_defaultFactory)
{
    // Proxies get their collection from the factory, so it must know this object before it makes
    // the first one.
    m_factory.load()->setup(this);
}

void DeviceProxyCollectionC::connect(CDT::FIL::DeviceListC* list)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (connectList(list) && headers().empty()) {
        // All defaults at once answer RC_OK; one that cannot be made is left out.
        (void)m_factory.load()->addDefaultProxiesToList(nullptr);
    }
}

void DeviceProxyCollectionC::setProxyFactory(DeviceProxyFactoryC* factory)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_factory = factory ? factory : &m_defaultFactory;
    m_factory.load()->setup(this);
}

short DeviceProxyCollectionC::find(const CDT::FIL::DeviceHeaderT& header)
{
    return findHeader(headers(), header.name);
}

// Takes no lock itself: callers hold the collection's mutex while they pass in a cached header. A
// class the factory cannot serve ends as a null pointer.
DeviceProxyPtrT DeviceProxyCollectionC::makeProxy(const CDT::FIL::DeviceHeaderT& header)
{
    DeviceProxyPtrT proxy;
    if (m_factory.load()->generateProxy(header, proxy) != CPI::RC_OK) {
        return {};
    }
    return proxy;
}

DeviceProxyPtrT DeviceProxyCollectionC::findByName(const char16_t* name)
{
    BSS::TSK::GuardC guard(m_mutex);
    CDT::FIL::DeviceHeaderT wanted;
    setHeaderName(wanted.name, name);
    const short index = find(wanted);
    return index < 0 ? DeviceProxyPtrT() : makeProxy(headers()[index]);
}

long DeviceProxyCollectionC::proxyData2Buffer(DeviceProxyC* proxy, const CDT::FIL::DeviceHeaderT& header,
                                              CDT::FIL::DeviceT& record)
{
    BSS::TSK::GuardC guard(proxy->m_mutex);
    DeviceDataC* data = proxy->getDeviceDataPtr();
    // Data already in the proxy is written as it stands, unsaved edits included. Without any, a
    // stored device is loaded from the list first, so that saving an untouched proxy does not
    // replace its settings with defaults; a new device starts from the defaults.
    if (data == nullptr) {
        data = proxy->getDeviceData(!proxy->isNewDevice());
    }
    if (data == nullptr) {
        return CPI::RC_NA;
    }
    record.header = header;
    unsigned short length = CDT::FIL::DEVICE_DATA_CAPACITY;
    const long rc = data->serialize2Buffer(length, record.data.data);
    record.data.length = rc == CPI::RC_OK ? length : 0;
    return rc;
}

long DeviceProxyCollectionC::insert(const DeviceProxyPtrT& proxy)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_list == nullptr) {
        return CPI::RC_FATAL;
    }
    if (!proxy->isNewDevice()) {
        return CPI::RC_NOTOK;
    }
    CDT::FIL::DeviceHeaderT openHeader;
    {
        BSS::TSK::GuardC proxyGuard(proxy->m_mutex);
        openHeader = proxy->m_openHeader;
    }
    auto record = std::make_unique<CDT::FIL::DeviceT>();
    long rc = proxyData2Buffer(proxy.get(), openHeader, *record);
    if (rc != CPI::RC_OK) {
        return rc;
    }
    rc = m_list.load()->insertDevice(*record, true);
    if (rc == CPI::RC_OK) {
        BSS::TSK::GuardC proxyGuard(proxy->m_mutex);
        // Later calls to change, remove and setActive look the device up by this header, so it is
        // set only once the list has accepted the record.
        proxy->m_storedHeader = record->header;
    }
    return listChanged(rc);
}

long DeviceProxyCollectionC::change(const DeviceProxyPtrT& proxy)
{
    return change(proxy.get());
}

long DeviceProxyCollectionC::change(DeviceProxyC* proxy)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_list == nullptr) {
        return CPI::RC_FATAL;
    }
    if (proxy->isNewDevice()) {
        return CPI::RC_NOTOK;
    }
    BSS::TSK::GuardC proxyGuard(proxy->m_mutex);
    unsigned char index = 0;
    const bool renamed =
        CDT::FIL::compareNames(proxy->m_openHeader.name, proxy->m_storedHeader.name, CDT::FIL::RECORD_NAME_LENGTH) !=
        0;
    // An active device may get new settings but not a new name: with stored name GSM and open name
    // GSM 2 this returns RC_ACTIVE_DEVICE, while equal names go on.
    if (renamed && m_list.load()->isActiveDevice(proxy->m_storedHeader, index)) {
        return CDT::FIL::DeviceListC::RC_ACTIVE_DEVICE;
    }
    // The list still holds the device under its old name, so the stored header is the key even for
    // a rename.
    DeviceProxyPtrT stored = findByName(proxy->m_storedHeader.name);
    if (!stored) {
        return CPI::RC_NA;
    }
    const unsigned char generator = stored->getGenerator();
    // The caller's proxy may be older than the list's latest state, so the generator byte is taken
    // afresh for both the old and the new record.
    proxy->m_openHeader.generator = generator;
    proxy->m_storedHeader.generator = generator;
    auto newRecord = std::make_unique<CDT::FIL::DeviceT>();
    long rc = proxyData2Buffer(proxy, proxy->m_openHeader, *newRecord);
    if (rc != CPI::RC_OK) {
        return rc;
    }
    auto oldRecord = std::make_unique<CDT::FIL::DeviceT>();
    oldRecord->header = proxy->m_storedHeader;
    rc = m_list.load()->changeDevice(*oldRecord, *newRecord);
    if (rc == CPI::RC_OK) {
        // On failure the stored header keeps the old name, so a second attempt still finds the
        // device.
        proxy->m_storedHeader = proxy->m_openHeader;
    }
    return listChanged(rc);
}

long DeviceProxyCollectionC::remove(const DeviceProxyPtrT& proxy)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_list == nullptr) {
        return CPI::RC_FATAL;
    }
    BSS::TSK::GuardC proxyGuard(proxy->m_mutex);
    return listChanged(m_list.load()->removeDevice(proxy->m_storedHeader));
}

DeviceProxyPtrT DeviceProxyCollectionC::clone(const DeviceProxyPtrT& proxy)
{
    BSS::TSK::GuardC guard(m_mutex);
    CDT::FIL::DeviceHeaderT header;
    {
        BSS::TSK::GuardC proxyGuard(proxy->m_mutex);
        header = proxy->m_storedHeader;
    }
    // Port and class survive, name and generator are cleared: a phone of class 12 on port 2
    // becomes a nameless class 12 device on port 2.
    header = CDT::FIL::DeviceHeaderT{{}, header.port, header.proxyClass, 0};
    DeviceProxyPtrT copy = makeProxy(header);
    if (!copy) {
        return {};
    }
    auto record = std::make_unique<CDT::FIL::DeviceT>();
    // The settings travel as a serialised record, so the copy has its own data object and also
    // gets the source's unsaved edits.
    if (proxyData2Buffer(proxy.get(), header, *record) != CPI::RC_OK ||
        m_factory.load()->loadProxyData(record->data, copy.get()) != CPI::RC_OK) {
        return {};
    }
    return copy;
}

DeviceProxyPtrT DeviceProxyCollectionC::getNetPortDevice(unsigned char netPort)
{
    BSS::TSK::GuardC guard(m_mutex);
    DeviceProxyPtrT proxy;
    // The built-in factory answers RC_NA to this, so a proxy comes back only with another factory
    // set through setProxyFactory.
    if (m_factory.load()->generateSpecialProxy(NET_PORT_DEVICE_CLASS, netPort, proxy) != CPI::RC_OK) {
        return {};
    }
    return proxy;
}

void DeviceProxyCollectionC::addFactoryDevices()
{
    BSS::TSK::GuardC guard(m_mutex);
    // All defaults at once answer RC_OK; one that cannot be made is left out.
    (void)m_factory.load()->addDefaultProxiesToList(nullptr);
}

long DeviceProxyCollectionC::getFactorySettings(DeviceProxyC* proxy)
{
    BSS::TSK::GuardC guard(m_mutex);
    // The first refresh makes sure the device is in the list; the last one brings the rewritten
    // record into this proxy. A stored name that is not among the defaults ends with RC_NA in
    // between.
    if (proxy->refresh() != CPI::RC_OK) {
        return CPI::RC_NA;
    }
    CDT::FIL::DeviceHeaderT stored;
    {
        BSS::TSK::GuardC proxyGuard(proxy->m_mutex);
        stored = proxy->m_storedHeader;
    }
    const long rc = m_factory.load()->addDefaultProxiesToList(stored.name);
    return rc != CPI::RC_OK ? rc : proxy->refresh();
}

long DeviceProxyCollectionC::setActiveState(const DeviceProxyPtrT& proxy, bool active)
{
    BSS::TSK::GuardC guard(m_mutex);
    CDT::FIL::DeviceHeaderT stored;
    {
        BSS::TSK::GuardC proxyGuard(proxy->m_mutex);
        stored = proxy->m_storedHeader;
    }
    if (find(stored) < 0) {
        return CPI::RC_NA;
    }
    if (m_list == nullptr) {
        return CPI::RC_FATAL;
    }
    unsigned char index = 0;
    const bool isActive = m_list.load()->isActiveDevice(stored, index);
    // The list is touched only when the state differs, so asking twice for the same state also
    // answers RC_OK.
    if (active && !isActive) {
        m_list.load()->setDeviceActive(stored);
    } else if (!active && isActive) {
        m_list.load()->setDeviceInactive(stored);
    }
    return CPI::RC_OK;
}

long DeviceProxyCollectionC::setActive(const DeviceProxyPtrT& proxy)
{
    return setActiveState(proxy, true);
}

long DeviceProxyCollectionC::setInactive(const DeviceProxyPtrT& proxy)
{
    return setActiveState(proxy, false);
}

DeviceProxyPtrT DeviceProxyIteratorC::first()
{
    // The lock covers one step, not the whole walk; position and header stay in the iterator to
    // carry the walk from one call to the next.
    BSS::TSK::GuardC guard(m_collection->m_mutex);
    return walkFirst(m_collection->headers(), m_position, m_header) ? m_collection->makeProxy(m_header)
                                                                    : DeviceProxyPtrT();
}

DeviceProxyPtrT DeviceProxyIteratorC::next()
{
    BSS::TSK::GuardC guard(m_collection->m_mutex);
    return walkNext(m_collection->headers(), m_position, m_header) ? m_collection->makeProxy(m_header)
                                                                   : DeviceProxyPtrT();
}

} // namespace CCF::ITF
