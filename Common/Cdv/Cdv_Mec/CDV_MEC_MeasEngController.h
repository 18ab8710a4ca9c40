#pragma once
// The firmware's one owner of the link to the GNSS measurement engine: keeps
// every setting of the engine with its default, hands the settings to the
// engine at once or through the initialisation sequence of its state
// machine, waits for the engine's acknowledgements, and publishes what the
// engine reports (error status, time-mark pulses, external events, version,
// augmentation quality). The Bluetooth module behind the engine is driven
// through it as well.
#include "Bss/Bss_Bio/BSS_BIO_CtrlClassType.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Bss/Bss_Uti/BSS_UTI_RingCollection.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace BSS::BIO {
class ReaderC;
class WriterC;
} // namespace BSS::BIO
namespace BSS::HAL {
class ExtSioPortC;
}
namespace CIO::QX2 {
class QX2HiEncoderC;
class QX2LoggerC;
class QX2ReaderC;
} // namespace CIO::QX2

namespace CDV::MEC {

class MeQX2StateMachineC;

class MeasEngControllerC : public BSS::TSK::SysComponentContainerC {
public:
    static constexpr unsigned ALMANAC_FLAGS = 35;
    static constexpr unsigned STEP_TABLE_SIZE = 66;
    static constexpr unsigned STEP_IDS = STEP_TABLE_SIZE / 2;
    static constexpr uint16_t NO_STEP = 0xFFFF;
    static constexpr long TIMEOUT_STEP_LONG = 15500;

    // Debug level bits.
    enum DebugBitT : unsigned {
        DBG_VERSION = 0,
        DBG_STATE = 1,
        DBG_SCAN = 2,
        DBG_STEPS = 3,
        DBG_MESSAGES = 4,
        DBG_OBSERVATIONS = 5,
        DBG_PERIODIC = 6,
        DBG_ACKS = 7,
    };

    // While `downloadMode` is set no initialisation sequence runs and
    // nothing is sent on the controller's own initiative.
    MeasEngControllerC(BSS::BIO::ReaderC* readPort, bool downloadMode);
    MeasEngControllerC(const MeasEngControllerC&) = delete;
    MeasEngControllerC& operator=(const MeasEngControllerC&) = delete;
    ~MeasEngControllerC() override;

    // The one controller, null when none exists.
    static MeasEngControllerC* getInstance();

    // Ports and readers.
    void setReadPort(BSS::BIO::ReaderC* port);
    BSS::BIO::ReaderC* getReadPort() const { return m_readPort; }
    void setWritePort(BSS::BIO::WriterC* port);
    BSS::BIO::WriterC* getWritePort() const { return m_writePort; }
    void setControllerPort(BSS::HAL::ExtSioPortC* port, BSS::BIO::CtrlClassTypeT type);
    void setLogger(CIO::QX2::QX2LoggerC* logger);
    void setQX2Reader(CIO::QX2::QX2ReaderC* reader);
    CIO::QX2::QX2ReaderC* getDefaultQX2Reader();

    void stop(BSS::TSK::StopModeT mode) override;
    void controlStop(bool sendStop);
    void setDownloadMode(bool on);
    bool getDownloadMode() const;

    // The initialisation steps: ids and whether each is enabled.
    void setStep(uint16_t id, bool enable);
    bool isStepEnabled(uint16_t id) const;
    void retrieveInitSeqString(char* text, uint16_t size) const;

    void setDebugLevel(unsigned long level) { m_debugLevel = level; }
    unsigned long getDebugLevel() const { return m_debugLevel; }
    bool debugBit(unsigned bit) const { return (m_debugLevel >> bit) & 1u; }
    void setNumOfAlmLimit(uint8_t limit);
    uint8_t getNumOfAlmLimit() const { return m_almanacLimit; }
    void setUSBBusReset(bool on) { m_usbBusReset = on; }
    long setEnableHardReset(bool on);
    bool getEnableHardReset() const { return m_hardResetEnabled; }
    long setEnableWatchdog(bool on);
    bool getEnableWatchdog() const { return m_watchdogEnabled; }
    bool getMsg15Requested() const { return m_msg15Requested; }
    unsigned long getRateMsg0D() const { return m_rate0D; }
    unsigned long getRateMsg16() const { return m_rate16; }
    unsigned long getRateMsg14() const { return m_rate14; }

    long getMsgTimeoutFF() const { return m_timeoutFF; }
    long getMsgTimeout0D() const { return m_timeout0D; }
    long getMsgTimeout16() const { return m_timeout16; }
    long getMsgTimeout88() const { return m_timeout88; }
    long getMsgTimeout14() const { return m_timeout14; }
    long getMsgTimeoutCfg() const { return m_timeoutCfg; }
    long getMsgTimeoutStep() const { return m_timeoutStep; }
    void setMsgTimeoutFF(long ms) { m_timeoutFF = ms; }
    void setMsgTimeout0D(long ms) { m_timeout0D = ms; }
    void setMsgTimeout16(long ms) { m_timeout16 = ms; }
    void setMsgTimeout88(long ms) { m_timeout88 = ms; }
    void setMsgTimeout14(long ms) { m_timeout14 = ms; }
    void setMsgTimeoutCfg(long ms) { m_timeoutCfg = ms; }
    void setMsgTimeoutStep(long ms) { m_timeoutStep = ms; }

    // How far the initialisation sequence has come (0 to 13); a setting is
    // sent at once from its level on and only stored below it.
    long getInitLevel() const { return m_lInitLevel; }

    BSS::TSK::SubjectC* getErrorStatusSubject() { return &m_errorStatusSubject; }
    BSS::TSK::SubjectC* getTimeMarkPulseSubject() { return &m_timeMarkSubject; }
    virtual BSS::TSK::SubjectC* getExternalEventSubject() { return &m_eventSubject; }
    // Notified with (0 on, 1 off) when augmentation is switched and with 2
    // for every augmentation epoch.
    virtual BSS::TSK::SubjectC* getMessageSubject() { return &m_waasSubject; }
    // Notified with (1 configured, 0 not) when the engine must restart for
    // an augmentation change.
    virtual BSS::TSK::SubjectC* getWaasResetSubject() { return &m_rebootSubject; }

    // Settings sent to the engine.
    [[nodiscard]] virtual long setRateMsg0D(unsigned long ms);
    [[nodiscard]] long setRateMsg16(unsigned long ms);
    [[nodiscard]] long setRateMsg14(unsigned long ms);
    [[nodiscard]] long setMsg15Requested(bool on);
    [[nodiscard]] long setComponentConfig(const MeQX2ComponentConfigT& cfg);
    [[nodiscard]] virtual long setTimeDateInitPos(const MeQX2TimeDateInitPosT& init);
    [[nodiscard]] long setTrackingCtrl(const MeQX2TrackingCtrlT& ctrl);
    [[nodiscard]] long setTrackingCtrl(const uint8_t* pairs, const uint8_t* setA, const double* elevationMask,
                                       const uint8_t* byteB, const uint8_t* setC, const uint8_t* option);
    [[nodiscard]] long setTimeMarkCtrl(const MeQX2TimeMarkControlT& ctrl);
    [[nodiscard]] long setEventInputCtrl(uint8_t input, const MeQX2EventInputControlT& ctrl);
    [[nodiscard]] virtual long doEventInputReset(bool input1, bool input2);
    [[nodiscard]] long setTrackingMode(const uint8_t* mode, const uint8_t* waasMode, const uint8_t* waasSat,
                                       const uint32_t* smoothing1, const uint32_t* smoothing2, const uint8_t* loop1,
                                       const uint8_t* loop2, bool request20, bool request21);
    [[nodiscard]] virtual long setTrackingMode(const MeQX2TrackingModeT& mode);
    [[nodiscard]] long setSerialPortConfig(uint8_t port, const MeQX2SerialPortConfigT& cfg);
    [[nodiscard]] long setSerialPortConfig(bool applyBaud, unsigned long baud, uint8_t format1, uint8_t format2,
                                           uint8_t format3, uint8_t setting1, uint8_t setting2, uint8_t* replyCode,
                                           uint8_t port);
    [[nodiscard]] long setUSBPortConfig(uint8_t port, const MeQX2USBPortConfigT& cfg);
    // Always 0: a reset is not waited for beyond its acknowledgement.
    long resetGPSSubsystem(uint8_t kind);
    [[nodiscard]] long setChannelAssign(uint8_t a1, uint8_t a2, uint8_t a3, int32_t a4, uint32_t a5);
    [[nodiscard]] long setChannelsAssign(uint8_t a1, uint8_t a2, uint8_t a3, int32_t a4, uint32_t a5);
    [[nodiscard]] long unsetChannelAssign(uint8_t a1, uint8_t a2);
    [[nodiscard]] long unsetChannelsAssign(uint8_t a1);

    // Copies of the stored settings; an unknown port or input leaves the
    // output untouched.
    void getSerialPortConfig(uint8_t port, MeQX2SerialPortConfigT& cfg) const;
    void getUSBPortConfig(uint8_t port, MeQX2USBPortConfigT& cfg) const;
    void getComponentConfig(MeQX2ComponentConfigT& cfg) const { cfg = m_componentConfig; }
    void getTimeDateInitPos(MeQX2TimeDateInitPosT& init) const { init = m_timeDateInitPos; }
    virtual long getTrackingMode(MeQX2TrackingModeT& mode);
    void getTrackingCtrl(MeQX2TrackingCtrlT& ctrl, double* elevationMask) const;
    void getTimeMarkCtrl(MeQX2TimeMarkControlT& ctrl) const { ctrl = m_timeMarkCtrl; }
    void getEventInputCtrl(uint8_t input, MeQX2EventInputControlT& ctrl) const;

    // RC_NA while the sequence is below level 2.
    [[nodiscard]] virtual long getMEVersionInfo(CIO::QX2::Msg13HdrT& header, CIO::QX2::Msg13ComponentHdrT& component,
                                                CIO::QX2::Msg13ComponentME2T& me2);
    [[nodiscard]] long getMEErrorStatusInfo(CIO::QX2::MsgF0HdrT& header, CIO::QX2::MsgF0BodyT& body);

    // External events of inputs 1 and 2, the last 20 of each.
    void processEvent(const CIO::QX2::Msg08BodyT* body);
    [[nodiscard]] virtual bool getEventData(unsigned short handle, unsigned long input, CIO::QX2::Msg08BodyT& body);
    // The newest event of `input`.
    [[nodiscard]] virtual bool getEventData(unsigned long input, CIO::QX2::Msg08BodyT& body);
    // 0xFFFF for an unknown input or none.
    virtual unsigned short getExtEventHandleLast(unsigned long input);

    // Augmentation (WAAS).
    [[nodiscard]] bool setWAASSettings(const WAASSettingsT& settings);
    void enableWAAS(bool on);
    void setWaasQuality(const BSS::TIM::GpsC& time, const WAASQualityT* quality, uint8_t count);
    [[nodiscard]] virtual long getWaasQuality(BSS::TIM::GpsC time, WAASQualityT* quality, unsigned char& count);
    void notifyNewWAASObs();

    // Raw messages; the caller places the body after room for the 5-byte
    // frame header in `buffer`.
    [[nodiscard]] long doPing(uint8_t* buffer, uint16_t bufferSize, uint16_t bodyLength, uint8_t* reply,
                              uint16_t replySize, uint16_t* replyLength);
    [[nodiscard]] long sendDownloadMsg(uint8_t* buffer, uint16_t bodyLength, uint16_t bufferSize, long timeout,
                                       uint8_t* replyCode);

    // Navigation data: the almanac fed to the position engine last and which
    // records it holds; uploads of the records whose flag is set.
    virtual long getAlmanacData(MeAlmanacT& almanac, bool (&available)[ALMANAC_FLAGS]) const;
    [[nodiscard]] virtual long sendAlmanacData(const MeAlmanacT& almanac, const bool (&send)[ALMANAC_FLAGS]);

    // The Bluetooth module behind the engine.
    [[nodiscard]] long setTransparentModeActive(uint8_t portKind, uint8_t value, bool on);
    [[nodiscard]] long sendTransparentMsg(const uint8_t* data, uint16_t length, uint16_t* replyLength);
    [[nodiscard]] long sendBluetoothATCmd(const char* command);
    [[nodiscard]] long setBluetoothDefaultParameter();
    [[nodiscard]] long setBluetoothSerialParameter();
    [[nodiscard]] long setBluetoothLocalName(const char* name);
    [[nodiscard]] long getBluetoothLocalName(char* name);
    [[nodiscard]] long getBluetoothBDAdress(char* address);
    [[nodiscard]] long getBluetoothFWVersion(char* version);
    [[nodiscard]] long getBluetoothMode(bool& mode);
    // The PIN the module is given by setBluetoothDefaultParameter (digits only).
    [[nodiscard]] bool setBluetoothPin(const char* pin);

    // Prints a trace line when `bit` of the debug level is set.
    void trace(unsigned bit, const char* format, ...) const __attribute__((format(printf, 3, 4)));

protected:
    // For stand-ins of tests: a passive controller without ports.
    MeasEngControllerC();

private:
    friend class MeQX2StateMachineC;
    friend class MeQX2ProcessorC;

    // Applies one setting under the state machine's lock: below `level`
    // only `store` runs; else the exchange, and `store` after its success.
    [[nodiscard]] long apply(long level, const ExpectT& expect, long timeout,
                             const std::function<long(CIO::QX2::QX2HiEncoderC&)>& write,
                             const std::function<void()>& store);
    [[nodiscard]] long requestOutput(uint8_t msgId, uint8_t rate, uint8_t param1 = 0, bool reply4Ok = false);
    // Output of message `msgId` every `ms`, kept in `kept` (init step `level`).
    [[nodiscard]] long setOutputRate(long level, uint8_t msgId, unsigned long ms, std::atomic<unsigned long>& kept);
    void initSettings();
    [[nodiscard]] long sendTrackingModeGroups(const MeQX2TrackingModeT& wanted, uint8_t groups);
    // Take over every field of `ctrl` that is not "keep".
    static void mergeTrackingCtrl(MeQX2TrackingCtrlT& into, const MeQX2TrackingCtrlT& ctrl);
    void storeTimeMarkCtrl(const MeQX2TimeMarkControlT& ctrl);
    void storeEventInputCtrl(uint8_t input, const MeQX2EventInputControlT& ctrl);
    void setLocalBaud(unsigned long baud);
    // One module conversation: transparent mode on, the escape, the
    // commands in order while each succeeds (when `gate` allows them), back
    // to data mode, transparent mode off.
    enum class GateT { ALWAYS, TRANSPARENT_ON, ESCAPED };
    struct ConversationT {
        long lastCommand; // of the last command run, else of the escape
        long switchOff;
    };
    ConversationT converse(const std::vector<std::string>& commands, long pauseMs, GateT gate);

    std::unique_ptr<MeQX2StateMachineC> m_stateMachine;

    BSS::BIO::ReaderC* m_readPort = nullptr;
    BSS::BIO::WriterC* m_writePort = nullptr;
    CIO::QX2::QX2LoggerC* m_logger = nullptr;

    MeQX2SerialPortConfigT m_serialPorts[3];
    MeQX2USBPortConfigT m_usbPorts[4];
    MeQX2ComponentConfigT m_componentConfig;
    MeQX2TimeDateInitPosT m_timeDateInitPos;
    MeQX2TrackingModeT m_trackingMode;
    MeQX2TrackingCtrlT m_trackingCtrl;
    MeQX2TimeMarkControlT m_timeMarkCtrl;
    MeQX2EventInputControlT m_eventInputs[2];
    // What the engine's task and the reader's thread read while callers set
    // it, and the sequence's level, which the task sets and callers read.
    std::atomic<unsigned long> m_rate0D{1000};
    std::atomic<unsigned long> m_rate16{5000};
    std::atomic<unsigned long> m_rate14{60000};
    std::atomic<bool> m_msg15Requested{false};
    std::atomic<long> m_timeoutFF{2500};
    std::atomic<long> m_timeout0D{3500};
    std::atomic<long> m_timeout16{3500};
    std::atomic<long> m_timeout14{3500};
    std::atomic<long> m_timeout88{4500};
    std::atomic<long> m_timeoutCfg{4500};
    std::atomic<long> m_timeoutStep{TIMEOUT_STEP_LONG};
    std::atomic<bool> m_hardResetEnabled{true};
    std::atomic<bool> m_watchdogEnabled{true};
    std::atomic<uint8_t> m_almanacLimit{32};
    std::atomic<unsigned long> m_debugLevel{1};
    std::atomic<bool> m_usbBusReset{true};
    std::atomic<long> m_lInitLevel{0};
    std::atomic<uint16_t> m_steps[STEP_TABLE_SIZE] = {};

    BSS::TSK::SubjectC m_errorStatusSubject;
    BSS::TSK::SubjectC m_timeMarkSubject;
    BSS::TSK::SubjectC m_eventSubject;
    BSS::TSK::SubjectC m_waasSubject;
    BSS::TSK::SubjectC m_rebootSubject;

    BSS::TSK::MutexC m_eventLock[2];
    BSS::UTI::RingCollectionC<CIO::QX2::Msg08BodyT, 20> m_events[2];

    BSS::TSK::MutexC m_waasLock;
    WAASQualityT m_waasQuality[2];
    uint8_t m_waasQualityCount = 0;
    BSS::TIM::GpsC m_waasQualityTime;

    // Bluetooth module.
    char m_btFirmwareVersion[272] = {};
    char m_btAddress[64] = {};
    char m_btLocalName[243] = {};
    long m_btMode1 = 0;
    long m_btMode2 = 0;
    long m_btEscapeDelay = 0;
    std::atomic<long> m_btReplyStatus{0};
    char m_btPin[17] = "846";
};

} // namespace CDV::MEC
