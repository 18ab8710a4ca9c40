#pragma once
// Controller of the internet-gateway service device: it reaches the
// reference data service by a phone number, a server address (GPRS), a
// radio frequency or a station number. The contents of the profile entries,
// the account status, the input medium and the status texts are its own.
#include "Cdv/Cdv_Com/CDV_COM_RS232Controller.h"

#include <vector>

namespace BSS::TSK {
class SubjectC;
}

namespace CDV::COM {

class RelaygateControllerC : public RS232ControllerC {
public:
    struct ProfileEntryT;
    enum eInputMedium : unsigned char;

    virtual long setProfile(unsigned char profile) = 0;
    virtual long setPhoneNumber(const char* number) = 0;
    virtual long setServerAdress(const char* address) = 0;
    virtual long setFrequency(double frequency) = 0;
    virtual long setStation(unsigned short station) = 0;

    using DevControllerC::connect;
    virtual long connect(const char* phoneNumber) = 0;
    virtual long connectGPRS(const char* serverAddress) = 0;
    virtual long connect(double frequency) = 0;
    virtual long connect(unsigned short station) = 0;
    virtual bool isGsmConnected() = 0;
    virtual long getCurrentPhoneNumber(char* number) = 0;

    virtual long getProfile(unsigned char profile, ProfileEntryT& entry) = 0;
    virtual long getProfileList(unsigned char kind, std::vector<ProfileEntryT>& entries) = 0;
    virtual long getCurrentUsedAccountStatus(unsigned char& account, unsigned long& creditUnits,
                                             unsigned long& creditTime, char* service) = 0;
    virtual long getAccountProvider(unsigned char account, char* provider, char* name) = 0;
    virtual long getInputMedium(eInputMedium& medium) = 0;
    virtual long getSignalStrength(unsigned char& strength, unsigned char& quality) = 0;
    virtual long getCurrentErrorRate(unsigned char& rate) = 0;
    virtual long getRelaygateStatus(char* deviceId, char* firmwareVersion, char* firmwareDate,
                                    char* serialNumber) = 0;
    virtual long enableFkp(bool enable) = 0;
    virtual bool isFKPApplied() = 0;
    virtual bool isDataFlowOn() = 0;
    virtual BSS::TSK::SubjectC* getStateEventSubject() = 0;
};

} // namespace CDV::COM
