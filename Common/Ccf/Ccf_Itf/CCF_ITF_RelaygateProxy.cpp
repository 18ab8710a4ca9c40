/*
 * Stores how a gateway device reaches its data service and drives the controller that makes the
 * connection. The stored selection decides which one of phone number, server address, frequency or
 * station number is used, both when settings are replayed at an attach and in connect. Setters for
 * these values push to the controller before storing, while setSelection only stores. Status and
 * account queries keep nothing here: they are forwarded through callController with a fallback
 * answer as its first argument.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"

#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyVisitor.h"
#include "Cdv/Cdv_Com/CDV_COM_DevControllerMaker.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>

namespace CCF::ITF {

using CDV::COM::RelaygateControllerC;

RelaygateProxyC::RelaygateProxyC(DeviceProxyCollectionC* collection) : RS232ProxyC(collection)
{
    setName(u"Relaygate");
}

void RelaygateProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitRelaygate(this);
}

// RS232ProxyC calls this virtually as well, so its serial settings are read from and written to
// this same object.
RelaygateDevDataC* RelaygateProxyC::getDeviceData(bool load)
{
    return dataOnDemand<RelaygateDevDataC>(load);
}

// This maker takes the port number as an extra argument, besides the port object itself.
CDV::COM::DevControllerC* RelaygateProxyC::createDeviceController(CDV::COM::InBetweenPortC* port)
{
    return makeController(&CDV::COM::DevControllerMakerI::makeRelaygate, port,
                          static_cast<unsigned short>(getPortNum()));
}

RelaygateControllerC* RelaygateProxyC::getGatewayController()
{
    return getController<RelaygateControllerC>();
}

void RelaygateProxyC::notifyControllerCreated()
{
    // Held across the base call and the pushes below, so the stored values cannot be changed
    // through the locking setters halfway. The base method locks the same mutex again.
    BSS::TSK::GuardC guard(m_mutex);
    // The serial settings go first, so the line is set up before any gateway setting is sent.
    RS232ProxyC::notifyControllerCreated();
    // The base method returns nothing, so whether there is a controller to push to has to be
    // tested again here.
    RelaygateControllerC* gateway = readyForPush() ? getGatewayController() : nullptr;
    if (gateway == nullptr) {
        return;
    }
    const RelaygateDevDataC* data = getDeviceData(false);
    // An attach answers nobody: what the device refuses stays stored and
    // goes with its next change.
    (void)gateway->setProfile(data->getProfile());
    // Only the selected value is sent. With SELECTION_SERVER_ADDRESS, for example, a stored phone
    // number stays in the data object and does not reach the device.
    switch (data->getSelection()) {
    case RelaygateDevDataC::SELECTION_PHONE_NUMBER:
        (void)gateway->setPhoneNumber(data->getPhoneNumber());
        break;
    case RelaygateDevDataC::SELECTION_SERVER_ADDRESS:
        (void)gateway->setServerAdress(data->getServerAdress());
        break;
    case RelaygateDevDataC::SELECTION_FREQUENCY:
        (void)gateway->setFrequency(data->getFrequency());
        break;
    case RelaygateDevDataC::SELECTION_STATION_NUMBER:
        (void)gateway->setStation(data->getStationNumber());
        break;
    case RelaygateDevDataC::SELECTION_NONE:
        break;
    }
}

// Nothing is sent to the gateway here. The new selection takes effect at the next connect or
// attach.
long RelaygateProxyC::setSelection(RelaygateDevDataC::eRelaygateSelection selection)
{
    BSS::TSK::GuardC guard(m_mutex);
    getDeviceData(true)->setSelection(selection);
    return CPI::RC_OK;
}

RelaygateDevDataC::eRelaygateSelection RelaygateProxyC::getSelection()
{
    BSS::TSK::GuardC guard(m_mutex);
    return getDeviceData(true)->getSelection();
}

// Setting a number does not select it: connect uses it only while the selection is
// SELECTION_PHONE_NUMBER. The same holds for the server address, the frequency and the station
// number.
long RelaygateProxyC::setPhoneNumber(const char* number)
{
    return pushThenStore(number, &RelaygateControllerC::setPhoneNumber, &RelaygateDevDataC::setPhoneNumber);
}

long RelaygateProxyC::getPhoneNumber(char* buffer)
{
    BSS::TSK::GuardC guard(m_mutex);
    RelaygateControllerC* gateway = getGatewayController();
    // The gateway's own number has priority. If there is no gateway or it reports an error, the
    // stored number overwrites whatever the buffer holds, so the caller gets RC_OK either way and
    // cannot tell the source.
    if (gateway == nullptr || gateway->getCurrentPhoneNumber(buffer) != CPI::RC_OK) {
        std::strcpy(buffer, getDeviceData(true)->getPhoneNumber());
    }
    return CPI::RC_OK;
}

long RelaygateProxyC::setServerAdress(const char* address)
{
    return pushThenStore(address, &RelaygateControllerC::setServerAdress,
                         &RelaygateDevDataC::setServerAdress);
}

// Unlike getPhoneNumber, this does not ask the gateway and answers with the stored address.
long RelaygateProxyC::getServerAdress(char* buffer)
{
    BSS::TSK::GuardC guard(m_mutex);
    std::strcpy(buffer, getDeviceData(true)->getServerAdress());
    return CPI::RC_OK;
}

long RelaygateProxyC::setFrequency(double frequency)
{
    return pushThenStore(frequency, &RelaygateControllerC::setFrequency, &RelaygateDevDataC::setFrequency);
}

double RelaygateProxyC::getFrequency()
{
    BSS::TSK::GuardC guard(m_mutex);
    return getDeviceData(true)->getFrequency();
}

// The controller calls this setting setStation and the data object setStationNumber; both receive
// the same value.
long RelaygateProxyC::setStationNumber(unsigned short station)
{
    return pushThenStore(station, &RelaygateControllerC::setStation, &RelaygateDevDataC::setStationNumber);
}

unsigned short RelaygateProxyC::getStationNumber()
{
    BSS::TSK::GuardC guard(m_mutex);
    return getDeviceData(true)->getStationNumber();
}

long RelaygateProxyC::setProfile(unsigned char profile)
{
    return pushThenStore(profile, &RelaygateControllerC::setProfile, &RelaygateDevDataC::setProfile);
}

// The answer is the stored profile, last set through setProfile or loaded with the data; the
// gateway is not asked.
unsigned char RelaygateProxyC::getCurrentProfileNumber()
{
    BSS::TSK::GuardC guard(m_mutex);
    return getDeviceData(true)->getProfile();
}

// Dials with the stored value that the selection names. The mutex stays locked until the gateway
// returns, so other locking calls on this proxy wait for that long.
long RelaygateProxyC::connect()
{
    BSS::TSK::GuardC guard(m_mutex);
    const RelaygateDevDataC* data = getDeviceData(true);
    RelaygateControllerC* gateway = getGatewayController();
    if (gateway == nullptr) {
        return CPI::RC_NOTOK;
    }
    switch (data->getSelection()) {
    case RelaygateDevDataC::SELECTION_PHONE_NUMBER:
        // The argument's type picks the overload: text for a phone number, double for a frequency,
        // unsigned short for a station. Changing a getter's return type could therefore silently
        // choose another way to connect.
        return gateway->connect(data->getPhoneNumber());
    case RelaygateDevDataC::SELECTION_SERVER_ADDRESS:
        // A server address is text like a phone number, so it needs a method of its own name to be
        // told apart.
        return gateway->connectGPRS(data->getServerAdress());
    case RelaygateDevDataC::SELECTION_FREQUENCY:
        return gateway->connect(data->getFrequency());
    case RelaygateDevDataC::SELECTION_STATION_NUMBER:
        return gateway->connect(data->getStationNumber());
    case RelaygateDevDataC::SELECTION_NONE:
        break;
    }
    // Reached when nothing is selected, and also for an unknown stored value such as 7, which
    // getSelection turns into none. The gateway then connects without being given a target.
    return gateway->connect();
}

// The fallback RC_NOTOK matches what connect returns when there is no gateway.
long RelaygateProxyC::disconnect()
{
    return callController<RelaygateControllerC>(CPI::RC_NOTOK, &RelaygateControllerC::disconnect);
}

// With false as the fallback, a missing gateway does not show up as a connection.
bool RelaygateProxyC::isConnected()
{
    return callController<RelaygateControllerC>(false, &RelaygateControllerC::isGsmConnected);
}

long RelaygateProxyC::getProfile(unsigned char profile, ProfileEntryT& entry)
{
    return callController<RelaygateControllerC>(CPI::RC_OK, &RelaygateControllerC::getProfile, profile, entry);
}

long RelaygateProxyC::getProfileList(std::vector<ProfileEntryT>& entries)
{
    return callController<RelaygateControllerC>(CPI::RC_NA, &RelaygateControllerC::getProfileList, 0, entries);
}

long RelaygateProxyC::getCurrentUsedAccountStatus(unsigned char& account, unsigned long& creditUnits,
                                                  unsigned long& creditTime, char* service)
{
    return callController<RelaygateControllerC>(CPI::RC_NA, &RelaygateControllerC::getCurrentUsedAccountStatus,
                                                account, creditUnits, creditTime, service);
}

long RelaygateProxyC::getAccountProvider(unsigned char account, char* provider, char* name)
{
    return callController<RelaygateControllerC>(CPI::RC_NA, &RelaygateControllerC::getAccountProvider, account,
                                                provider, name);
}

long RelaygateProxyC::getInputMedium(eInputMedium& medium)
{
    return callController<RelaygateControllerC>(CPI::RC_NA, &RelaygateControllerC::getInputMedium, medium);
}

long RelaygateProxyC::getSignalStrength(unsigned char& strength, unsigned char& quality)
{
    return callController<RelaygateControllerC>(CPI::RC_NA, &RelaygateControllerC::getSignalStrength, strength,
                                                quality);
}

long RelaygateProxyC::getCurrentErrorRate(unsigned char& rate)
{
    return callController<RelaygateControllerC>(CPI::RC_NA, &RelaygateControllerC::getCurrentErrorRate, rate);
}

long RelaygateProxyC::getRelaygateStatus(char* deviceId, char* firmwareVersion, char* firmwareDate,
                                         char* serialNumber)
{
    return callController<RelaygateControllerC>(CPI::RC_NA, &RelaygateControllerC::getRelaygateStatus, deviceId,
                                                firmwareVersion, firmwareDate, serialNumber);
}

long RelaygateProxyC::enableFkp(bool enable)
{
    return callController<RelaygateControllerC>(CPI::RC_NOTOK, &RelaygateControllerC::enableFkp, enable);
}

bool RelaygateProxyC::isFKPApplied()
{
    return callController<RelaygateControllerC>(true, &RelaygateControllerC::isFKPApplied);
}

bool RelaygateProxyC::isDataFlowOn()
{
    return callController<RelaygateControllerC>(false, &RelaygateControllerC::isDataFlowOn);
}

// The result type is spelled out because a bare nullptr would be deduced as std::nullptr_t and not
// as a SubjectC pointer.
BSS::TSK::SubjectC* RelaygateProxyC::getStateEventSubject()
{
    return callController<RelaygateControllerC, BSS::TSK::SubjectC*>(nullptr,
                                                                     &RelaygateControllerC::getStateEventSubject);
}

} // namespace CCF::ITF
