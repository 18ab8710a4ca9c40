#pragma once
// GSM/GPRS phone and modem controller, as the phone proxies drive it. The
// command texts keep their caret sequences and place holders, which the
// controller expands.
#include "Cdv/Cdv_Com/CDV_COM_ConnectDevBase.h"

namespace CDV::COM {

class PhoneBaseC : public ConnectDevBaseC {
public:
    // 0 is a plain modem, other values phones.
    using PhoneTypeT = unsigned short;
    using PhoneConnElemT = unsigned short;

    using ConnectDevBaseC::ConnectDevBaseC;

    long connect() override = 0;
    long disconnect() override = 0;
    virtual long autoConnect() = 0;
    virtual long connectInternal() = 0;
    virtual long disconnectInternal(bool keepLink) = 0;
    virtual bool isGprsMode() = 0;

    virtual long getTAManufacturer(char* buffer, unsigned short size) = 0;
    virtual long getTAModelId(char* buffer, unsigned short size) = 0;
    virtual long getTAVersion(char* buffer, unsigned short size) = 0;
    virtual long getTANr(char* buffer, unsigned short size) = 0;
    virtual long getTASimNr(char* buffer, unsigned short size) = 0;
    virtual long getTANetOperator(char* buffer, unsigned short size) = 0;
    virtual long getTASignalQuality(unsigned short& quality, unsigned short& errorRate) = 0;
    virtual long getStatus(char* version, unsigned short versionSize, char* netOperator,
                           unsigned short netOperatorSize, unsigned short& signalQuality,
                           unsigned short& errorRate) = 0;
    // Waits at most `timeoutMs` for the answer; 0 waits the controller's
    // default time.
    virtual long sendUserCommand(char* command, unsigned long timeoutMs, char* answer, unsigned short size,
                                 bool echo) = 0;

    virtual void setCommandDial(const char* text) = 0;
    virtual void setCommandEscape(const char* text) = 0;
    virtual void setCommandHangup(const char* text) = 0;
    virtual void setCommandInit1(const char* text) = 0;
    virtual void setCommandInit2(const char* text) = 0;
    virtual void setCommandOnline(const char* text) = 0;
    virtual void setCommandInit1I(const char* text) = 0;
    virtual void setCommandInit2I(const char* text) = 0;
    virtual void setCommandDialI(const char* text) = 0;
    virtual void setApn(const char* text) = 0;
    virtual void setPin(const char* pin) = 0;
    virtual void setPuk(const char* puk) = 0;
    virtual void setUserCommand(const char* text) = 0;
    virtual void setConnectionElement(PhoneConnElemT element) = 0;
    virtual void setExpectPrefix(bool on) = 0;
    virtual void setGprsCmdValidity(bool on) = 0;
    virtual void setPhoneType(PhoneTypeT type) = 0;
    virtual void setSpeedValue(unsigned long value) = 0;
    virtual void setMissingSimPinOk(bool on) = 0;
    virtual void setStationName(const char16_t* name) = 0;

    virtual const char* getCommandDial() = 0;
    virtual const char* getCommandEscape() = 0;
    virtual const char* getCommandHangup() = 0;
    virtual const char* getCommandInit1() = 0;
    virtual const char* getCommandInit2() = 0;
    virtual const char* getCommandOnline() = 0;
    virtual const char* getCommandInit1I() = 0;
    virtual const char* getCommandInit2I() = 0;
    virtual const char* getCommandDialI() = 0;
    virtual const char* getApn() = 0;
    virtual const char* getPin() = 0;
    virtual const char* getPuk() = 0;
    virtual const char* getUserCommand() = 0;
    virtual bool getGprsCmdValidity() = 0;
    virtual PhoneTypeT getPhoneType() = 0;
    virtual PhoneConnElemT getConnectionElement() = 0;
    virtual unsigned long getSpeedValue() = 0;
};

} // namespace CDV::COM
