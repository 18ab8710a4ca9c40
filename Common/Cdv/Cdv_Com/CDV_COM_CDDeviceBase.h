#pragma once
// The engine of the devices driven by AT commands (modems, phones, the
// Bluetooth module): a state machine stepped by the device's control task,
// requests that send one command and collect the reply lines, and the
// switch between command mode and data mode. Outside data mode the device
// holds its port for its whole life, so all traffic on the port is its own;
// in data mode it gives the port back and the port carries the data link.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cdv/Cdv_Com/CDV_COM_CTDeviceBase.h"

#include <atomic>
#include <cstddef>

namespace BSS::BIO {
class SimpleBufferC;
}

namespace CDV::COM {

class InBetweenPortC;

class CDDeviceBaseC : public CTDeviceBaseC {
public:
    enum PhoneStatusT : int {
        NONE = 0,
        DETECTION = 2,
        INITIALISATION = 3,
        UNBLOCKED = 4,
        SEARCHING = 5,
        READY = 6,
        DIALING = 7,
        COMMANDMODE = 8,
        DATAMODE = 9,
    };
    static constexpr unsigned short COMMAND_SIZE = 96;
    static constexpr unsigned short ADDRESS_SIZE = 48;
    static constexpr unsigned short REPLY_SIZE = 256;
    // What a command must not leave out of a trace: PINs, PUKs and
    // passwords follow these commands and the GSM codes that change or
    // unblock a PIN (**04*, **042*, **05*, **052*).
    static bool isSecretCommand(const char* command);
    // `text` as traces and the console may show it: a secret command's
    // argument, or all that follows a GSM code, is replaced by "(secret)".
    // Cut to the room of `shown`.
    static void showSecretSafe(const char* text, char* shown, std::size_t size);

    // Takes one hold on the port for the device's life outside data mode
    // and starts in DETECTION.
    explicit CDDeviceBaseC(InBetweenPortC* port);
    // Gives the hold back (outside data mode) and announces DETECTION.
    ~CDDeviceBaseC() override;

    bool isOnline() override;
    BSS::TSK::SubjectC* getOnlineSubject() override;
    // A new address restarts the detection.
    void setAddress(const char* address) override;
    // A user's command (at most 95 characters) with the reply discarded;
    // RC_NOTOK in DETECTION or after stop. Data mode is left for the
    // command and taken up again; a refusal of that is the result of a
    // command that succeeded (see backToDataMode).
    [[nodiscard]] long sendCommand(unsigned char* text, unsigned short length) override;
    void handleCommandQueueTimeout() override;

    // Sends one command ("^#" stands for the address) and waits up to
    // `timeout` ms for the reply that handleReplyLine accepts; the lines go
    // to `reply` when given. RC_TIME_OUT without an accepted reply, RC_NOTOK
    // when the reply filled the buffer unjudged, the port's result when the
    // command could not be written.
    [[nodiscard]] virtual long request(const char* command, unsigned long timeout, BSS::BIO::SimpleBufferC* reply);
    // Judges one complete reply line (with its line end): RC_TIME_OUT goes
    // on waiting, anything else ends the request with that result. The
    // first reply line ends every request.
    [[nodiscard]] virtual long handleReplyLine(char* line, unsigned short length);
    // The carrier line is not read in this system: no loss is reported.
    virtual bool detectNoCarrier();
    virtual void setState(PhoneStatusT state);
    [[nodiscard]] virtual long toCommandMode();
    [[nodiscard]] virtual long toDataMode();
    virtual PhoneStatusT getState();

    virtual const char* getAddress();
    // Data mode follows the carrier line unless the check is off.
    virtual void setCheckDCD(bool check);
    virtual BSS::TSK::SubjectC* getStateEventSubject();

protected:
    // Writes nothing through the device's hold (the modems' pause marker).
    void writeEmpty();
    bool isSwitchingMode() const { return m_switchingMode; }
    // Takes a device that was left for a command back to data mode: one
    // that refuses stays connected in command mode, where no step would
    // take it further, so it starts over from DETECTION. toDataMode's result.
    [[nodiscard]] long backToDataMode();
    // The exchange of one request: the command goes out as it stands and a
    // reply collector on `reply` waits for the judged line. The caller
    // holds the device mutex and the port.
    [[nodiscard]] long exchange(const char* text, unsigned long timeout, BSS::BIO::SimpleBufferC* reply);

    BSS::TSK::MutexC m_mutex; // recursive: requests, mode switches, states
    InBetweenPortC* m_port;
    char m_address[ADDRESS_SIZE] = {};
    char m_preConnectCommand[COMMAND_SIZE] = {};
    char m_connectCommand[COMMAND_SIZE] = {};
    char m_escapeCommand[COMMAND_SIZE] = {};
    char m_dataModeCommand[COMMAND_SIZE] = {};
    bool m_goOnlineAfterConnect = true;
    bool m_autoConnect = true;
    std::atomic<bool> m_ignoreDcd{false};
    std::atomic<bool> m_carrierSeen{false};
    BSS::TSK::SubjectC m_stateEventSubject;
    std::atomic<PhoneStatusT> m_state{NONE};
    std::atomic<bool> m_switchingMode{false};
    unsigned char m_idleCycles = 0; // steps since the device last answered

private:
    friend class AtProcC;
    // "^#" replaced by the address, cut to 95 characters.
    void buildCommand(const char* command, char (&text)[COMMAND_SIZE]) const;
    void tellEvent(PhoneStatusT state);
    void presenceTest();

    BSS::TSK::SubjectC m_onlineSubject;
    // The command of the request under way is secret: its echo is not traced.
    std::atomic<bool> m_secretRequest{false};
};

} // namespace CDV::COM
