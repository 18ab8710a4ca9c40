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
    long connect() override;
    long disconnect() override;
    bool isConnected() override;
    void notifyControllerCreated() override;
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    RelaygateDevDataC* getDeviceData(bool load) override;
    bool mayHaveBridgeDevice() override { return false; }

    // A controller's error is returned and leaves the stored value as it was.
    long setSelection(RelaygateDevDataC::eRelaygateSelection selection);
    RelaygateDevDataC::eRelaygateSelection getSelection();
    long setPhoneNumber(const char* number);
    // The number in use, else the stored one.
    long getPhoneNumber(char* buffer);
    long setServerAdress(const char* address);
    long getServerAdress(char* buffer);
    long setFrequency(double frequency);
    double getFrequency();
    long setStationNumber(unsigned short station);
    unsigned short getStationNumber();
    long setProfile(unsigned char profile);
    unsigned char getCurrentProfileNumber();

    bool isGsmConnected() { return isConnected(); }
    long getProfile(unsigned char profile, ProfileEntryT& entry);
    long getProfileList(std::vector<ProfileEntryT>& entries);
    long getCurrentUsedAccountStatus(unsigned char& account, unsigned long& creditUnits, unsigned long& creditTime,
                                     char* service);
    long getAccountProvider(unsigned char account, char* provider, char* name);
    long getInputMedium(eInputMedium& medium);
    long getSignalStrength(unsigned char& strength, unsigned char& quality);
    long getCurrentErrorRate(unsigned char& rate);
    long getRelaygateStatus(char* deviceId, char* firmwareVersion, char* firmwareDate, char* serialNumber);
    long enableFkp(bool enable);
    bool isFKPApplied();
    bool isDataFlowOn();
    BSS::TSK::SubjectC* getStateEventSubject();

private:
    CDV::COM::RelaygateControllerC* getGatewayController();
};

} // namespace CCF::ITF
