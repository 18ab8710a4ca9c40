#pragma once
// The configuration-side view of the device list: caches the headers of the
// stored devices, makes a fresh proxy for a header on demand through the
// proxy factory, and writes proxies back into the list.
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyFactory.h"
#include "Ccf/Ccf_Itf/CCF_ITF_ListProxyCollection.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"

#include <atomic>

namespace CDT::FIL {
class DeviceListC;
}

namespace CCF::ITF {

class CommonInterfControllerC;
class StationProxyCollectionC;

using DeviceProxyPtrT = BSS::UTI::SmartPtrC<DeviceProxyC>;

class DeviceProxyCollectionC : public ListProxyCollectionT<CDT::FIL::DeviceListC, CDT::FIL::DeviceHeaderT> {
public:
    // A null command task is a programming error (panic).
    DeviceProxyCollectionC(BSS::TSK::CommandTaskC* commandTask, CommonInterfControllerC* interfController);

    // Connecting to an empty list fills it with the default devices.
    void connect(CDT::FIL::DeviceListC* list);

    // Null selects the built-in factory.
    void setProxyFactory(DeviceProxyFactoryC* factory);
    DeviceProxyFactoryC* getProxyFactory() const { return m_factory; }
    void setStationProxyCollection(StationProxyCollectionC* stations) { m_stations = stations; }
    StationProxyCollectionC* getStationProxyCollection() const { return m_stations; }
    CommonInterfControllerC* getInterfController() const { return m_interfController; }
    // Null while not connected.
    CDT::FIL::DeviceListC* getDeviceList() const { return m_list; }

    // A new proxy of the stored device with that name (first 16 characters).
    DeviceProxyPtrT findByName(const char16_t* name);
    // Stores a new device.
    [[nodiscard]] long insert(const DeviceProxyPtrT& proxy);
    // Writes a stored device's open header and data.
    [[nodiscard]] long change(const DeviceProxyPtrT& proxy);
    [[nodiscard]] long change(DeviceProxyC* proxy);
    [[nodiscard]] long remove(const DeviceProxyPtrT& proxy);
    // A new, unsaved device of the same kind, port and settings.
    DeviceProxyPtrT clone(const DeviceProxyPtrT& proxy);
    DeviceProxyPtrT getNetPortDevice(unsigned char netPort);
    void addFactoryDevices();
    // Rewrites the device with its default settings.
    [[nodiscard]] long getFactorySettings(DeviceProxyC* proxy);
    [[nodiscard]] long setActive(const DeviceProxyPtrT& proxy);
    [[nodiscard]] long setInactive(const DeviceProxyPtrT& proxy);

    // Re-reads the cached headers from the list.
    void loadDeviceList(unsigned short event, unsigned long param) { reloadHeaders(event, param); }

protected:
    friend class DeviceProxyIteratorC;

    // Index of the first cached header with that name, or -1.
    short find(const CDT::FIL::DeviceHeaderT& header);
    DeviceProxyPtrT makeProxy(const CDT::FIL::DeviceHeaderT& header);
    // The proxy's data serialised under `header`.
    [[nodiscard]] long proxyData2Buffer(DeviceProxyC* proxy, const CDT::FIL::DeviceHeaderT& header, CDT::FIL::DeviceT& record);

private:
    [[nodiscard]] long setActiveState(const DeviceProxyPtrT& proxy, bool active);

    CommonInterfControllerC* m_interfController;
    DeviceProxyFactoryC m_defaultFactory;
    std::atomic<DeviceProxyFactoryC*> m_factory;
    StationProxyCollectionC* m_stations = nullptr;
};

// Walks the stored devices, one new proxy per step; a device removed
// meanwhile ends the walk.
class DeviceProxyIteratorC {
public:
    explicit DeviceProxyIteratorC(DeviceProxyCollectionC* collection) : m_collection(collection) {}

    DeviceProxyPtrT first();
    DeviceProxyPtrT next();

private:
    short m_position = -1;
    CDT::FIL::DeviceHeaderT m_header;
    DeviceProxyCollectionC* m_collection;
};

} // namespace CCF::ITF
