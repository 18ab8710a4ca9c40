#pragma once
// GSM/GPRS phone and data modem on one serial port. The phone's own control
// task detects and initialises it, unlocks the SIM, waits for the network,
// dials the configured station (or brings up the packet-data call of the PPP
// link), answers incoming calls and hangs up; every step is reported as a
// cooked event code on the state event subject (event 0, the code as
// parameter). Commands are texts of a small language: "^M" ends a command,
// "^#" inserts the number (or the APN in GPRS mode), "^N" the APN, "^S" and
// "^C" the bearer codes, "~" pauses, "+++" and "///" are escapes.
#include "Bss/Bss_Bio/BSS_BIO_SimpleBuffer.h"
#include "Cdv/Cdv_Com/CDV_COM_ConnectDevBase.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>

namespace CDV::COM {

class PhoneCtrlTaskC;
class URCProcC;

class PhoneBaseC : public ConnectDevBaseC {
public:
    // Bearer protocol of the data call; 0 is a modem without SIM and
    // network.
    using PhoneTypeT = unsigned short;
    static constexpr PhoneTypeT PT_NO_NETWORK = 0;
    static constexpr PhoneTypeT PT_ANALOGUE = 1;
    static constexpr PhoneTypeT PT_V110 = 2;
    static constexpr PhoneTypeT PT_V120 = 3;
    // Connection element of the bearer service; CE_NONE inserts nothing.
    using PhoneConnElemT = unsigned short;
    static constexpr PhoneConnElemT CE_TRANSPARENT = 0;
    static constexpr PhoneConnElemT CE_NON_TRANSPARENT = 1;
    static constexpr PhoneConnElemT CE_NONE = 0xFFFF;
    // A speed that inserts nothing for "^S".
    static constexpr unsigned long NO_SPEED = 0xFFFFFFFF;

    enum PhoneEventPrioT : int { PRIO_RESULT = 0, PRIO_STATE = 1, PRIO_INFO = 2, PRIO_FORCED = 3 };
    enum PhoneOperationT : int { OP_NONE = 0, OP_CONNECT = 1, OP_DISCONNECT = 2, OP_ANSWER = 3, OP_INIT2 = 4, OP_QUERY = 5 };

    // Result and event codes of the phones.
    static constexpr long RC_PHONE_CONNECT = 0x0370000B;
    static constexpr long RC_PHONE_RING = 0x0370000C;
    static constexpr long RC_PHONE_NO_CARRIER = 0x0370000D;
    static constexpr long RC_PHONE_UNBLOCK_RETRYING = 0x0370000E;
    static constexpr long RC_PHONE_UNBLOCK_RECOVERED = 0x0370000F;
    static constexpr long RC_PHONE_ERROR = 0x03700010;
    static constexpr long RC_PHONE_NO_ANSWER = 0x03700011;
    static constexpr long RC_PHONE_NO_DIALTONE = 0x03700012;
    static constexpr long RC_PHONE_BUSY = 0x03700013;
    static constexpr long RC_PHONE_DIALING = 0x03700014;
    static constexpr long RC_PHONE_NOT_INIT = 0x03700015;
    static constexpr long RC_PHONE_NOT_READY = 0x03700016;
    static constexpr long RC_PHONE_PIN_FAILED = 0x03700017;
    static constexpr long RC_PHONE_PUK_FAILED = 0x03700018;
    static constexpr long RC_PHONE_PIN_MISSING = 0x03700019;
    static constexpr long RC_PHONE_PUK_MISSING = 0x0370001A;
    static constexpr long RC_PHONE_SIM_LOCKED = 0x0370001B;
    static constexpr long RC_PHONE_NO_NUMBER = 0x0370001C;
    static constexpr long RC_PHONE_NOT_REGISTERED = 0x0370001D;
    static constexpr long RC_PHONE_SEARCHING = 0x0370001E;
    static constexpr long RC_PHONE_REG_DENIED = 0x0370001F;
    static constexpr long RC_PHONE_REG_UNKNOWN = 0x03700020;
    static constexpr long RC_PHONE_CONNECT_FAILED = 0x03700021;
    static constexpr long RC_PHONE_ROAMING = 0x03700022;
    static constexpr long RC_PHONE_DISCONNECTED = 0x03700023;
    static constexpr long RC_PHONE_ANSWER_FAILED = 0x03700024;
    static constexpr long RC_PHONE_DISCONNECT_FAILED = 0x03700025;
    static constexpr long RC_PHONE_INIT2_FAILED = 0x03700026;
    static constexpr long RC_PHONE_APN_MISSING = 0x03700028;

    static constexpr unsigned long STEP_INTERVAL_MS = 3000;
    static constexpr unsigned short TEXT_SIZE = 96;  // command texts and the APN
    static constexpr unsigned short CODE_SIZE = 48;  // PIN and PUK
    static constexpr unsigned short STATION_NAME_SIZE = 17;
    static constexpr unsigned short BUILD_SIZE = 128; // a command under construction

    PhoneBaseC(InBetweenPortC* port, unsigned short portNumber);
    ~PhoneBaseC() override;

    // Posted to the phone's task; the busy flag is set until it ran.
    [[nodiscard]] long connect() override;
    [[nodiscard]] virtual long autoConnect();
    [[nodiscard]] long disconnect() override;
    // The synchronous operations, on the caller's task. A connect from
    // another task than the phone's first waits for the initialisation that
    // a setting or the start asked for, or that runs (below), and then
    // connects or answers why the phone is not ready.
    [[nodiscard]] virtual long connectInternal();
    [[nodiscard]] virtual long disconnectInternal(bool internal);
    [[nodiscard]] long toCommandMode() override;
    [[nodiscard]] long toDataMode() override;
    void setState(PhoneStatusT state) override;
    void handleCommandQueueTimeout() override;
    [[nodiscard]] long handleReplyLine(char* line, unsigned short length) override;
    // A user's command through the command language; the reply is dropped.
    [[nodiscard]] long sendCommand(unsigned char* text, unsigned short length) override;

    // Device-specific "^" codes: appends the value and answers true.
    virtual bool handleSpecialInsert(char code, char* text, long& length);
    [[nodiscard]] virtual long initModem1();
    [[nodiscard]] virtual long initModem2();
    [[nodiscard]] virtual long loginToNet();
    [[nodiscard]] virtual long unblockDevice();
    [[nodiscard]] virtual long getRegistrationStatus(bool force);
    [[nodiscard]] virtual long setTABearerService();

    // Information queries (the caller's task).
    [[nodiscard]] virtual long getTAManufacturer(char* text, unsigned short size);
    [[nodiscard]] virtual long getTAModelId(char* text, unsigned short size);
    [[nodiscard]] virtual long getTAVersion(char* text, unsigned short size);
    [[nodiscard]] virtual long getTANr(char* text, unsigned short size);
    [[nodiscard]] virtual long getTASimNr(char* text, unsigned short size);
    [[nodiscard]] virtual long getTANetOperator(char* text, unsigned short size);
    [[nodiscard]] virtual long getTASignalQuality(unsigned short& rssi, unsigned short& ber);
    [[nodiscard]] virtual long getStatus(char* version, unsigned short versionSize, char* netOperator,
                                         unsigned short netOperatorSize, unsigned short& rssi, unsigned short& ber);
    // Waits `timeout` ms for the reply (0: 10 s); the last argument is not used.
    [[nodiscard]] virtual long sendUserCommand(char* command, unsigned long timeout, char* reply,
                                               unsigned short replySize, bool);

    // Sends a command text of the phone's language (above) holding the
    // device mutex and the port throughout.
    [[nodiscard]] long doAtCommandSequence(const char* sequence, unsigned long timeout);
    // Handles an unsolicited code on the phone's task.
    void processURCInternal(unsigned long event);
    // Cooks a raw code and reports it to the state event subject.
    void tellEvent(long rc, PhoneEventPrioT prio, long oldState = 0);

    // Settings.
    void setAddress(const char* address) override;
    void setPhoneNumber(const char* number) { setAddress(number); }
    const char* getPhoneNumber() { return getAddress(); }
    virtual void setPhoneType(PhoneTypeT type);
    virtual void setConnectionElement(PhoneConnElemT element);
    virtual void setSpeedValue(unsigned long speed);
    virtual void setCommandInit1(const char* text);
    virtual void setCommandInit2(const char* text);
    virtual void setCommandDial(const char* text);
    virtual void setCommandInit1I(const char* text);
    virtual void setCommandInit2I(const char* text);
    virtual void setCommandDialI(const char* text);
    virtual void setCommandHangup(const char* text);
    virtual void setCommandEscape(const char* text);
    virtual void setCommandOnline(const char* text);
    virtual void setUserCommand(const char* text);
    virtual void setApn(const char* text);
    virtual void setPin(const char* pin);
    virtual void setPuk(const char* puk);
    virtual void setExpectPrefix(bool on);
    virtual void setMissingSimPinOk(bool on);
    virtual void setStationName(const char16_t* name);
    // The PPP link runs over this phone (or no longer).
    void enablePPP(bool on);
    virtual void setGprsCmdValidity(bool valid);

    virtual const char* getPin();
    virtual const char* getPuk();
    virtual const char* getApn();
    virtual const char* getCommandInit1();
    virtual const char* getCommandInit2();
    virtual const char* getCommandInit1I();
    virtual const char* getCommandInit2I();
    virtual const char* getCommandDial();
    virtual const char* getCommandDialI();
    virtual const char* getCommandHangup();
    virtual const char* getCommandEscape();
    virtual const char* getCommandOnline();
    virtual const char* getUserCommand();
    virtual PhoneConnElemT getConnectionElement();
    virtual unsigned long getSpeedValue();
    virtual bool getGprsCmdValidity();
    virtual bool isGprsMode();
    virtual PhoneTypeT getPhoneType();
    bool isPppEnabled() const { return m_pppEnabled; }

    PhoneCtrlTaskC* getPhoneTask() const { return m_task; }
    // Bearer codes of the data call (+CBST).
    static unsigned long encodeConnElement(PhoneConnElemT element);
    unsigned long encodeSpeed(unsigned long speed) const;
    // Removes carriage returns and line feeds; a CR LF becomes `c` unless it
    // is NUL.
    static void replaceCrLf(char* text, char c);

protected:
    // A value is put into a command text of the phone's language: one with
    // a character that the language or the AT line interprets (^ ~ + / " ;
    // or a control character) could send other commands, so it is not sent.
    static bool isSendableCode(const char* code);
    // Sends one command (already built) and waits for its final reply line;
    // RC_OK with the line's code in m_lastReply. The device's request with
    // a reply buffer stays callable beside it.
    [[nodiscard]] long request(const char* command, unsigned long timeout);
    using ConnectDevBaseC::request;
    // The answer starts after `prefix`, trimmed; cleared without it.
    void extractAnswer(const char* prefix);
    // Cuts the characters of `set` off both ends of the answer.
    void trimAnswer(const char* set);
    // Copies the answer (or nothing) into a caller's text.
    bool copyAnswer(char* text, unsigned short size) const;
    // The common frame of the text queries: one command, the answer after
    // `prefix` (when expected) or trimmed.
    [[nodiscard]] long queryText(const char* command, const char* prefix, char* text, unsigned short size,
                                 bool usePrefix);
    // A query's frame: refused while busy or in data mode, the mutex within
    // 3000 ms, OP_QUERY for the time of `ask`.
    template <class AskT>
    [[nodiscard]] long runQuery(AskT ask);
    // Unlocks with the PIN ("AT+CPIN=<pin>"), or the PUK and the PIN as the
    // SIM's new PIN: UNBLOCKED and 0, or the SIM code of the failure. A
    // code the SIM refused is not sent again until the user sets another.
    [[nodiscard]] long sendSimCode(bool withPuk);
    // Stores a changed PIN or PUK, lets it be tried and restarts a phone
    // that may be waiting for it.
    void setSimCode(char (&stored)[CODE_SIZE], const char* code, bool isPin);
    // Every trace of a request, reply or command sequence passes here, so that
    // a SIM code in it is hidden on each channel: `log` writes the shown text
    // to the log; `console` names the step on the console when requests are
    // traced there.
    template <class LogT>
    void traceHidden(const char* text, const char* console, LogT log);
    // What a registration query answers without asking the phone (below
    // INITIALISATION, busy without `force`, data mode, a modem without
    // network); false when the phone must be asked.
    bool registrationKnownWithoutAsking(bool force, long& result);
    bool isBusy() const { return m_stopRequested; }
    void setBusy(bool busy) { m_stopRequested = busy; }
    [[nodiscard]] long reasonOrNotReady() const { return m_lastReason != 0 ? m_lastReason : RC_PHONE_NOT_READY; }
    // Restarts the phone: back to DETECTION without an announcement.
    void restart() { setState(NONE); }
    void setTaskTimeout(unsigned long ms);
    void nextEvent() { ++m_eventSeq; }

    char* m_answer = nullptr;
    unsigned short m_answerLength = 0;
    std::atomic<long> m_lastReply{0};
    long m_lastReason = 0;
    PhoneOperationT m_operation = OP_NONE;
    bool m_expectPrefix = true;
    bool m_csqWithQuery = false;
    bool m_gprsMode = false;
    char m_pin[CODE_SIZE] = {};

private:
    friend class PhoneCtrlTaskC;
    void updateStationInfo();
    // Hangs up when above READY, then restarts.
    void hangUpAndRestart();
    // The initialisation step, counted as begun and ended for the connects
    // that wait for it.
    void setUpStep();
    void detectionStep();
    unsigned long setUpsEnded();
    // Under the device mutex: waits, with the mutex given up, for the end of
    // the initialisation that runs (paused in its login) or that the next
    // step begins. That step must begin within two step intervals (a
    // restart makes it due in one); once begun, its own command time-outs
    // and attempt limits end it. Nothing is waited for on the phone's own
    // task, before the task runs, while another operation is under way,
    // when the last initialisation ended waiting for the user, or when one
    // ended since the caller arrived (`endedOnArrival` initialisations had
    // ended then) while it waited for the mutex.
    void awaitSetUp(unsigned long endedOnArrival);
    // The same rule for a connect on the phone's own task, which must not
    // wait there: whether the connect that arrived at `arrival` (steady
    // clock), when `endedOnArrival` initialisations had ended, is still to
    // wait for an initialisation that runs or is due.
    bool setUpAwaited(unsigned long endedOnArrival, std::chrono::steady_clock::time_point arrival);
    void searchingStep();
    void readyStep();
    void commandModeStep();
    // The GPRS mode follows the PPP link and the command set; a change
    // hangs up and restarts.
    void gprsSwitchesChanged(bool pppEnabled, bool cmdValidity);
    [[nodiscard]] long postConnect(unsigned short attempts, bool waited = false);
    // Answers a RING (the lock and busy flag are the caller's).
    void answerCall();
    // Loads the active command of a normal or GPRS variant.
    void activate(char (&active)[COMMAND_SIZE], const char* text, bool restartWhenChanged);
    // Stores a GPRS variant; in GPRS mode a changed text becomes the active
    // command and a running phone hangs up and restarts.
    void setPacketCommand(char (&stored)[TEXT_SIZE], char (&active)[COMMAND_SIZE], const char* text);
    // One escape round of toCommandMode.
    [[nodiscard]] long escapeRound(BSS::HAL::ExtRS232PortC* serial);

    PhoneCtrlTaskC* m_task = nullptr; // owned as the control task
    std::unique_ptr<URCProcC> m_urcProc;
    bool m_urcAttached = false;
    bool m_missingSimPinOk = false;
    // The SIM refused the PIN (or the PUK with the PIN): the code is not
    // sent again until the user sets another one.
    bool m_pinRefused = false;
    bool m_pukRefused = false;
    bool m_pppEnabled = false;
    bool m_gprsCmdValidity = false;
    std::mutex m_setUpMutex;
    std::condition_variable m_setUpChanged;
    unsigned long m_setUpsBegun = 0;
    unsigned long m_setUpsEnded = 0;
    unsigned char m_ringCount = 0;
    unsigned char m_searchCount = 0;
    BSS::BIO::SimpleBufferC m_replyBuffer;
    long m_eventSeq = 1;
    long m_lastEventRc = 2;
    long m_lastEventSeq = 0;
    long m_lastEventPrio = 0;
    PhoneTypeT m_phoneType = PT_V110;
    PhoneConnElemT m_connElement = CE_NON_TRANSPARENT;
    unsigned long m_speed = 9600;
    char m_puk[CODE_SIZE] = {};
    char m_apn[TEXT_SIZE] = {};
    char m_activeDial[TEXT_SIZE] = {};
    char m_hangupCommand[TEXT_SIZE] = {};
    char m_userCommand[TEXT_SIZE] = {};
    char16_t m_stationName[STATION_NAME_SIZE] = {};
    char m_init1I[TEXT_SIZE] = {};
    char m_init2I[TEXT_SIZE] = {};
    char m_dialI[TEXT_SIZE] = {};
    char m_init1[TEXT_SIZE] = {};
    char m_init2[TEXT_SIZE] = {};
    char m_dial[TEXT_SIZE] = {};
};

} // namespace CDV::COM
