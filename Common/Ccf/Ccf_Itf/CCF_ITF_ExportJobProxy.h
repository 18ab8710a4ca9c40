/*
 * Splits the export proxies into an abstract base, which carries the export calls, and four
 * concrete instruments, which fill in what differs. An instrument decides which controller it
 * makes and finds, its data class, its two identifying numbers and, through loadsDataForType,
 * whether getType may load stored data. createDeviceController makes the controller for a port;
 * the export calls then look it up anew each time through getInstrumentController.
 */
#pragma once
// Proxies of other makers' total stations that receive exported jobs. Each
// instrument forwards the export to its own controller; without one, open,
// write and close answer RC_NA and getType answers the stored export type.
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"

#include <vector>

namespace CDV::EJB {
class ExportJobBaseControllerC;
// Only declared here: code that calls setRexaJob, which takes the pair by value, or that creates
// the vector for getRexaJob needs the full definition as well.
struct JobNameNumberPairT;
} // namespace CDV::EJB

namespace CCF::ITF {


class ExportJobProxyC : public RS232ProxyC {
public:
    explicit ExportJobProxyC(DeviceProxyCollectionC* collection);

    // These five are pure, so a new instrument has to define each of them before it can be
    // created. In the four instruments below, notifyControllerCreated only calls the RS232ProxyC
    // version.
    void accept(DeviceProxyVisitorC* visitor) override = 0;
    unsigned short getDeviceProxyClass() override = 0;
    unsigned short getDeviceType() override = 0;
    void notifyControllerCreated() override = 0;
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override = 0;
    ExportJobDevDataC* getDeviceData(bool load) override;
    bool mayHaveBridgeDevice() override { return false; }

    // When neither a controller nor usable stored data is there, the answer is RC_NA and type
    // keeps the caller's value, so check the result before using it.
    [[nodiscard]] virtual long getType(unsigned short& type);
    [[nodiscard]] virtual long open();
    [[nodiscard]] virtual long write(const char* text);
    [[nodiscard]] virtual long close();

protected:
    // The instrument's controller on the port, or null.
    virtual CDV::EJB::ExportJobBaseControllerC* getInstrumentController() = 0;
    // Whether getType loads the stored data, or answers only from data
    // already loaded.
    virtual bool loadsDataForType() = 0;
    // The stored export type, for the instrument controller to be made.
    unsigned short getStoredExportType();
};

class GeodimeterProxyC : public ExportJobProxyC {
public:
    explicit GeodimeterProxyC(DeviceProxyCollectionC* collection);

    void accept(DeviceProxyVisitorC* visitor) override;
    // Proxy class and device type are two separate numbers. In the four instruments here the class
    // is the type plus 2 (4 and 2, 5 and 3, 7 and 5, 8 and 6), but no code derives one from the
    // other.
    unsigned short getDeviceProxyClass() override { return 4; }
    unsigned short getDeviceType() override { return 2; }
    void notifyControllerCreated() override { RS232ProxyC::notifyControllerCreated(); }
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    GeodimeterDevDataC* getDeviceData(bool load) override;

protected:
    CDV::EJB::ExportJobBaseControllerC* getInstrumentController() override;
    // Without a controller, getType answers RC_NA until something else has caused the data object
    // to be made.
    bool loadsDataForType() override { return false; }
};

class ArvenaSpruceProxyC : public ExportJobProxyC {
public:
    explicit ArvenaSpruceProxyC(DeviceProxyCollectionC* collection);

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 5; }
    unsigned short getDeviceType() override { return 3; }
    void notifyControllerCreated() override { RS232ProxyC::notifyControllerCreated(); }
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    ArvenaSpruceDevDataC* getDeviceData(bool load) override;

    [[nodiscard]] long getRexaJob(std::vector<CDV::EJB::JobNameNumberPairT>& jobs);
    [[nodiscard]] long setRexaJob(CDV::EJB::JobNameNumberPairT job);

protected:
    CDV::EJB::ExportJobBaseControllerC* getInstrumentController() override;
    // Without a controller, getType goes on to load the stored data instead of answering RC_NA.
    bool loadsDataForType() override { return true; }
};

class ZeissRec500ProxyC : public ExportJobProxyC {
public:
    explicit ZeissRec500ProxyC(DeviceProxyCollectionC* collection);

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 7; }
    unsigned short getDeviceType() override { return 5; }
    void notifyControllerCreated() override { RS232ProxyC::notifyControllerCreated(); }
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    ZeissRec500DevDataC* getDeviceData(bool load) override;

protected:
    CDV::EJB::ExportJobBaseControllerC* getInstrumentController() override;
    bool loadsDataForType() override { return true; }
};

class SokkiaSDR33ProxyC : public ExportJobProxyC {
public:
    explicit SokkiaSDR33ProxyC(DeviceProxyCollectionC* collection);

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 8; }
    unsigned short getDeviceType() override { return 6; }
    void notifyControllerCreated() override { RS232ProxyC::notifyControllerCreated(); }
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    SokkiaSDR33DevDataC* getDeviceData(bool load) override;

protected:
    CDV::EJB::ExportJobBaseControllerC* getInstrumentController() override;
    // Same choice as for Geodimeter: asking for the type does not by itself load the data.
    bool loadsDataForType() override { return false; }
};

} // namespace CCF::ITF
