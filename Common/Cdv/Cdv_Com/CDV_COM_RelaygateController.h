#pragma once
// Controller of the internet-gateway service device: it reaches the
// reference data service by a phone number, a server address (GPRS), a
// radio frequency or a station number, under one of its account profiles,
// and hands the correction stream to the receiver on the same line. The
// receiver speaks the device's sentence protocol to it: settings ("S"),
// queries ("Q") and lists ("L"), each answered by a reply sentence; what the
// device reports on its own (status sentences) is kept and announced on the
// state event subject. The contents of the profile entries, the account
// status, the input medium and the status texts are the device's own.
#include "Bss/Bss_Bio/BSS_BIO_SimpleBuffer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cdv/Cdv_Com/CDV_COM_RS232Controller.h"
#include "Cdv/Cdv_Com/CDV_COM_RelaygateProc.h"

#include <atomic>
#include <vector>

namespace CDV::COM {

class InBetweenPortC;

constexpr unsigned short CDV_COM_RGW_TEXTPARAM_LEN = 31;
constexpr unsigned short CDV_COM_RGW_SERVERADDR_LEN = 21;

class RelaygateControllerC : public RS232ControllerC {
public:
    enum eResponseType : int { RESP_NAK = 0, RESP_ACK = 1, RESP_DATA = 2 };
    // One reply of the device to the request under way.
    struct RelaygateResponseTypeT {
        char type[3];  // the request's command letters, not terminated
        eResponseType kind;
        char data[100]; // the text of a data reply, terminated
    };
    struct ProfileEntryT {
        unsigned char profileNumber;
        char name[21]; // at most 20 characters, terminated
    };
    // The medium the device takes its data from: it reports 1, 2, 4 or 8.
    enum eInputMedium : unsigned char {};
    // 0 stops the correction data flow, 2 starts it; above 1 counts as on.
    enum eRtcmDecodeMode : unsigned char { DECODE_STOP = 0, DECODE_START = 2 };
    // Sent as one decimal digit; the values are the device's.
    enum ePowerState : unsigned char {};

    // Events of the state event subject (the parameter is the port number
    // unless said otherwise).
    enum : unsigned short {
        EVENT_UNKNOWN_STATUS = 0, // parameter: the status code
        EVENT_STATUS_0 = 1,
        EVENT_STATUS_1 = 2,
        EVENT_STATUS_2 = 3,
        EVENT_CONNECTED = 4,
        EVENT_DISCONNECTED = 5,
        EVENT_STATUS_5 = 6,
        EVENT_STATUS_6 = 7,
        EVENT_STATUS_7 = 8,
        EVENT_STATUS_8 = 9,
        EVENT_STATUS_16 = 17, // parameter: the number the status's text starts with
        EVENT_PHONE_NUMBER = 18,
        EVENT_SERVER_ADDRESS = 19,
        EVENT_MESSAGE_19 = 20,
        EVENT_MESSAGE_20 = 21,
        EVENT_GSM_CONNECTED = 22,
        EVENT_NAK = 23, // parameter: (digit << 24) + the three command letters
        EVENT_PROFILE_SET = 24,
        EVENT_DECODE_MODE_SET = 25,
    };

    static constexpr unsigned long REQUEST_TIMEOUT_MS = 1000;
    static constexpr unsigned long LIST_TIMEOUT_MS = 3000;
    static constexpr unsigned short RESPONSE_BUFFER_SIZE = 256;

    // Attaches the status processor to the port for the controller's life
    // (it sees every byte from the serial line). The port is not owned.
    RelaygateControllerC(InBetweenPortC* port, unsigned short portNumber);
    ~RelaygateControllerC() override;
    RelaygateControllerC(const RelaygateControllerC&) = delete;
    RelaygateControllerC& operator=(const RelaygateControllerC&) = delete;

    // Starts (connect) or stops (disconnect) the correction data flow.
    [[nodiscard]] long connect() override;
    [[nodiscard]] long disconnect() override;
    // Forgets the replies of the last request.
    virtual void handleCommandQueueTimeout();

    // Settings the device acknowledges: RC_OK for its "ACK", RC_NOTOK for
    // anything else or nothing; RC_IVPARAM for a text that does not fit
    // into a sentence field (too long, or holding '$', '*', ',' or a
    // control character), before anything is sent.
    [[nodiscard]] virtual long setCommandPower(ePowerState state);
    [[nodiscard]] virtual long setPhoneNumber(const char* number);
    [[nodiscard]] virtual long setServerAdress(const char* address);
    [[nodiscard]] virtual long setFrequency(double megahertz);
    [[nodiscard]] virtual long setStation(unsigned short station);
    [[nodiscard]] virtual long enableFkp(bool enable);
    // Confirmed by the device's echo of the mode: the data flow and the
    // connection follow the mode. A "NAK" changes nothing; a mode the
    // device did not confirm is RC_NOTOK, and an unconfirmed start does not
    // count as connected. Event 25 unless refused.
    [[nodiscard]] virtual long setCommandDecodeMode(eRtcmDecodeMode mode);
    // Confirmed by the device's echo: event 24.
    [[nodiscard]] virtual long setProfile(unsigned char profile);

    // A target, then the start of the data flow; a refused target does not
    // start it (RC_NOTOK).
    using DevControllerC::connect;
    [[nodiscard]] virtual long connect(const char* phoneNumber);
    [[nodiscard]] virtual long connectGPRS(const char* serverAddress);
    [[nodiscard]] virtual long connect(double megahertz);
    [[nodiscard]] virtual long connect(unsigned short station);

    // Profile 100 asks for the profile in use. RC_NA for a number outside
    // 0 to 99 or a name "UNKNOWN"; RC_NOTOK for no reply or a reply without
    // its two fields.
    [[nodiscard]] virtual long getProfile(unsigned char profile, ProfileEntryT& entry);
    // Every profile the device lists with a number and a name; RC_NOTOK
    // when none.
    [[nodiscard]] virtual long getProfileList(unsigned char profile, std::vector<ProfileEntryT>& entries);
    // The account in use and its two credits and service text (at least
    // 21 characters of room); RC_NA while the device does not know it.
    [[nodiscard]] virtual long getCurrentUsedAccountStatus(unsigned char& account, unsigned long& creditUnits,
                                                           unsigned long& creditTime, char* service);
    // Provider and name of an account (each at least 21 characters of room).
    [[nodiscard]] virtual long getAccountProvider(unsigned char account, char* provider, char* name);
    [[nodiscard]] virtual long getInputMedium(eInputMedium& medium);
    [[nodiscard]] virtual long getSignalStrength(unsigned char& strength, unsigned char& quality);
    [[nodiscard]] virtual long getCurrentErrorRate(unsigned char& rate);
    // Device id (17 characters of room), firmware version (12), firmware
    // date (11) and serial number (8); the serial number may be missing.
    [[nodiscard]] virtual long getRelaygateStatus(char* deviceId, char* firmwareVersion, char* firmwareDate,
                                                  char* serialNumber);

    virtual bool isGsmConnected() { return m_gsmConnected; }
    virtual bool isDataFlowOn() { return m_dataFlowOn; }
    virtual bool isFKPApplied() { return m_fkpApplied; }
    // RC_NA while the device has reported none; else a copy with its NUL
    // (31, 21 and 31 characters of room).
    [[nodiscard]] virtual long getCurrentPhoneNumber(char* number);
    [[nodiscard]] long getCurrentServerAdress(char* address);
    [[nodiscard]] long getUnknownMessage(char* text);
    virtual BSS::TSK::SubjectC* getStateEventSubject() { return &m_stateEventSubject; }

    // Judges the reply `reply`: its command letters must be `type`; a data
    // reply with an echo must start with it; otherwise its kind decides.
    [[nodiscard]] static long checkResponse(const RelaygateResponseTypeT& reply, eResponseType kind, const char* type,
                                            const char* echo = nullptr, unsigned char echoLength = 0);

private:
    friend class RelaygateNmeaProcC;
    friend class RelaygateXferProcC;

    // One request on the held port (requestMutex held by the caller): the
    // processor's result, or the write's or the wait's failure.
    [[nodiscard]] long request(const char* sentence, unsigned long timeout, bool listMode);
    // Builds the sentence of `kind` and `command` with `parameter` (null:
    // none), runs the request and leaves the replies in m_responses. The
    // callers that judge those replies drop its result: a request that
    // failed leaves no reply of the kind they look for.
    [[nodiscard]] long ask(const char* kind, const char* command, const char* parameter,
                           unsigned long timeout = REQUEST_TIMEOUT_MS, bool listMode = false);
    // A setting the device acknowledges with "ACK".
    [[nodiscard]] long setAcknowledged(const char* command, const char* parameter);
    [[nodiscard]] long setText(const char* command, const char* text);
    // The last reply when it is data of `type`: null otherwise.
    const RelaygateResponseTypeT* lastData(const char* type) const;

    // From the processors, on the port's reader task.
    void handleStatus(const char* body, unsigned short length);
    void addResponse(const RelaygateResponseTypeT& reply);
    unsigned short getResponseCount() const;
    void tellNak(unsigned char digit, const char* type);
    void tell(unsigned short event, unsigned long param);

    InBetweenPortC* m_port;
    BSS::TSK::MutexC m_requestMutex;
    mutable BSS::TSK::MutexC m_statusMutex;
    BSS::TSK::SubjectC m_stateEventSubject;
    BSS::BIO::SimpleBufferC m_responseBuffer{RESPONSE_BUFFER_SIZE};
    std::vector<RelaygateResponseTypeT> m_responses;
    const unsigned short m_portNumber;
    std::atomic<bool> m_gsmConnected{false};
    bool m_connectedLatch = false;
    std::atomic<bool> m_dataFlowOn{false};
    std::atomic<bool> m_fkpApplied{true};
    char m_currentPhoneNumber[CDV_COM_RGW_TEXTPARAM_LEN] = {};
    char m_unknownMessage[CDV_COM_RGW_TEXTPARAM_LEN] = {};
    char m_currentServerAddress[CDV_COM_RGW_SERVERADDR_LEN] = {};
    // Last: it is attached in the constructor's body once everything else
    // is there, and detached first.
    RelaygateProcC m_statusProc;
};

} // namespace CDV::COM
