/*
 * Adds a gateway device's settings and queries to the serial proxy. Setters and most queries
 * return a result code that the caller may not drop, and the answer comes back through a reference
 * or a buffer; getters that return the value itself cannot report a failure. Settings are kept in
 * a RelaygateDevDataC, while the profile and medium types are taken over from
 * RelaygateControllerC, so that callers pass the controller's own types without converting them.
 */
#pragma once
// Proxy of the internet-gateway service device: how it reaches the
// reference data service (phone number, server address, frequency or
// station number, as the stored selection says) and the service profile.
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateDevData.h"
#include "Cdv/Cdv_Com/CDV_COM_RelaygateController.h"

#include <vector>

namespace CCF::ITF {

class RelaygateProxyC : public RS232ProxyC {
public:
    using ProfileEntryT = CDV::COM::RelaygateControllerC::ProfileEntryT;
    using eInputMedium = CDV::COM::RelaygateControllerC::eInputMedium;

    explicit RelaygateProxyC(DeviceProxyCollectionC* collection);

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 20; }
    unsigned short getDeviceType() override { return 1018; }
    unsigned char getConnectivityProps() override { return 6; }
    [[nodiscard]] long connect() override;
    [[nodiscard]] long disconnect() override;
    bool isConnected() override;
    void notifyControllerCreated() override;
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    RelaygateDevDataC* getDeviceData(bool load) override;
    bool mayHaveBridgeDevice() override { return false; }

    // A controller's error is returned and leaves the stored value as it was.
    [[nodiscard]] long setSelection(RelaygateDevDataC::eRelaygateSelection selection);
    RelaygateDevDataC::eRelaygateSelection getSelection();
    // The device record keeps 30 characters of a phone number; a longer one is cut there when
    // stored.
    [[nodiscard]] long setPhoneNumber(const char* number);
    // The number in use, else the stored one.
    [[nodiscard]] long getPhoneNumber(char* buffer);
    [[nodiscard]] long setServerAdress(const char* address);
    // No buffer size is passed, so enough room is the caller's duty; the record's own field for
    // this text is 21 bytes.
    [[nodiscard]] long getServerAdress(char* buffer);
    [[nodiscard]] long setFrequency(double frequency);
    double getFrequency();
    [[nodiscard]] long setStationNumber(unsigned short station);
    unsigned short getStationNumber();
    [[nodiscard]] long setProfile(unsigned char profile);
    unsigned char getCurrentProfileNumber();

    // Gives the same answer as isConnected(); nothing about the GSM link is asked separately.
    bool isGsmConnected() { return isConnected(); }
    [[nodiscard]] long getProfile(unsigned char profile, ProfileEntryT& entry);
    [[nodiscard]] long getProfileList(std::vector<ProfileEntryT>& entries);
    // Four answers from one call; service is a text buffer whose size is not passed.
    [[nodiscard]] long getCurrentUsedAccountStatus(unsigned char& account, unsigned long& creditUnits, unsigned long& creditTime,
                                     char* service);
    [[nodiscard]] long getAccountProvider(unsigned char account, char* provider, char* name);
    [[nodiscard]] long getInputMedium(eInputMedium& medium);
    [[nodiscard]] long getSignalStrength(unsigned char& strength, unsigned char& quality);
    [[nodiscard]] long getCurrentErrorRate(unsigned char& rate);
    [[nodiscard]] long getRelaygateStatus(char* deviceId, char* firmwareVersion, char* firmwareDate, char* serialNumber);
    [[nodiscard]] long enableFkp(bool enable);
    bool isFKPApplied();
    bool isDataFlowOn();
    BSS::TSK::SubjectC* getStateEventSubject();

private:
    // Gives the gateway's own controller type, where createDeviceController only promises the
    // general DevControllerC.
    CDV::COM::RelaygateControllerC* getGatewayController();
};

} // namespace CCF::ITF
