#pragma once
// The conversation with the measurement engine: the engine's task, the QX2
// encoder and decoding chain, the lock that serialises every exchange, the
// watchdog, and the 28-step initialisation sequence that brings the engine
// from any state to the configured one. It also keeps what the message
// processor and the navigation-data scan collect.
#include "Bss/Bss_Bio/BSS_BIO_CtrlClassType.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"
#include "Cdv/Cdv_Mec/CDV_MEC_CommandSequencer.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngTypes.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Decoder.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiDecoder.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiEncoder.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace BSS::BIO {
class ReaderC;
class WriterC;
} // namespace BSS::BIO
namespace BSS::HAL {
class ExtSioPortC;
}
namespace CIO::QX2 {
class QX2LoggerC;
class QX2ReaderC;
} // namespace CIO::QX2

namespace CDV::MEC {

class MeasEngControllerC;
class MeQX2ProcessorC;

class MeQX2StateMachineC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentC {
public:
    static constexpr unsigned char TASK_ID = 30;
    static constexpr unsigned short TASK_QUEUE_LENGTH = 48;
    static constexpr unsigned STEPS = 28;
    static constexpr unsigned NAV_RECORDS = 67;
    static constexpr int NAV_IONO = 32;
    static constexpr int NAV_SF5 = 33;
    static constexpr int NAV_SF4 = 34;
    static constexpr int NAV_ALMANAC = 35;
    static constexpr int32_t NAV_NONE = -1;
    static constexpr int32_t NAV_ENGINE_HAS_NONE = -2;
    static constexpr uint16_t SCAN_FROM_START = 0xFFFF;
    static constexpr long LEVEL_RUNNING = 13;
    static constexpr long TIMEOUT_STEP_RUNNING = 1500;
    static constexpr long TIMEOUT_STEP_RESTARTED = 8500;
    static constexpr unsigned LINE_BUFFER_SIZE = 2048;
    static constexpr unsigned CB_COPY_SIZE = 200;
    // How long a stop waits for the engine's task before it kills it.
    static constexpr long TASK_STOP_WAIT_MS = 200;

    MeQX2StateMachineC(MeasEngControllerC* owner, bool downloadMode);
    ~MeQX2StateMachineC() override;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

    void init(BSS::TSK::StartModeT mode) override;
    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;
    [[nodiscard]] bool waitForStop(long milliseconds) override;
    void cleanup(BSS::TSK::StopModeT mode) override;

    BSS::TSK::MutexC& getLock() { return m_lock; }
    CIO::QX2::QX2HiEncoderC& getEncoder() { return m_encoder; }
    CIO::QX2::QX2HiReaderC* getMessageReader() { return &m_messageDecoder; }
    CIO::QX2::QX2ReaderC* getDefaultQX2Reader() { return &m_frameDecoder; }
    BSS::TSK::CommandTaskC& getTask() { return m_task; }

    void setWritePort(BSS::BIO::WriterC* writer);
    void setReadPort(BSS::BIO::ReaderC* oldPort, BSS::BIO::ReaderC* newPort);
    void setControllerPort(BSS::HAL::ExtSioPortC* port, BSS::BIO::CtrlClassTypeT type);
    BSS::HAL::ExtSioPortC* getControllerPort() const { return m_controllerPort; }
    BSS::BIO::CtrlClassTypeT getPortClass() const { return m_portClass; }
    void setLogger(CIO::QX2::QX2LoggerC* oldLogger, CIO::QX2::QX2LoggerC* newLogger);
    void setQX2Reader(CIO::QX2::QX2ReaderC* reader);
    // Detaches the decoding chain from whatever feeds it.
    void detachFromReaders();

    void stopME(bool sendStop, bool wait);
    void restartSequence(bool fromReset);
    void startWatchdog();
    void stopWatchdog();
    bool isDownloadMode() const { return m_bDownloadMode; }
    void setDownloadMode(bool on) { m_bDownloadMode = on; }
    bool isInitDone() const { return m_bInitDone; }
    bool isWaasEnabled() const { return m_bWaasEnabled; }
    void setWaasEnabled(bool on) { m_bWaasEnabled = on; }

    // After each observation and augmentation epoch: re-arms the watchdog.
    void procPeriodicMsg();

    // One exchange with the engine, run by the caller under the lock:
    // attaches an acknowledgement processor, writes through `write`, waits
    // `timeout` ms. A write error is returned after a pause of `timeout`;
    // without a write port the exchange counts as done without waiting;
    // RC_TIME_OUT without an answer; RC_NOTOK on a reject (its code in
    // `code` when given, also for accepts).
    [[nodiscard]] long exchange(const ExpectT& expect, long timeout,
                                const std::function<long(CIO::QX2::QX2HiEncoderC&)>& write, uint8_t* code = nullptr);
    // Request message 0x82 for `msgId` at rate code `rate`.
    [[nodiscard]] long request(uint8_t msgId, uint8_t rate, const ExpectT& expect, long timeout, uint8_t leadByte = 0,
                               uint8_t param1 = 0, uint8_t param2 = 0, uint8_t param3 = 0, uint8_t* code = nullptr);
    // A raw body already placed after room for the frame header, wrapped as
    // message `id` and written to the logger and the engine.
    [[nodiscard]] long writeRaw(uint8_t id, uint8_t* buffer, uint16_t bodyLength, uint16_t bufferSize);
    bool hasWritePort() const { return m_writePort != nullptr; }

    // Navigation-data bookkeeping (message 14 and the records of message 88).
    void procMsg14(const CIO::QX2::Msg14T& msg);
    // A record (24 bytes; null for an ephemeris, which the position engine
    // keeps) with its reference; stored when the reference is new.
    void procNavRecord(int index, int32_t reference, const uint8_t* record);
    // The engine holds no such record: `value` -2 (asked for again only
    // after message 14 announces a new one) or -1.
    void procNavRecordMissing(int index, int32_t value);
    void procEphemExpUpdated();
    void getAlmanacData(MeAlmanacT& almanac, bool (&available)[35]);
    static uint8_t navSubId(int index);

private:
    friend class MeQX2ProcessorC;
    friend class MeasEngControllerC;
    using SequencerT = CommandSequencerC<MeQX2StateMachineC>;

    // Task commands.
    void initSeq(unsigned short event, unsigned long incarnation);
    void watchdogTout(unsigned short event, unsigned long param);
    void sendDummyObs(unsigned short event, unsigned long param);
    void timeChanged(unsigned short event, unsigned long param);
    void reqStopME(unsigned short event, unsigned long incarnation);
    void reqPRNEphem(unsigned short index, unsigned long incarnation);
    void queue(BSS::TSK::Param0T handler, unsigned short event, unsigned long param);
    void resetNavTables();
    void convertAndFeedAlmanac();
    void discardPortInput();
    void stopDummyObs();

    // Steps of the initialisation sequence.
public:
    struct RequestStepT;

private:
    static const RequestStepT REQUEST_STEPS[];
    static const SequencerT::StepT STEP_TABLE[STEPS];
    template <int N>
    long requestStep(unsigned short event, unsigned long param);
    long runRequestStep(const RequestStepT& step);
    bool stepEnabled(uint16_t id, const char* name);
    long stepFailed();
    long sndReset(unsigned short, unsigned long);
    long req13sync(unsigned short, unsigned long);
    long sndSerialConfig(unsigned short, unsigned long);
    long sndUSBConfig(unsigned short, unsigned long);
    long req13immed(unsigned short, unsigned long);
    long sndComponentConfig(unsigned short, unsigned long);
    long sndTrackingCtrl(unsigned short, unsigned long);
    long sndTimeMarkCtrl(unsigned short, unsigned long);
    long sndEventInputCtrl(unsigned short, unsigned long);
    long sndTimeDateInitPos(unsigned short, unsigned long);
    long sndTrackingMode(uint16_t id, const char* name, uint8_t group);
    long sndTrackingMode0(unsigned short, unsigned long);
    long sndTrackingMode1(unsigned short, unsigned long);
    long sndTrackingMode2(unsigned short, unsigned long);
    long sndTrackingMode3(unsigned short, unsigned long);
    void printVersion() const;

    MeasEngControllerC* m_owner;
    BSS::TSK::CommandTaskC m_task;
    BSS::TSK::MutexC m_lock;
    std::unique_ptr<SequencerT> m_sequencer;
    BSS::BIO::WriterC* m_writePort = nullptr;
    CIO::QX2::QX2LoggerC* m_logger = nullptr;
    CIO::QX2::QX2ReaderC* m_currentReader = nullptr;
    BSS::BIO::ReaderC* m_readPort = nullptr;
    BSS::HAL::ExtSioPortC* m_controllerPort = nullptr;
    BSS::BIO::CtrlClassTypeT m_portClass = BSS::BIO::CTRL_CLASS_NONE;

    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bInitDone{false};
    std::atomic<bool> m_bDownloadMode;
    std::atomic<bool> m_bScanEnabled{false};
    std::atomic<long> m_lIncarnation{0};
    uint8_t m_ucRetries = 0;
    bool m_bSyncFailed = false;
    unsigned long m_ulSyncRetryLimit = 10;
    bool m_bSkipTimeDate = false;
    bool m_bTimeMarkOn = false;
    bool m_bEventInputOn = false;
    bool m_bReq20 = false;
    bool m_bReq21 = false;

    BSS::TSK::TimeServiceRequestC m_watchdog;
    std::atomic<bool> m_bEnableDummyObs{false};
    BSS::TSK::TimeServiceRequestC m_dummyTimer;
    BSS::TSK::ObserverCmdGenC m_timeObserver;

    CIO::QX2::QX2HiEncoderC m_encoder;
    CIO::QX2::QX2DecoderC m_frameDecoder;
    CIO::QX2::QX2HiDecoderC m_messageDecoder;
    std::unique_ptr<MeQX2ProcessorC> m_processor;

    // Stores of the message processor.
    std::atomic<uint8_t> m_timeStatus{20};
    BSS::TSK::MutexC m_storeLock; // version, error status, 8D readback, ping reply
    CIO::QX2::Msg13HdrT m_versionHeader{};
    CIO::QX2::Msg13ComponentHdrT m_versionComponent{};
    CIO::QX2::Msg13ComponentME2T m_versionME2{};
    CIO::QX2::MsgF0HdrT m_errorHeader{};
    CIO::QX2::MsgF0BodyT m_errorBody{};
    uint8_t m_8DFlags = 0;
    CIO::QX2::Msg8DTrackModeT m_8DTrackMode{};
    uint8_t* m_pingReply = nullptr;
    uint16_t m_pingReplySize = 0;
    uint16_t m_pingReceived = 0;
    uint8_t m_pingHeader = 0;
    std::atomic<bool> m_bWaasEnabled{true};

    // Navigation data (guarded by m_navLock; the scan also holds m_lock).
    BSS::TSK::MutexC m_navLock;
    int32_t m_received[NAV_RECORDS];
    int32_t m_expected[NAV_RECORDS];
    MeAlmanacT m_almReceiving{};
    MeAlmanacT m_almFed{};
    bool m_bAlmanacFed = false;
    bool m_bNavChanged = false;
    bool m_bScanRunning = false;

    // Bluetooth replies (message CB).
    BSS::TSK::MutexC m_cbLock;
    uint8_t m_cbHeader = 0;
    uint16_t m_unCBReceivedLength = 0;
    uint8_t m_cbCopy[CB_COPY_SIZE] = {};
    char m_lineBuffer[LINE_BUFFER_SIZE] = {};
    unsigned m_lineFill = 0;
    unsigned m_lineStart = 0;
    unsigned m_lineEnds = 0;
};

} // namespace CDV::MEC
