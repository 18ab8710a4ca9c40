/*
 * Offers a PPP adapter through the common data interface: most calls pass straight to the adapter,
 * which the object owns by value. The carrying device is handled apart from these, under a mutex,
 * because changing it also switches PPP on the phones involved.
 */
#pragma once
// The PPP link as a data interface (kind 4) on the serial port of the
// device that carries it.
#include "Bss/Bss_Net/BSS_NET_PPPAdapter.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Cdv/Cdv_Com/CDV_InterfaceBase.h"

namespace CDV::NET {

class PPPControllerC : public CDV::InterfaceBaseC {
public:
    static constexpr unsigned char INTERFACE_TYPE = 4;

    explicit PPPControllerC(BSS::NET::NetPortControllerC* controller);
    ~PPPControllerC() override;

    void setReader(BSS::BIO::ReaderC* reader) override { m_adapter.setReader(reader); }
    void setWriter(BSS::BIO::WriterC* writer) override { m_adapter.setWriter(writer); }
    void setIPAddrLocal(unsigned long address, bool notFixed) { m_adapter.setIPAddrLocal(address, notFixed); }
    void setIPAddrPeer(unsigned long address, bool notFixed) { m_adapter.setIPAddrPeer(address, notFixed); }
    void setUsername(const char* name) { m_adapter.setUsername(name); }
    void setPassword(const char* password) { m_adapter.setPassword(password); }
    [[nodiscard]] long getPPPStatus(BSS::NET::PPPStatusT* status) { return m_adapter.getPPPStatus(status); }
    // The device that carries the link.
    void setDeviceController(CDV::COM::DevControllerC* device) override;
    CDV::COM::DevControllerC* getDeviceController();
    // The pointer is to a member, so it is valid just as long as this object.
    BSS::NET::PPPAdapterC* getAdapter() { return &m_adapter; }

private:
    BSS::NET::PPPAdapterC m_adapter;
    // Guards m_device, including the switch-over from one phone to the next.
    BSS::TSK::MutexC m_mutex;
    // Not owned; null while no device carries the link.
    CDV::COM::DevControllerC* m_device = nullptr;
};

} // namespace CDV::NET
