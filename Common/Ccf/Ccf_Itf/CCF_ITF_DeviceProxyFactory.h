#pragma once
// Makes the device proxy of a device-list header and adds the built-in
// default devices to the list. The receiver configuration derives its own
// factory to add the kinds and default devices only the receiver has.
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"

namespace BSS::TSK {
class MutexC;
}

namespace CCF::ITF {

class DeviceDataC;
class DeviceProxyC;
class DeviceProxyCollectionC;

class DeviceProxyFactoryC {
public:
    DeviceProxyFactoryC() = default;
    virtual ~DeviceProxyFactoryC() = default;
    DeviceProxyFactoryC(const DeviceProxyFactoryC&) = delete;
    DeviceProxyFactoryC& operator=(const DeviceProxyFactoryC&) = delete;

    // The collection served; null is a programming error (panic).
    void setup(DeviceProxyCollectionC* collection);

    // RC_NA for a class this factory does not make.
    [[nodiscard]] virtual long generateProxy(const CDT::FIL::DeviceHeaderT& header, BSS::UTI::SmartPtrC<DeviceProxyC>& proxy);
    [[nodiscard]] virtual long generateSpecialProxy(short proxyClass, unsigned long parameter,
                                      BSS::UTI::SmartPtrC<DeviceProxyC>& proxy);
    // Lets the proxy's data object read a device record's settings.
    [[nodiscard]] virtual long loadProxyData(const CDT::FIL::DeviceDataT& data, DeviceProxyC* proxy);
    // A null name adds every default device; a name adds only that one
    // (RC_NA when there is no such default, RC_NOTOK when it cannot be made,
    // else what storing it answered).
    [[nodiscard]] virtual long addDefaultProxiesToList(const char16_t* name);
    virtual bool verifyDeviceType(unsigned short proxyClass);

protected:
    DeviceProxyCollectionC* getCollection() const { return m_collection; }
    [[nodiscard]] long insertIntoCollection(const BSS::UTI::SmartPtrC<DeviceProxyC>& proxy);
    // The proxy's data object, without or with making it.
    static DeviceDataC* getDeviceData(DeviceProxyC* proxy);
    static DeviceDataC* __getDeviceData(DeviceProxyC* proxy);
    static BSS::TSK::MutexC& getMutex(DeviceProxyC* proxy);
    static void setProtectedDeviceHeader(DeviceProxyC* proxy, const CDT::FIL::DeviceHeaderT& header);
    static void setOpenDeviceHeader(DeviceProxyC* proxy, const CDT::FIL::DeviceHeaderT& header);

private:
    DeviceProxyCollectionC* m_collection = nullptr;
};

} // namespace CCF::ITF
