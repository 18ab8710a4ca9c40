#pragma once
// Makes the device controllers that the device proxies put on serial ports.
// Device control installs its maker once at start-up; until then no
// controller can be made and every make answers null.
namespace CDV::EJB {
class GeodimeterControllerC;
class ZeissRec500ControllerC;
class SokkiaSDR33ControllerC;
class ArvenaSpruceControllerC;
} // namespace CDV::EJB

namespace CDV::COM {

class InBetweenPortC;
class RS232ControllerC;
class Bluetooth1C;
class PhoneBaseC;
class PhoneUSBaseC;
class RelaygateControllerC;
class PacCrestControllerC;
class Sat3ASControllerC;
class Sat2ASControllerC;
class PacCrRFMControllerC;
class ATRXM500ControllerC;

class DevControllerMakerI {
public:
    // The maker in use (null for none); not owned.
    static void install(DevControllerMakerI* maker);
    static DevControllerMakerI* get();

    virtual RS232ControllerC* makeRS232Controller(InBetweenPortC* port) = 0;
    virtual Bluetooth1C* makeBluetooth1(InBetweenPortC* port, unsigned short portNumber) = 0;
    virtual PhoneBaseC* makePhone(InBetweenPortC* port, unsigned short portNumber) = 0;
    virtual PhoneUSBaseC* makePhoneUS(InBetweenPortC* port, unsigned short portNumber) = 0;
    virtual RelaygateControllerC* makeRelaygate(InBetweenPortC* port, unsigned short portNumber) = 0;
    virtual PacCrestControllerC* makePacCrest(InBetweenPortC* port) = 0;
    virtual Sat3ASControllerC* makeSat3AS(InBetweenPortC* port) = 0;
    // `extended` false for the 2ASx, true for the 2ASxe.
    virtual Sat2ASControllerC* makeSat2AS(InBetweenPortC* port, bool extended) = 0;
    virtual PacCrRFMControllerC* makePacCrRFM(InBetweenPortC* port) = 0;
    virtual ATRXM500ControllerC* makeATRXM500(InBetweenPortC* port) = 0;
    virtual CDV::EJB::GeodimeterControllerC* makeGeodimeter(InBetweenPortC* port, unsigned short portNumber,
                                                            unsigned short exportType) = 0;
    virtual CDV::EJB::ZeissRec500ControllerC* makeZeissRec500(InBetweenPortC* port, unsigned short portNumber,
                                                              unsigned short exportType) = 0;
    virtual CDV::EJB::SokkiaSDR33ControllerC* makeSokkiaSDR33(InBetweenPortC* port, unsigned short portNumber,
                                                              unsigned short exportType) = 0;
    virtual CDV::EJB::ArvenaSpruceControllerC* makeArvenaSpruce(InBetweenPortC* port, unsigned short portNumber,
                                                                unsigned short exportType) = 0;

protected:
    ~DevControllerMakerI() = default;
};

} // namespace CDV::COM
