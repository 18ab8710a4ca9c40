#pragma once
// The device controller maker of the running system: makes the controllers
// that device control builds and answers null for the device kinds whose
// controllers it does not have.
#include "Cdv/Cdv_Com/CDV_COM_DevControllerMaker.h"

namespace CDV::COM {

class SystemDevControllerMakerC final : public DevControllerMakerI {
public:
    // Installs itself as the maker in use; gives the place up again when
    // it goes (unless another maker took it meanwhile).
    SystemDevControllerMakerC();
    ~SystemDevControllerMakerC();
    SystemDevControllerMakerC(const SystemDevControllerMakerC&) = delete;
    SystemDevControllerMakerC& operator=(const SystemDevControllerMakerC&) = delete;

    RS232ControllerC* makeRS232Controller(InBetweenPortC* port) override;
    Bluetooth1C* makeBluetooth1(InBetweenPortC* port, unsigned short portNumber) override;
    PhoneBaseC* makePhone(InBetweenPortC* port, unsigned short portNumber) override;
    PhoneUSBaseC* makePhoneUS(InBetweenPortC* port, unsigned short portNumber) override;
    RelaygateControllerC* makeRelaygate(InBetweenPortC* port, unsigned short portNumber) override;
    PacCrestControllerC* makePacCrest(InBetweenPortC* port) override;
    Sat3ASControllerC* makeSat3AS(InBetweenPortC* port) override;
    Sat2ASControllerC* makeSat2AS(InBetweenPortC* port, bool extended) override;
    PacCrRFMControllerC* makePacCrRFM(InBetweenPortC* port) override;
    ATRXM500ControllerC* makeATRXM500(InBetweenPortC* port) override;
    CDV::EJB::GeodimeterControllerC* makeGeodimeter(InBetweenPortC* port, unsigned short portNumber,
                                                    unsigned short exportType) override;
    CDV::EJB::ZeissRec500ControllerC* makeZeissRec500(InBetweenPortC* port, unsigned short portNumber,
                                                      unsigned short exportType) override;
    CDV::EJB::SokkiaSDR33ControllerC* makeSokkiaSDR33(InBetweenPortC* port, unsigned short portNumber,
                                                      unsigned short exportType) override;
    CDV::EJB::ArvenaSpruceControllerC* makeArvenaSpruce(InBetweenPortC* port, unsigned short portNumber,
                                                        unsigned short exportType) override;
};

} // namespace CDV::COM
