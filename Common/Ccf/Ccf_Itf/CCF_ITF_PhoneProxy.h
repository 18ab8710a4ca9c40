#pragma once
// Proxies of AT-command modems and cellular phones: the GSM/GPRS phone or
// plain modem, and the US cellular (CDMA/TDMA) phone. The SIM PIN and PUK
// are passed to the phone and stored, never written to a log.
#include "Ccf/Ccf_Itf/CCF_ITF_CDDevProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneData.h"

#include <string>

namespace CDV::COM {
class PhoneBaseC;
class PhoneUSBaseC;
} // namespace CDV::COM

namespace CCF::ITF {

class PhoneProxyC : public CnnctDevProxyC {
public:
    using PhoneTypeT = PhoneDataC::PhoneTypeT;
    using PhoneConnElemT = PhoneDataC::PhoneConnElemT;

    explicit PhoneProxyC(DeviceProxyCollectionC* collection);

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 12; }
    // 1007 a plain modem, 1008 a phone.
    unsigned short getDeviceType() override;
    // 0 in internet mode, else 24 with auto connect and 6 without.
    unsigned char getConnectivityProps() override;
    void notifyControllerCreated() override;
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    PhoneDataC* getDeviceData(bool load) override;
    // Only the two generic entries may be reached over a Bluetooth bridge.
    bool mayHaveBridgeDevice() override;
    [[nodiscard]] virtual long getTANetOperator(char* buffer, unsigned short size);

    [[nodiscard]] long connect() override;
    [[nodiscard]] long disconnect() override;
    [[nodiscard]] long autoConnect();
    [[nodiscard]] long connectDirect();
    [[nodiscard]] long disconnectDirect();
    bool isGprsMode();

    [[nodiscard]] long getTAManufacturer(char* buffer, unsigned short size);
    [[nodiscard]] long getTAModelId(char* buffer, unsigned short size);
    [[nodiscard]] long getTAVersion(char* buffer, unsigned short size);
    [[nodiscard]] long getTANr(char* buffer, unsigned short size);
    [[nodiscard]] long getTASimNr(char* buffer, unsigned short size);
    [[nodiscard]] long getTASignalQuality(unsigned short& quality, unsigned short& errorRate);
    [[nodiscard]] long getStatus(char* version, unsigned short versionSize, char* netOperator, unsigned short netOperatorSize,
                   unsigned short& signalQuality, unsigned short& errorRate);
    // Sends the zero-terminated command and waits up to `timeoutMs` for the
    // answer (0: the phone's own wait of 10 s).
    [[nodiscard]] long sendUserCommand(char* command, unsigned long timeoutMs, char* answer, unsigned short answerSize);

    [[nodiscard]] long setGprsCmdValidity(bool on);
    [[nodiscard]] long setApn(const char* text);
    [[nodiscard]] long setPin(const char* pin);
    [[nodiscard]] long setPuk(const char* puk);
    [[nodiscard]] long setUserCommand(const char* text);
    [[nodiscard]] long setCommandInit1(const char* text);
    [[nodiscard]] long setCommandInit2(const char* text);
    [[nodiscard]] long setCommandInit1I(const char* text);
    [[nodiscard]] long setCommandInit2I(const char* text);
    [[nodiscard]] long setCommandDial(const char* text);
    [[nodiscard]] long setCommandDialI(const char* text);
    [[nodiscard]] long setCommandHangup(const char* text);
    [[nodiscard]] long setCommandEscape(const char* text);
    [[nodiscard]] long setCommandOnline(const char* text);
    [[nodiscard]] long setConnectionElement(PhoneConnElemT element);
    [[nodiscard]] long setSpeedValue(unsigned long value);
    [[nodiscard]] long setStationName(const char16_t* name);

    bool getGprsCmdValidity();
    const char* getApn();
    const char* getPin();
    const char* getPuk();
    const char* getUserCommand();
    const char* getCommandInit1();
    const char* getCommandInit2();
    const char* getCommandInit1I();
    const char* getCommandInit2I();
    const char* getCommandDial();
    const char* getCommandDialI();
    const char* getCommandHangup();
    const char* getCommandEscape();
    const char* getCommandOnline();
    PhoneTypeT getPhoneType();
    PhoneConnElemT getConnectionElement();
    unsigned long getSpeedValue();
    const char16_t* getStationName();

protected:
    CDV::COM::PhoneBaseC* getPhoneController();
    // A text to be logged with the stored PIN and PUK, and the parameters of
    // the commands that carry SIM codes, starred out.
    std::string hideSimCodes(std::string shown);

    template <class ValueT, class ControllerT, class DataT>
    [[nodiscard]] long setPhoneSetting(ValueT value, void (ControllerT::*push)(ValueT), void (DataT::*store)(ValueT));
    template <class ValueT, class ControllerT, class DataT>
    ValueT getPhoneSetting(ValueT (ControllerT::*live)(), ValueT (DataT::*stored)() const);
};

class PhoneUSProxyC : public PhoneProxyC {
public:
    using PhoneProxyC::PhoneProxyC;

    void accept(DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return 13; }
    unsigned short getDeviceType() override { return 1009; }
    void notifyControllerCreated() override;
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    PhoneUSDataC* getDeviceData(bool load) override;

    unsigned char getBurstClass();
    unsigned char getAmpsClass();
    unsigned char getTdma800Class();
    [[nodiscard]] long setBurstClass(unsigned char value);
    [[nodiscard]] long setAmpsClass(unsigned char value);
    [[nodiscard]] long setTdma800Class(unsigned char value);

    // Identity and programming go to the phone only: RC_NA without it,
    // else its answer; nothing is stored.
    [[nodiscard]] long getTAModelIdAndDesc(char* buffer, unsigned short size);
    [[nodiscard]] long getTAKRD(char* buffer, unsigned short size);
    [[nodiscard]] long getTAESN(char* buffer, unsigned short size);
    [[nodiscard]] long getTAMIN(char* buffer, unsigned short size);
    [[nodiscard]] long getTASID(char* buffer, unsigned short size);
    [[nodiscard]] long getTAAOLC(char* buffer, unsigned short size);
    [[nodiscard]] long getTABAND(char* buffer, unsigned short size);
    [[nodiscard]] long getTAIPCH(char* buffer, unsigned short size);
    [[nodiscard]] long getTASPCH(char* buffer, unsigned short size);
    [[nodiscard]] long getTASOC(char* buffer, unsigned short size);
    // The authentication key is passed on, never stored.
    [[nodiscard]] long setTAAKEY(const char* value);
    [[nodiscard]] long setTAAOLC(const char* value);
    [[nodiscard]] long setTABAND(const char* value);
    [[nodiscard]] long setTAMIN(const char* value);
    [[nodiscard]] long setTAIPCH(const char* value);
    [[nodiscard]] long setTASID(const char* value);
    [[nodiscard]] long setTASOC(const char* value);
    [[nodiscard]] long setTASPCH(const char* value);
};

} // namespace CCF::ITF
