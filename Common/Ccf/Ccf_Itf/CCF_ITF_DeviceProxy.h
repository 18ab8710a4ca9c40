#pragma once
// The configuration-side handle on one external device that can hang on a
// port. It keeps the device's settings (its device data) as stored in the
// device list and, while the device is attached to a port, forwards changes
// to the live device controller, which it asks the interface controller for
// each time. Proxies are reference counted and held through
// SmartPtrC<DeviceProxyC>; several proxies of one device may exist at once.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Uti/BSS_UTI_RefCounter.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "Cdv/Cdv_Com/CDV_COM_DevControllerMaker.h"
#include "Cpi/CPI_ResultCodes.h"

#include <utility>

namespace CDV::COM {
class DevControllerC;
class InBetweenPortC;
} // namespace CDV::COM

namespace CCF::ITF {

class CommonInterfControllerC;
class DeviceDataC;
class DeviceProxyCollectionC;
class DeviceProxyVisitorC;

class DeviceProxyC : public BSS::UTI::RefCounterC {
public:
    static constexpr unsigned NAME_LENGTH = CDT::FIL::RECORD_NAME_LENGTH;

    explicit DeviceProxyC(DeviceProxyCollectionC* collection);
    ~DeviceProxyC() override;
    DeviceProxyC(const DeviceProxyC&) = delete;
    DeviceProxyC& operator=(const DeviceProxyC&) = delete;

    // Under the proxy's lock; the last release frees the data object, then
    // the proxy.
    void addRef();
    void release();

    // Active in the device list (false while the collection has no list).
    virtual bool isActive();
    virtual void accept(DeviceProxyVisitorC* visitor);
    virtual unsigned short getDeviceProxyClass() { return 0; }
    virtual unsigned short getDeviceType() = 0;
    // Bit set: 1 wired to the port, 2 connects on request, 4 disconnects on
    // request, 8 connected and 16 disconnected by the port's owner.
    virtual unsigned char getConnectivityProps() { return 1; }
    [[nodiscard]] virtual long connect();
    [[nodiscard]] virtual long disconnect();
    virtual bool isConnected() { return true; }
    virtual unsigned char getOnlineState() { return isConnected() ? 1 : 0; }
    // Pushes the stored settings into the controller just made on the port.
    virtual void notifyControllerCreated() = 0;
    // A new controller of this kind on `port`, or null.
    virtual CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) = 0;
    [[nodiscard]] virtual long sendCommand(unsigned char* command, unsigned short length) = 0;
    // The kind's data object, made with its defaults on first use and then
    // loaded from the device list when `load` is true.
    virtual DeviceDataC* getDeviceData(bool load) = 0;

    // The open header's name (at most 16 characters and the terminator).
    void getName(char16_t name[NAME_LENGTH]);
    void setName(const char16_t* name);
    // The port of the open header, written to the list by activateChanges.
    void setPortNum(short port);
    // The stored header's port, -1 for none.
    short getPortNum();
    unsigned char getGenerator();
    // Not stored in the device list yet.
    bool isNewDevice();
    bool isSameDevice(DeviceProxyC& other);
    DeviceDataC* getDeviceDataPtr();

    // Writes the open header and the data to the device list.
    [[nodiscard]] long activateChanges();
    [[nodiscard]] long getFactorySettings();
    // Re-reads the device from the list: RC_NOTOK when it is not there.
    [[nodiscard]] long refresh();

    // Called once the device controller exists on `port`.
    void attached(unsigned char port);
    void detached() {}

protected:
    friend class DeviceProxyCollectionC;
    friend class DeviceProxyFactoryC;

    // Loads the stored settings into the data object; a device that is not
    // in the list keeps its defaults.
    void loadData();
    template <class DataT>
    DataT* dataOnDemand(bool load)
    {
        if (m_data == nullptr) {
            m_data = new DataT;
            if (load) {
                loadData();
            }
        }
        return static_cast<DataT*>(m_data);
    }

    DeviceProxyCollectionC* getCollection() const { return m_collection; }
    // The owner of the ports; its absence is a programming error (panic).
    CommonInterfControllerC* getInterfController();
    // The controller on this device's port; none while not active.
    virtual CDV::COM::DevControllerC* getDeviceController();
    template <class ControllerT>
    ControllerT* getController()
    {
        return dynamic_cast<ControllerT*>(getDeviceController());
    }
    // A new controller from the installed controller maker's `make`; null
    // while device control has installed none.
    template <class MakeT, class... ArgT>
    CDV::COM::DevControllerC* makeController(MakeT make, ArgT... args)
    {
        CDV::COM::DevControllerMakerI* maker = CDV::COM::DevControllerMakerI::get();
        return maker ? (maker->*make)(args...) : nullptr;
    }
    // Under the proxy's lock, the answer of `call` on this device's
    // controller of kind ControllerT; `absent` without such a controller.
    template <class ControllerT, class ResultT, class CallT, class... ArgT>
    ResultT callController(ResultT absent, CallT call, ArgT&&... args)
    {
        BSS::TSK::GuardC guard(m_mutex);
        ControllerT* controller = getController<ControllerT>();
        return controller ? static_cast<ResultT>((controller->*call)(std::forward<ArgT>(args)...)) : absent;
    }
    // Under the proxy's lock, a setting goes to the controller of kind
    // ControllerT first, when there is one: its error is returned and the
    // stored value kept. Otherwise the data object keeps the new value.
    template <class ControllerT, class DataT, class ValueT>
    [[nodiscard]] long pushThenStore(ValueT value, long (ControllerT::*push)(ValueT), void (DataT::*store)(ValueT))
    {
        BSS::TSK::GuardC guard(m_mutex);
        auto* data = static_cast<DataT*>(getDeviceData(true));
        if (ControllerT* controller = getController<ControllerT>()) {
            const long rc = (controller->*push)(value);
            if (rc != CPI::RC_OK) {
                return rc;
            }
        }
        (data->*store)(value);
        return CPI::RC_OK;
    }

    BSS::TSK::MutexC m_mutex;
    CDT::FIL::DeviceHeaderT m_openHeader;
    CDT::FIL::DeviceHeaderT m_storedHeader;

private:
    DeviceProxyCollectionC* m_collection;
    DeviceDataC* m_data = nullptr;
};

} // namespace CCF::ITF
