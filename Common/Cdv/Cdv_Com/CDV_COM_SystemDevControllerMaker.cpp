#include "Cdv/Cdv_Com/CDV_COM_SystemDevControllerMaker.h"

#include "Cdv/Cdv_Com/CDV_COM_ATRXM500Controller.h"
#include "Cdv/Cdv_Com/CDV_COM_Bluetooth1.h"
#include "Cdv/Cdv_Com/CDV_COM_FrameRadio.h"
#include "Cdv/Cdv_Com/CDV_COM_PhoneUSBase.h"
#include "Cdv/Cdv_Com/CDV_COM_SLRadio.h"

namespace CDV::COM {

SystemDevControllerMakerC::SystemDevControllerMakerC()
{
    install(this);
}

SystemDevControllerMakerC::~SystemDevControllerMakerC()
{
    if (get() == this) {
        install(nullptr);
    }
}

RS232ControllerC* SystemDevControllerMakerC::makeRS232Controller(InBetweenPortC*)
{
    return new RS232ControllerC();
}

Bluetooth1C* SystemDevControllerMakerC::makeBluetooth1(InBetweenPortC* port, unsigned short portNumber)
{
    return new Bluetooth1C(port, portNumber);
}

PhoneBaseC* SystemDevControllerMakerC::makePhone(InBetweenPortC* port, unsigned short portNumber)
{
    return new PhoneBaseC(port, portNumber);
}

PhoneUSBaseC* SystemDevControllerMakerC::makePhoneUS(InBetweenPortC* port, unsigned short portNumber)
{
    return new PhoneUSBaseC(port, portNumber);
}

// The gateway service and the job-export instruments have no controllers
// in this system yet: their proxies find none to make.

RelaygateControllerC* SystemDevControllerMakerC::makeRelaygate(InBetweenPortC*, unsigned short)
{
    return nullptr;
}

PacCrestControllerC* SystemDevControllerMakerC::makePacCrest(InBetweenPortC* port)
{
    return new PacCrestControllerC(port);
}

Sat3ASControllerC* SystemDevControllerMakerC::makeSat3AS(InBetweenPortC* port)
{
    return new Sat3ASControllerC(port);
}

Sat2ASControllerC* SystemDevControllerMakerC::makeSat2AS(InBetweenPortC* port, bool extended)
{
    return new Sat2ASControllerC(port, extended);
}

PacCrRFMControllerC* SystemDevControllerMakerC::makePacCrRFM(InBetweenPortC* port)
{
    return new PacCrRFMControllerC(port);
}

ATRXM500ControllerC* SystemDevControllerMakerC::makeATRXM500(InBetweenPortC* port)
{
    return new ATRXM500ControllerC(port);
}

CDV::EJB::GeodimeterControllerC* SystemDevControllerMakerC::makeGeodimeter(InBetweenPortC*, unsigned short,
                                                                           unsigned short)
{
    return nullptr;
}

CDV::EJB::ZeissRec500ControllerC* SystemDevControllerMakerC::makeZeissRec500(InBetweenPortC*, unsigned short,
                                                                             unsigned short)
{
    return nullptr;
}

CDV::EJB::SokkiaSDR33ControllerC* SystemDevControllerMakerC::makeSokkiaSDR33(InBetweenPortC*, unsigned short,
                                                                             unsigned short)
{
    return nullptr;
}

CDV::EJB::ArvenaSpruceControllerC* SystemDevControllerMakerC::makeArvenaSpruce(InBetweenPortC*, unsigned short,
                                                                               unsigned short)
{
    return nullptr;
}

} // namespace CDV::COM
