/*
 * Base of the device proxies: counts references, owns the settings record and keeps two headers.
 * Edits go to the open header, while the stored one identifies the device in the list and supplies
 * the port number; refresh brings both in line with the list. The controller is not kept here but
 * looked up through the collection's interface controller on each request.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyVisitor.h"
#include "Ccf/Ccf_Itf/CCF_ITF_ListHeaders.h"
#include "Cdt/Cdt_Fil/CDT_FIL_DeviceList.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdint>
#include <memory>

namespace CCF::ITF {

DeviceProxyC::DeviceProxyC(DeviceProxyCollectionC* collection) : m_collection(collection) {}

DeviceProxyC::~DeviceProxyC()
{
    delete m_data;
}

void DeviceProxyC::addRef()
{
    BSS::TSK::GuardC guard(m_mutex);
    addRefOnly();
}

// The count is decided under the lock, but the object is deleted after the inner block, since the
// guard must not unlock a mutex that is already gone. Clearing m_data keeps the destructor from
// deleting the record twice.
void DeviceProxyC::release()
{
    bool last = false;
    {
        BSS::TSK::GuardC guard(m_mutex);
        last = releaseOnly();
        if (last) {
            delete m_data;
            m_data = nullptr;
        }
    }
    if (last) {
        delete this;
    }
}

bool DeviceProxyC::isActive()
{
    CDT::FIL::DeviceListC* list = m_collection ? m_collection->getDeviceList() : nullptr;
    if (list == nullptr) {
        return false;
    }
    BSS::TSK::GuardC guard(m_mutex);
    // The list call needs somewhere to put the index; only its yes or no is used.
    unsigned char index = 0;
    return list->isActiveDevice(m_storedHeader, index);
}

void DeviceProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitDevice(this);
}

long DeviceProxyC::connect()
{
    return CPI::RC_OK;
}

long DeviceProxyC::disconnect()
{
    return CPI::RC_OK;
}

void DeviceProxyC::getName(char16_t name[NAME_LENGTH])
{
    BSS::TSK::GuardC guard(m_mutex);
    for (unsigned i = 0; i < NAME_LENGTH; ++i) {
        name[i] = m_openHeader.name[i];
    }
}

void DeviceProxyC::setName(const char16_t* name)
{
    BSS::TSK::GuardC guard(m_mutex);
    setHeaderName(m_openHeader.name, name);
}

// With stored port 1, setPortNum(2) leaves getPortNum at 1 until the stored header is replaced.
void DeviceProxyC::setPortNum(short port)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_openHeader.port = port;
}

short DeviceProxyC::getPortNum()
{
    BSS::TSK::GuardC guard(m_mutex);
    return m_storedHeader.port;
}

unsigned char DeviceProxyC::getGenerator()
{
    BSS::TSK::GuardC guard(m_mutex);
    return m_storedHeader.generator;
}

bool DeviceProxyC::isNewDevice()
{
    BSS::TSK::GuardC guard(m_mutex);
    return m_storedHeader.name[0] == u'\0';
}

// The other header is copied under its own lock, which is released before this one is taken. Two
// proxies compared with each other from two tasks therefore cannot block each other here.
bool DeviceProxyC::isSameDevice(DeviceProxyC& other)
{
    CDT::FIL::DeviceHeaderT otherHeader;
    {
        BSS::TSK::GuardC guard(other.m_mutex);
        otherHeader = other.m_storedHeader;
    }
    BSS::TSK::GuardC guard(m_mutex);
    return CDT::FIL::compareNames(m_storedHeader.name, otherHeader.name, NAME_LENGTH) == 0;
}

// Hands out the record as it stands, without loading it; the proxy keeps ownership.
DeviceDataC* DeviceProxyC::getDeviceDataPtr()
{
    BSS::TSK::GuardC guard(m_mutex);
    return m_data;
}

long DeviceProxyC::activateChanges()
{
    return m_collection ? m_collection->change(this) : CPI::RC_FATAL;
}

long DeviceProxyC::getFactorySettings()
{
    return m_collection ? m_collection->getFactorySettings(this) : CPI::RC_FATAL;
}

// Both headers change only after the record has been found and its data loaded, so a failure keeps
// the name and port edits. Success drops them in favour of the listed header.
long DeviceProxyC::refresh()
{
    CDT::FIL::DeviceListC* list = m_collection ? m_collection->getDeviceList() : nullptr;
    if (list == nullptr) {
        return CPI::RC_NOTOK;
    }
    BSS::TSK::GuardC guard(m_mutex);
    auto record = std::make_unique<CDT::FIL::DeviceT>();
    if (list->getDevice(m_storedHeader, *record) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    if (m_collection->getProxyFactory()->loadProxyData(record->data, this) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    m_openHeader = record->header;
    m_storedHeader = record->header;
    return CPI::RC_OK;
}

void DeviceProxyC::attached(unsigned char)
{
    // Keeps the proxy alive during the notification. It is declared before the guard so that the
    // lock is released before this reference is dropped.
    BSS::UTI::SmartPtrC<DeviceProxyC> self(this);
    BSS::TSK::GuardC guard(m_mutex);
    // Must come before the notification, whose overrides read the record without asking for a
    // load.
    getDeviceData(true);
    notifyControllerCreated();
}

// Unlike refresh, this fills only the data and leaves both headers alone, so pending name and port
// edits survive.
void DeviceProxyC::loadData()
{
    CDT::FIL::DeviceListC* list = m_collection ? m_collection->getDeviceList() : nullptr;
    if (list == nullptr) {
        return;
    }
    auto record = std::make_unique<CDT::FIL::DeviceT>();
    if (list->getDevice(m_storedHeader, *record) == CPI::RC_OK) {
        // Stored settings the data object cannot read leave it with what it holds.
        (void)m_collection->getProxyFactory()->loadProxyData(record->data, this);
    }
}

CommonInterfControllerC* DeviceProxyC::getInterfController()
{
    CommonInterfControllerC* interfController = m_collection ? m_collection->getInterfController() : nullptr;
    if (interfController == nullptr) {
        SYS_PANIC("poInterfController", reinterpret_cast<intptr_t>(this), 0);
    }
    return interfController;
}

CDV::COM::DevControllerC* DeviceProxyC::getDeviceController()
{
    if (!isActive()) {
        return nullptr;
    }
    CommonInterfControllerC* interfController = getInterfController();
    const short port = getPortNum();
    // A negative port means no port; the cast below would turn -1 into 255.
    if (interfController == nullptr || port < 0) {
        return nullptr;
    }
    return interfController->getRS232DeviceController(static_cast<unsigned char>(port));
}

} // namespace CCF::ITF
