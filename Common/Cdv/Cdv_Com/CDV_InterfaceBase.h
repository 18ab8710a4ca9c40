#pragma once
// A data interface that sits on a port (ASCII input, job export, PPP link,
// correction links): a component container whose hook component follows
// the interface's start and stop.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

namespace BSS::BIO {
class ReaderC;
class WriterC;
} // namespace BSS::BIO

namespace CDV {

namespace COM {
class DevControllerC;
}

class InterfaceBaseC : public BSS::TSK::SysComponentContainerC {
public:
    explicit InterfaceBaseC(unsigned char type) : m_type(type) {}
    // Removes and deletes the hook component.
    ~InterfaceBaseC() override;
    InterfaceBaseC(const InterfaceBaseC&) = delete;
    InterfaceBaseC& operator=(const InterfaceBaseC&) = delete;

    unsigned char getType() const { return m_type; }
    // The previous hook is removed and deleted; the new one (owned from now
    // on, null for none) is added as a component.
    void setHookComponent(BSS::TSK::SysComponentC* hook);

    virtual void setReader(BSS::BIO::ReaderC*) {}
    virtual void setWriter(BSS::BIO::WriterC*) {}
    virtual void setDeviceController(COM::DevControllerC*) {}

private:
    unsigned char m_type;
    BSS::TSK::SysComponentC* m_hookComponent = nullptr;
};

} // namespace CDV
