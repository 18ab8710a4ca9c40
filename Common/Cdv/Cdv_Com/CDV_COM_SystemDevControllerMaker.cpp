/*
 * Allocates device controllers on request and puts the object that does so in place as the maker
 * in use for as long as it lives. Each make method passes its arguments straight to one
 * constructor and returns the new object. Nothing is cached or recorded here, so two calls for the
 * same port give two independent controllers, and deleting them is left to whoever receives them.
 */
#include "Cdv/Cdv_Com/CDV_COM_SystemDevControllerMaker.h"

#include "Cdv/Cdv_Com/CDV_COM_ATRXM500Controller.h"
#include "Cdv/Cdv_Com/CDV_COM_Bluetooth1.h"
#include "Cdv/Cdv_Com/CDV_COM_FrameRadio.h"
#include "Cdv/Cdv_Com/CDV_COM_PhoneUSBase.h"
#include "Cdv/Cdv_Com/CDV_COM_RelaygateController.h"
#include "Cdv/Cdv_Com/CDV_COM_SLRadio.h"
#include "Cdv/Cdv_Ejb/CDV_EJB_ArvenaSpruceController.h"

namespace CDV::COM {

SystemDevControllerMakerC::SystemDevControllerMakerC()
{
    // Constructing an object is enough to change the maker in use; no separate registration call
    // is needed.
    install(this);
}

SystemDevControllerMakerC::~SystemDevControllerMakerC()
{
    // Only the maker still in place clears it. If A and then B are constructed, destroying A finds
    // B there and leaves it alone; destroying B afterwards leaves null and does not bring A back.
    if (get() == this) {
        install(nullptr);
    }
}

RS232ControllerC* SystemDevControllerMakerC::makeRS232Controller(InBetweenPortC*)
{
    // The port argument is dropped on purpose of the signature: this controller is built without a
    // port and refuses settings and commands with RC_NA until configurePort gives it a serial
    // port.
    return new RS232ControllerC();
}

Bluetooth1C* SystemDevControllerMakerC::makeBluetooth1(InBetweenPortC* port, unsigned short portNumber)
{
    // Both arguments go on unchecked, a null port included.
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

RelaygateControllerC* SystemDevControllerMakerC::makeRelaygate(InBetweenPortC* port, unsigned short portNumber)
{
    return new RelaygateControllerC(port, portNumber);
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

CDV::EJB::GeodimeterControllerC* SystemDevControllerMakerC::makeGeodimeter(InBetweenPortC* port,
                                                                           unsigned short portNumber,
                                                                           unsigned short exportType)
{
    // Port number and export type have the same type, so the compiler does not notice if they are
    // swapped; keep the order of the constructor.
    return new CDV::EJB::GeodimeterControllerC(port, portNumber, exportType);
}

CDV::EJB::ZeissRec500ControllerC* SystemDevControllerMakerC::makeZeissRec500(InBetweenPortC* port,
                                                                             unsigned short portNumber,
                                                                             unsigned short exportType)
{
    return new CDV::EJB::ZeissRec500ControllerC(port, portNumber, exportType);
}

CDV::EJB::SokkiaSDR33ControllerC* SystemDevControllerMakerC::makeSokkiaSDR33(InBetweenPortC* port,
                                                                             unsigned short portNumber,
                                                                             unsigned short exportType)
{
    return new CDV::EJB::SokkiaSDR33ControllerC(port, portNumber, exportType);
}

CDV::EJB::ArvenaSpruceControllerC* SystemDevControllerMakerC::makeArvenaSpruce(InBetweenPortC* port,
                                                                               unsigned short portNumber,
                                                                               unsigned short exportType)
{
    return new CDV::EJB::ArvenaSpruceControllerC(port, portNumber, exportType);
}

} // namespace CDV::COM
