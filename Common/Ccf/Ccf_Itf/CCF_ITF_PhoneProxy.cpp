/*
 * Stands between callers and the controller of an AT-command phone or modem, and keeps the
 * settings usable while no controller exists. Settings go through a pair of templates: a write
 * reaches the live controller, if there is one, and the stored data, while a read prefers the
 * controller and falls back to the data. Once a controller has been created,
 * notifyControllerCreated() copies the stored settings into it. Connecting, status queries and US
 * programming bypass the data and answer RC_NA without a controller. The US proxy reuses this
 * machinery by overriding the data type, the controller factory and the notification. Traced user
 * commands are masked first, so that SIM codes stay out of the log.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyVisitor.h"
#include "Cdv/Cdv_Com/CDV_COM_DevControllerMaker.h"
#include "Cdv/Cdv_Com/CDV_COM_PhoneUSBase.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <type_traits>

namespace CCF::ITF {

using CDV::COM::PhoneBaseC;
using CDV::COM::PhoneUSBaseC;

namespace {

// The setting templates deduce one value type from both a controller method and a data method. If
// the two classes declared different types here, getPhoneType() and the connection element
// accessors would no longer compile, so the match is checked up front.
static_assert(std::is_same_v<PhoneDataC::PhoneTypeT, PhoneBaseC::PhoneTypeT>);
static_assert(std::is_same_v<PhoneDataC::PhoneConnElemT, PhoneBaseC::PhoneConnElemT>);

constexpr unsigned short PLAIN_MODEM = 0;

// The log object is a function-local static: it is constructed on first use and then shared by all
// proxies in the process.
BSS::DBG::DbgLogFileC& phoneTrace()
{
    static BSS::DBG::DbgLogFileC trace("phonetrc");
    return trace;
}

// The comparison is bounded by the record name length, and a result of 0 means the names are
// equal.
bool openNameIs(const char16_t* name, const char16_t* expected)
{
    return CDT::FIL::compareNames(name, expected, CDT::FIL::RECORD_NAME_LENGTH) == 0;
}

// Stars out the parameters of the commands that carry SIM codes (+CPIN,
// +CPIN2, +CPWD, +CLCK) up to the end of the command, so that codes the user
// types, not only the stored ones, stay out of the trace.
void hideSimCodeParameters(std::string& text)
{
    // The search runs on an upper-case copy so that "at+cpin=" is found too. Upper-casing goes
    // byte by byte, so an index into the copy is also valid in the original text, which keeps its
    // own case.
    std::string upper(text);
    for (char& c : upper) {
        // toupper() is undefined for negative values other than EOF, so the character is made
        // unsigned first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const char* command : {"+CPIN", "+CPWD", "+CLCK"}) {
        // Continues after a hit, because one line may chain several commands, as in
        // "+CPIN=1;+CLCK=2".
        for (size_t at = upper.find(command); at != std::string::npos; at = upper.find(command, at + 1)) {
            size_t equals = at + std::strlen(command);
            // Lets one pattern cover both +CPIN and +CPIN2; without this step the '2' would be
            // taken for a missing '=' and the code would stay readable.
            if (equals < upper.size() && upper[equals] == '2') {
                ++equals;
            }
            // Without a '=' there are no parameters to hide, so a query such as "+CPIN?" or an
            // answer such as "+CPIN: READY" stays readable in the trace. The bounds test comes
            // first because the command may end the text.
            if (equals >= upper.size() || upper[equals] != '=') {
                continue;
            }
            // The whole parameter list is starred, quotes and commas included, so the position of
            // the code within it does not matter. A ';' or a line end closes the command, and what
            // follows stays visible.
            for (size_t i = equals + 1; i < text.size() && text[i] != ';' && text[i] != '\r' && text[i] != '\n'; ++i) {
                text[i] = '*';
            }
        }
    }
}

} // namespace

// PhoneUSProxyC inherits this constructor, so a US phone starts with the same name.
PhoneProxyC::PhoneProxyC(DeviceProxyCollectionC* collection) : CnnctDevProxyC(collection)
{
    setName(u"Phone");
}

void PhoneProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitPhone(this);
}

// Virtual with a narrower return type in PhoneUSProxyC. The setting templates depend on that: they
// cast the result to the data class whose method they were given.
PhoneDataC* PhoneProxyC::getDeviceData(bool load)
{
    return dataOnDemand<PhoneDataC>(load);
}

PhoneBaseC* PhoneProxyC::getPhoneController()
{
    return getController<PhoneBaseC>();
}

// The factory method chosen here decides the controller class, so it has to fit the type that
// getPhoneController() asks for. The port number is narrowed to 16 bits for the factory.
CDV::COM::DevControllerC* PhoneProxyC::createDeviceController(CDV::COM::InBetweenPortC* port)
{
    return makeController(&CDV::COM::DevControllerMakerI::makePhone, port, static_cast<unsigned short>(getPortNum()));
}

// Uses the live phone type if there is a controller, else the stored one. PhoneUSProxyC overrides
// this, so the two values here concern the non-US proxy.
unsigned short PhoneProxyC::getDeviceType()
{
    return getPhoneType() == PLAIN_MODEM ? 1007 : 1008;
}

unsigned char PhoneProxyC::getConnectivityProps()
{
    // Internet mode is tested first and overrides auto connect. Without a controller isGprsMode()
    // answers false, so the result is then 24 or 6.
    if (isGprsMode()) {
        return 0;
    }
    return getAutoConnect() ? 24 : 6;
}

// Decided by the name in the open header alone; neither the phone type nor a controller plays a
// part.
bool PhoneProxyC::mayHaveBridgeDevice()
{
    BSS::TSK::GuardC guard(m_mutex);
    return openNameIs(m_openHeader.name, u"GSM") || openNameIs(m_openHeader.name, u"TDMA");
}

// Brings a new controller up to date with the stored settings, including those set while no
// controller existed. A setting added to this class with a stored value needs a line here too, or
// a new controller will not receive it.
void PhoneProxyC::notifyControllerCreated()
{
    BSS::TSK::GuardC guard(m_mutex);
    CnnctDevProxyC::notifyControllerCreated();
    // The base class is notified first, and only then is it asked whether settings may be pushed.
    // Not being ready and having no controller end the same way: nothing is pushed.
    PhoneBaseC* phone = readyForPush() ? getPhoneController() : nullptr;
    if (phone == nullptr) {
        return;
    }
    // Passes false, unlike the setting templates, so no load is requested here. The pointer is
    // used unchecked, which relies on readyForPush() being true only when the data is present.
    const PhoneDataC* data = getDeviceData(false);
    phone->setCheckDCD(data->getCheckDCD());
    phone->setCommandDial(data->getCommandDial());
    phone->setCommandEscape(data->getCommandEscape());
    phone->setCommandHangup(data->getCommandHangup());
    phone->setCommandInit1(data->getCommandInit1());
    phone->setCommandInit2(data->getCommandInit2());
    phone->setCommandOnline(data->getCommandOnline());
    phone->setConnectionElement(data->getConnectionElement());
    phone->setExpectPrefix(data->getExpectPrefix());
    phone->setApn(data->getApn());
    phone->setCommandInit1I(data->getCommandInit1I());
    phone->setCommandInit2I(data->getCommandInit2I());
    phone->setCommandDialI(data->getCommandDialI());
    phone->setGprsCmdValidity(data->getGprsCmdValidity());
    phone->setPhoneType(data->getPhoneType());
    phone->setPin(data->getPin());
    phone->setPuk(data->getPuk());
    phone->setUserCommand(data->getUserCommand());
    phone->setSpeedValue(data->getSpeedValue());
    phone->setMissingSimPinOk(data->getMissingSimPinOk());
    phone->setStationName(data->getStationName());
}

// This and the calls below hand the request to the controller and return its answer; the first
// argument of callController is the result given when there is none.
long PhoneProxyC::connect()
{
    return callController<PhoneBaseC>(CPI::RC_NA, &PhoneBaseC::connect);
}

long PhoneProxyC::disconnect()
{
    return callController<PhoneBaseC>(CPI::RC_NA, &PhoneBaseC::disconnect);
}

long PhoneProxyC::autoConnect()
{
    return callController<PhoneBaseC>(CPI::RC_NA, &PhoneBaseC::autoConnect);
}

long PhoneProxyC::connectDirect()
{
    return callController<PhoneBaseC>(CPI::RC_NA, &PhoneBaseC::connectInternal);
}

long PhoneProxyC::disconnectDirect()
{
    return callController<PhoneBaseC>(CPI::RC_NA, &PhoneBaseC::disconnectInternal, false);
}

// The fallback is false instead of a result code, so a proxy without a controller counts as not
// being in internet mode.
bool PhoneProxyC::isGprsMode()
{
    return callController<PhoneBaseC>(false, &PhoneBaseC::isGprsMode);
}

long PhoneProxyC::getTAManufacturer(char* buffer, unsigned short size)
{
    return callController<PhoneBaseC>(CPI::RC_NA, &PhoneBaseC::getTAManufacturer, buffer, size);
}

long PhoneProxyC::getTAModelId(char* buffer, unsigned short size)
{
    return callController<PhoneBaseC>(CPI::RC_NA, &PhoneBaseC::getTAModelId, buffer, size);
}

long PhoneProxyC::getTAVersion(char* buffer, unsigned short size)
{
    return callController<PhoneBaseC>(CPI::RC_NA, &PhoneBaseC::getTAVersion, buffer, size);
}

long PhoneProxyC::getTANr(char* buffer, unsigned short size)
{
    return callController<PhoneBaseC>(CPI::RC_NA, &PhoneBaseC::getTANr, buffer, size);
}

long PhoneProxyC::getTASimNr(char* buffer, unsigned short size)
{
    return callController<PhoneBaseC>(CPI::RC_NA, &PhoneBaseC::getTASimNr, buffer, size);
}

long PhoneProxyC::getTANetOperator(char* buffer, unsigned short size)
{
    return callController<PhoneBaseC>(CPI::RC_NA, &PhoneBaseC::getTANetOperator, buffer, size);
}

long PhoneProxyC::getTASignalQuality(unsigned short& quality, unsigned short& errorRate)
{
    return callController<PhoneBaseC>(CPI::RC_NA, &PhoneBaseC::getTASignalQuality, quality, errorRate);
}

long PhoneProxyC::getStatus(char* version, unsigned short versionSize, char* netOperator,
                            unsigned short netOperatorSize, unsigned short& signalQuality, unsigned short& errorRate)
{
    return callController<PhoneBaseC>(CPI::RC_NA, &PhoneBaseC::getStatus, version, versionSize, netOperator,
                                      netOperatorSize, signalQuality, errorRate);
}

// Takes the text by value, so the caller's command or answer is not altered. Two passes complement
// each other: the first stars command parameters, whatever code was typed; the second stars the
// stored codes wherever they appear, such as in an echo. With a stored PIN of 1234, "OK 1234"
// becomes "OK ****".
std::string PhoneProxyC::hideSimCodes(std::string shown)
{
    hideSimCodeParameters(shown);
    const PhoneDataC* data = getDeviceData(true);
    for (const char* secret : {data->getPin(), data->getPuk()}) {
        const size_t length = std::strlen(secret);
        // An empty code must be skipped: find() matches an empty string at the position where it
        // starts, and advancing by a length of 0 would loop forever.
        if (length == 0) {
            continue;
        }
        // The replacement has the same length as the code, so the search can resume right behind
        // the stars.
        for (size_t at = shown.find(secret); at != std::string::npos; at = shown.find(secret, at + length)) {
            shown.replace(at, length, length, '*');
        }
    }
    return shown;
}

// The mutex stays held while the phone is waited for, so other calls that take it block until the
// answer or the timeout. Without a controller the call returns RC_NA and traces nothing.
long PhoneProxyC::sendUserCommand(char* command, unsigned long timeoutMs, char* answer, unsigned short answerSize)
{
    BSS::TSK::GuardC guard(m_mutex);
    PhoneBaseC* phone = getPhoneController();
    if (phone == nullptr) {
        return CPI::RC_NA;
    }
    // A user command may carry the SIM codes (and the phone echoes it), so
    // they are starred out of the trace.
    const std::string shownCommand = hideSimCodes(command != nullptr ? command : "");
    phoneTrace().logPrintf("phoneProxy.sendUserCommand: command '%s' (%ld)\n", shownCommand.c_str(),
                           static_cast<long>(timeoutMs));
    const long rc = phone->sendUserCommand(command, timeoutMs, answer, answerSize, true);
    if (answerSize > 0) {
        // Ends the answer within the caller's buffer before it is read as a C string for the
        // trace; with a size of 8 the zero goes to index 7. A full buffer thus loses its last
        // character, and a size of 0 leaves the buffer untouched.
        answer[answerSize - 1] = '\0';
        phoneTrace().logPrintf("phoneProxy.sendUserCommand: answer  '%s'\n", hideSimCodes(answer).c_str());
    }
    return rc;
}

// ControllerT and DataT are deduced from the method pointers, so the US setters reuse this with
// their own classes. The body is defined in this source file, so new uses of the template belong
// here as well.
template <class ValueT, class ControllerT, class DataT>
long PhoneProxyC::setPhoneSetting(ValueT value, void (ControllerT::*push)(ValueT), void (DataT::*store)(ValueT))
{
    BSS::TSK::GuardC guard(m_mutex);
    auto* data = static_cast<DataT*>(getDeviceData(true));
    // A missing controller is no error: the value is still stored and RC_OK returned, and
    // notifyControllerCreated() delivers it later. The push returns nothing, so RC_OK does not say
    // that the phone accepted the value.
    if (auto* phone = getController<ControllerT>()) {
        (phone->*push)(value);
    }
    (data->*store)(value);
    return CPI::RC_OK;
}

// The counterpart of setPhoneSetting(): the controller's value wins over the stored one.
template <class ValueT, class ControllerT, class DataT>
ValueT PhoneProxyC::getPhoneSetting(ValueT (ControllerT::*live)(), ValueT (DataT::*stored)() const)
{
    BSS::TSK::GuardC guard(m_mutex);
    // The data is requested even if the controller ends up answering, so a read may trigger a
    // load.
    auto* data = static_cast<DataT*>(getDeviceData(true));
    if (auto* phone = getController<ControllerT>()) {
        return (phone->*live)();
    }
    return (data->*stored)();
}

long PhoneProxyC::setGprsCmdValidity(bool on)
{
    return setPhoneSetting(on, &PhoneBaseC::setGprsCmdValidity, &PhoneDataC::setGprsCmdValidity);
}

long PhoneProxyC::setApn(const char* text)
{
    return setPhoneSetting(text, &PhoneBaseC::setApn, &PhoneDataC::setApn);
}

// Storing the code also matters to the trace, because hideSimCodes() looks for the stored PIN and
// PUK in the text.
long PhoneProxyC::setPin(const char* pin)
{
    return setPhoneSetting(pin, &PhoneBaseC::setPin, &PhoneDataC::setPin);
}

long PhoneProxyC::setPuk(const char* puk)
{
    return setPhoneSetting(puk, &PhoneBaseC::setPuk, &PhoneDataC::setPuk);
}

long PhoneProxyC::setUserCommand(const char* text)
{
    return setPhoneSetting(text, &PhoneBaseC::setUserCommand, &PhoneDataC::setUserCommand);
}

long PhoneProxyC::setCommandInit1(const char* text)
{
    return setPhoneSetting(text, &PhoneBaseC::setCommandInit1, &PhoneDataC::setCommandInit1);
}

long PhoneProxyC::setCommandInit2(const char* text)
{
    return setPhoneSetting(text, &PhoneBaseC::setCommandInit2, &PhoneDataC::setCommandInit2);
}

long PhoneProxyC::setCommandInit1I(const char* text)
{
    return setPhoneSetting(text, &PhoneBaseC::setCommandInit1I, &PhoneDataC::setCommandInit1I);
}

long PhoneProxyC::setCommandInit2I(const char* text)
{
    return setPhoneSetting(text, &PhoneBaseC::setCommandInit2I, &PhoneDataC::setCommandInit2I);
}

long PhoneProxyC::setCommandDial(const char* text)
{
    return setPhoneSetting(text, &PhoneBaseC::setCommandDial, &PhoneDataC::setCommandDial);
}

long PhoneProxyC::setCommandDialI(const char* text)
{
    return setPhoneSetting(text, &PhoneBaseC::setCommandDialI, &PhoneDataC::setCommandDialI);
}

long PhoneProxyC::setCommandHangup(const char* text)
{
    return setPhoneSetting(text, &PhoneBaseC::setCommandHangup, &PhoneDataC::setCommandHangup);
}

long PhoneProxyC::setCommandEscape(const char* text)
{
    return setPhoneSetting(text, &PhoneBaseC::setCommandEscape, &PhoneDataC::setCommandEscape);
}

long PhoneProxyC::setCommandOnline(const char* text)
{
    return setPhoneSetting(text, &PhoneBaseC::setCommandOnline, &PhoneDataC::setCommandOnline);
}

long PhoneProxyC::setConnectionElement(PhoneConnElemT element)
{
    return setPhoneSetting(element, &PhoneBaseC::setConnectionElement, &PhoneDataC::setConnectionElement);
}

long PhoneProxyC::setSpeedValue(unsigned long value)
{
    return setPhoneSetting(value, &PhoneBaseC::setSpeedValue, &PhoneDataC::setSpeedValue);
}

// Written to both the controller and the data, but getStationName() reads back the stored copy.
long PhoneProxyC::setStationName(const char16_t* name)
{
    return setPhoneSetting(name, &PhoneBaseC::setStationName, &PhoneDataC::setStationName);
}

bool PhoneProxyC::getGprsCmdValidity()
{
    return getPhoneSetting(&PhoneBaseC::getGprsCmdValidity, &PhoneDataC::getGprsCmdValidity);
}

const char* PhoneProxyC::getApn()
{
    return getPhoneSetting(&PhoneBaseC::getApn, &PhoneDataC::getApn);
}

const char* PhoneProxyC::getPin()
{
    return getPhoneSetting(&PhoneBaseC::getPin, &PhoneDataC::getPin);
}

const char* PhoneProxyC::getPuk()
{
    return getPhoneSetting(&PhoneBaseC::getPuk, &PhoneDataC::getPuk);
}

const char* PhoneProxyC::getUserCommand()
{
    return getPhoneSetting(&PhoneBaseC::getUserCommand, &PhoneDataC::getUserCommand);
}

const char* PhoneProxyC::getCommandInit1()
{
    return getPhoneSetting(&PhoneBaseC::getCommandInit1, &PhoneDataC::getCommandInit1);
}

const char* PhoneProxyC::getCommandInit2()
{
    return getPhoneSetting(&PhoneBaseC::getCommandInit2, &PhoneDataC::getCommandInit2);
}

const char* PhoneProxyC::getCommandInit1I()
{
    return getPhoneSetting(&PhoneBaseC::getCommandInit1I, &PhoneDataC::getCommandInit1I);
}

const char* PhoneProxyC::getCommandInit2I()
{
    return getPhoneSetting(&PhoneBaseC::getCommandInit2I, &PhoneDataC::getCommandInit2I);
}

const char* PhoneProxyC::getCommandDial()
{
    return getPhoneSetting(&PhoneBaseC::getCommandDial, &PhoneDataC::getCommandDial);
}

const char* PhoneProxyC::getCommandDialI()
{
    return getPhoneSetting(&PhoneBaseC::getCommandDialI, &PhoneDataC::getCommandDialI);
}

const char* PhoneProxyC::getCommandHangup()
{
    return getPhoneSetting(&PhoneBaseC::getCommandHangup, &PhoneDataC::getCommandHangup);
}

const char* PhoneProxyC::getCommandEscape()
{
    return getPhoneSetting(&PhoneBaseC::getCommandEscape, &PhoneDataC::getCommandEscape);
}

const char* PhoneProxyC::getCommandOnline()
{
    return getPhoneSetting(&PhoneBaseC::getCommandOnline, &PhoneDataC::getCommandOnline);
}

// There is no matching setter in this class; the controller gets its type from the stored data in
// notifyControllerCreated().
PhoneProxyC::PhoneTypeT PhoneProxyC::getPhoneType()
{
    return getPhoneSetting(&PhoneBaseC::getPhoneType, &PhoneDataC::getPhoneType);
}

PhoneProxyC::PhoneConnElemT PhoneProxyC::getConnectionElement()
{
    return getPhoneSetting(&PhoneBaseC::getConnectionElement, &PhoneDataC::getConnectionElement);
}

unsigned long PhoneProxyC::getSpeedValue()
{
    return getPhoneSetting(&PhoneBaseC::getSpeedValue, &PhoneDataC::getSpeedValue);
}

// Differs from the other getters: it reads the stored name even when a controller exists, so it
// does not go through getPhoneSetting().
const char16_t* PhoneProxyC::getStationName()
{
    BSS::TSK::GuardC guard(m_mutex);
    return getDeviceData(true)->getStationName();
}

// Overridden so that a visitor can tell a US phone from the general one without a cast.
void PhoneUSProxyC::accept(DeviceProxyVisitorC* visitor)
{
    visitor->visitPhoneUS(this);
}

// Returning the US data class here is what makes the cast in the setting templates valid for the
// three class settings below.
PhoneUSDataC* PhoneUSProxyC::getDeviceData(bool load)
{
    return dataOnDemand<PhoneUSDataC>(load);
}

CDV::COM::DevControllerC* PhoneUSProxyC::createDeviceController(CDV::COM::InBetweenPortC* port)
{
    return makeController(&CDV::COM::DevControllerMakerI::makePhoneUS, port, static_cast<unsigned short>(getPortNum()));
}

// Takes the mutex and then calls the base version, which takes it again, so the mutex has to allow
// the same thread to lock it twice.
void PhoneUSProxyC::notifyControllerCreated()
{
    BSS::TSK::GuardC guard(m_mutex);
    PhoneProxyC::notifyControllerCreated();
    // The checks are repeated because the base version may have returned early without reporting
    // it. The common settings are pushed before the three US ones.
    auto* phone = readyForPush() ? getController<PhoneUSBaseC>() : nullptr;
    if (phone == nullptr) {
        return;
    }
    const PhoneUSDataC* data = getDeviceData(false);
    phone->setBurstClass(data->getBurstClass());
    phone->setAmpsClass(data->getAmpsClass());
    phone->setTdma800Class(data->getTdma800Class());
}

// The method pointers name the US classes, so the template asks for a US controller and casts the
// data to PhoneUSDataC.
unsigned char PhoneUSProxyC::getBurstClass()
{
    return getPhoneSetting(&PhoneUSBaseC::getBurstClass, &PhoneUSDataC::getBurstClass);
}

unsigned char PhoneUSProxyC::getAmpsClass()
{
    return getPhoneSetting(&PhoneUSBaseC::getAmpsClass, &PhoneUSDataC::getAmpsClass);
}

unsigned char PhoneUSProxyC::getTdma800Class()
{
    return getPhoneSetting(&PhoneUSBaseC::getTdma800Class, &PhoneUSDataC::getTdma800Class);
}

long PhoneUSProxyC::setBurstClass(unsigned char value)
{
    return setPhoneSetting(value, &PhoneUSBaseC::setBurstClass, &PhoneUSDataC::setBurstClass);
}

long PhoneUSProxyC::setAmpsClass(unsigned char value)
{
    return setPhoneSetting(value, &PhoneUSBaseC::setAmpsClass, &PhoneUSDataC::setAmpsClass);
}

long PhoneUSProxyC::setTdma800Class(unsigned char value)
{
    return setPhoneSetting(value, &PhoneUSBaseC::setTdma800Class, &PhoneUSDataC::setTdma800Class);
}

long PhoneUSProxyC::getTAModelIdAndDesc(char* buffer, unsigned short size)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::getTAModelIdAndDesc, buffer, size);
}

long PhoneUSProxyC::getTAKRD(char* buffer, unsigned short size)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::getTAKRD, buffer, size);
}

long PhoneUSProxyC::getTAESN(char* buffer, unsigned short size)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::getTAESN, buffer, size);
}

long PhoneUSProxyC::getTAMIN(char* buffer, unsigned short size)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::getTAMIN, buffer, size);
}

long PhoneUSProxyC::getTASID(char* buffer, unsigned short size)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::getTASID, buffer, size);
}

long PhoneUSProxyC::getTAAOLC(char* buffer, unsigned short size)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::getTAAOLC, buffer, size);
}

long PhoneUSProxyC::getTABAND(char* buffer, unsigned short size)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::getTABAND, buffer, size);
}

long PhoneUSProxyC::getTAIPCH(char* buffer, unsigned short size)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::getTAIPCH, buffer, size);
}

long PhoneUSProxyC::getTASPCH(char* buffer, unsigned short size)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::getTASPCH, buffer, size);
}

long PhoneUSProxyC::getTASOC(char* buffer, unsigned short size)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::getTASOC, buffer, size);
}

// Unlike the setters built on setPhoneSetting(), this and the following ones return the phone's
// own result. A value given while there is no controller is dropped, not delivered later, so the
// caller has to repeat the call after RC_NA.
long PhoneUSProxyC::setTAAKEY(const char* value)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::setTAAKEY, value);
}

long PhoneUSProxyC::setTAAOLC(const char* value)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::setTAAOLC, value);
}

long PhoneUSProxyC::setTABAND(const char* value)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::setTABAND, value);
}

long PhoneUSProxyC::setTAMIN(const char* value)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::setTAMIN, value);
}

long PhoneUSProxyC::setTAIPCH(const char* value)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::setTAIPCH, value);
}

long PhoneUSProxyC::setTASID(const char* value)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::setTASID, value);
}

long PhoneUSProxyC::setTASOC(const char* value)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::setTASOC, value);
}

long PhoneUSProxyC::setTASPCH(const char* value)
{
    return callController<PhoneUSBaseC>(CPI::RC_NA, &PhoneUSBaseC::setTASPCH, value);
}

} // namespace CCF::ITF
