/*
 * Holds a phone's settings as plain values and fixed-size text arrays inside the object, with
 * defaults from the member initializers and then from the constructors. The setters do not check a
 * value against the other settings. The protected fields methods move the values through an
 * archive, PhoneUSDataC adding its own after those of PhoneDataC. The getters of texts return
 * pointers into the object, so the text changes under a caller when it is set again.
 */
#pragma once
// Stored settings of a GSM/GPRS phone or modem and of a US cellular phone.
// The SIM PIN and PUK are kept as the user entered them (the phone needs
// them on every start) and are never written to a log or a trace.
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "os/FixedText.h"

namespace CCF::ITF {

class PhoneDataC : public CnnctDevDataC {
public:
    // The phone controller's phone type (0 a plain modem) and connection
    // element; their meanings belong to the controller.
    using PhoneTypeT = unsigned short;
    using PhoneConnElemT = unsigned short;

    static constexpr unsigned short SIM_CODE_SIZE = 48;
    // Size of the APN and command arrays and also the length that fields gives the archive for
    // most of them. The two must stay equal: with a shorter array the archive would be told of
    // room that is not there.
    static constexpr unsigned short TEXT_SIZE = 96;
    // Room for 16 characters and the closing zero.
    static constexpr unsigned short STATION_NAME_LENGTH = 17;

    // Sets the inherited baud rate, local option and auto connect as well as six command texts;
    // the other members declared here start from their initializers below.
    PhoneDataC();

    bool getExpectPrefix() const { return m_expectPrefix; }
    void setExpectPrefix(bool on) { m_expectPrefix = on; }
    bool getCmdWithQMark() const { return m_cmdWithQMark; }
    void setCmdWithQMark(bool on) { m_cmdWithQMark = on; }
    bool getExpectStrictPrefix() const { return m_expectStrictPrefix; }
    void setExpectStrictPrefix(bool on) { m_expectStrictPrefix = on; }
    bool getCheckDCD() const { return m_checkDCD; }
    void setCheckDCD(bool on) { m_checkDCD = on; }
    bool getMissingSimPinOk() const { return m_missingSimPinOk; }
    void setMissingSimPinOk(bool on) { m_missingSimPinOk = on; }
    bool getGprsCmdValidity() const { return m_gprsCmdValidity; }
    void setGprsCmdValidity(bool on) { m_gprsCmdValidity = on; }
    unsigned long getSpeedValue() const { return m_speedValue; }
    void setSpeedValue(unsigned long value) { m_speedValue = value; }
    PhoneTypeT getPhoneType() const { return m_phoneType; }
    void setPhoneType(PhoneTypeT type) { m_phoneType = type; }
    PhoneConnElemT getConnectionElement() const { return m_connectionElement; }
    void setConnectionElement(PhoneConnElemT element) { m_connectionElement = element; }

    const char* getPin() const { return m_pin; }
    void setPin(const char* pin) { OS::copyText(m_pin, pin); }
    const char* getPuk() const { return m_puk; }
    void setPuk(const char* puk) { OS::copyText(m_puk, puk); }
    const char* getApn() const { return m_apn; }
    void setApn(const char* text) { OS::copyText(m_apn, text); }
    const char* getCommandInit1I() const { return m_init1I; }
    void setCommandInit1I(const char* text) { OS::copyText(m_init1I, text); }
    const char* getCommandInit2I() const { return m_init2I; }
    void setCommandInit2I(const char* text) { OS::copyText(m_init2I, text); }
    const char* getCommandDialI() const { return m_dialI; }
    void setCommandDialI(const char* text) { OS::copyText(m_dialI, text); }
    const char* getCommandInit1() const { return m_init1; }
    void setCommandInit1(const char* text) { OS::copyText(m_init1, text); }
    const char* getCommandInit2() const { return m_init2; }
    void setCommandInit2(const char* text) { OS::copyText(m_init2, text); }
    const char* getCommandDial() const { return m_dial; }
    void setCommandDial(const char* text) { OS::copyText(m_dial, text); }
    const char* getCommandHangup() const { return m_hangup; }
    void setCommandHangup(const char* text) { OS::copyText(m_hangup, text); }
    const char* getCommandEscape() const { return m_escape; }
    void setCommandEscape(const char* text) { OS::copyText(m_escape, text); }
    const char* getCommandOnline() const { return m_online; }
    void setCommandOnline(const char* text) { OS::copyText(m_online, text); }
    const char* getUserCommand() const { return m_userCommand; }
    void setUserCommand(const char* text) { OS::copyText(m_userCommand, text); }
    const char16_t* getStationName() const { return m_stationName; }
    // Keeps at most 16 characters.
    void setStationName(const char16_t* name);

protected:
    [[nodiscard]] long fields(RecordArchiveC& archive) override;

private:
    bool m_expectPrefix = true;
    bool m_cmdWithQMark = false;
    bool m_expectStrictPrefix = false;
    bool m_checkDCD = true;
    bool m_missingSimPinOk = false;
    // Missing from version 4 records: reading one leaves the value the object had, which is false
    // in a new object.
    bool m_gprsCmdValidity = false;
    // Separate from the baud rate, which the constructor also sets to 9600: setting one does not
    // change the other. It goes to the archive as uint32_t, because unsigned long is 64 bits wide
    // on some platforms.
    unsigned long m_speedValue = 9600;
    // The default is not the plain modem, which would be 0.
    PhoneTypeT m_phoneType = 2;
    PhoneConnElemT m_connectionElement = 1;
    char m_pin[SIM_CODE_SIZE] = {};
    char m_puk[SIM_CODE_SIZE] = {};
    char m_apn[TEXT_SIZE] = {};
    char m_init1I[TEXT_SIZE] = {};
    char m_init2I[TEXT_SIZE] = {};
    char m_dialI[TEXT_SIZE] = {};
    char m_init1[TEXT_SIZE] = {};
    char m_init2[TEXT_SIZE] = {};
    char m_dial[TEXT_SIZE] = {};
    char m_hangup[TEXT_SIZE] = {};
    // Stands among the commands here but comes last in the phone block: the record order is set by
    // fields, not by the order of these members.
    char m_escape[TEXT_SIZE] = {};
    char m_online[TEXT_SIZE] = {};
    char m_userCommand[TEXT_SIZE] = {};
    char16_t m_stationName[STATION_NAME_LENGTH] = {};
};

// Differs from PhoneDataC in its initialisation commands and in three more stored numbers; the
// handling of the two phone block versions is inherited.
class PhoneUSDataC : public PhoneDataC {
public:
    PhoneUSDataC();

    unsigned char getBurstClass() const { return m_burstClass; }
    void setBurstClass(unsigned char value) { m_burstClass = value; }
    unsigned char getAmpsClass() const { return m_ampsClass; }
    void setAmpsClass(unsigned char value) { m_ampsClass = value; }
    unsigned char getTdma800Class() const { return m_tdma800Class; }
    void setTdma800Class(unsigned char value) { m_tdma800Class = value; }

protected:
    // Passes the result of PhoneDataC::fields on to block together with the three numbers below,
    // so the phone settings come first in the record.
    [[nodiscard]] long fields(RecordArchiveC& archive) override;

private:
    // These three go to the archive in this order, each as an unsigned char; another order or a
    // wider type would no longer match records already stored.
    unsigned char m_burstClass = 4;
    unsigned char m_ampsClass = 4;
    unsigned char m_tdma800Class = 4;
};

} // namespace CCF::ITF
