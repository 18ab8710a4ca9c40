/*
 * Brings the measurement engine into operation by working through a table of steps and then
 * watches that it keeps talking. initSeq runs one step per queued command on the engine's task and
 * queues itself again according to the result; restartSequence and stopME invalidate commands
 * already queued by raising m_lIncarnation. Steps send through exchange, which holds m_lock until
 * the answer or the time-out. When the engine falls silent, watchdogTout restarts the sequence
 * and, if the engine had been running, has empty epochs sent meanwhile. The decoders form a chain
 * from port to frame decoder to message decoder to processor, which can be fed by another reader
 * instead.
 */
#include "Cdv/Cdv_Mec/CDV_MEC_StateMachine.h"

#include "Bss/Bss_Bio/BSS_BIO_Reader.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Hal/BSS_HAL_ExtSioPort.h"
#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MecAckXferProc.h"
#include "Cdv/Cdv_Mec/CDV_MEC_QX2Processor.h"
#include "Cio/Cio_Log/CIO_QX2_QX2FileLogger.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"

#include <algorithm>
#include <cstdio>

using namespace CPI;
using BSS::TSK::GuardC;
using BSS::TSK::Param0T;

namespace CDV::MEC {

namespace {

// A request is acknowledged under this id, not under the id of the message it asks for; that is
// what the steps with answerIsMessage false wait for.
constexpr uint8_t STATE_MACHINE_ID_REQUEST = 0x82;
constexpr uint8_t RATE_ONCE = 200;
constexpr uint8_t STATE_MACHINE_RATE_ON_CHANGE = 201;
constexpr uint8_t STATE_MACHINE_RATE_OFF = 251;
constexpr uint8_t RATE_STOP = 255;
constexpr long TRACKING_MODE_PAUSE_MS = 1500;

// What a step reports to the sequencer. initSeq does not see these values directly but the
// sequencer's own results, so the numbers have to agree with what SequencerT expects from a step.
enum StepResultT : long { RESTART = 0, AGAIN = 1, DONE = 3, SKIPPED = 4 };

} // namespace

// A step that requests one message of the engine.
struct MeQX2StateMachineC::RequestStepT {
    enum RateT : uint8_t { FIXED, RATE_0D, RATE_16, RATE_14, MSG15 };
    // The values index the timeouts array in runRequestStep, so both have to keep the same order.
    enum TimeoutT : uint8_t { T_FF, T_CFG, T_16, T_14 };
    enum CondT : uint8_t { ALWAYS, TIME_MARK_ON, EVENT_INPUT_ON, REQ20, REQ21 };

    const char* name;
    uint16_t id; // NO_STEP: always enabled
    uint8_t msgId;
    // FIXED uses `rate` from the table. The other kinds compute the rate from the owner's settings
    // when the step runs, so a changed setting takes effect at the next run without touching the
    // table.
    RateT rateKind;
    uint8_t rate;
    uint8_t leadByte;
    uint8_t param1;
    bool answerIsMessage; // else acknowledgement FF of the request
    TimeoutT timeout;
    long level; // -1: leaves the level
    // Apart from ALWAYS, the conditions are flags set by earlier configuration steps, so such a
    // request has to come after its step in STEP_TABLE.
    CondT condition;
    // Raises m_bScanEnabled before the request goes out; a failed request does not lower it again.
    bool enablesScan;
    // Takes a refusal with code 4 as success, so the step is not repeated for it.
    bool reply4Ok;
};

using RS = MeQX2StateMachineC::RequestStepT;
constexpr uint16_t NO_ID = MeasEngControllerC::NO_STEP;

// Indices into this table are the template arguments of requestStep.
const MeQX2StateMachineC::RequestStepT MeQX2StateMachineC::REQUEST_STEPS[] = {
    {"req13sync", NO_ID, 0x13, RS::FIXED, RATE_ONCE, 0, 0, true, RS::T_FF, -1, RS::ALWAYS, false, false},
    {"req13immed", 0x13, 0x13, RS::FIXED, RATE_ONCE, 0, 0, true, RS::T_FF, -1, RS::ALWAYS, false, false},
    {"reqF0avail", 0xF0, 0xF0, RS::FIXED, STATE_MACHINE_RATE_ON_CHANGE, 0, 0, false, RS::T_FF, -1, RS::ALWAYS, false, false},
    {"reqF0immed", 0x1F0, 0xF0, RS::FIXED, RATE_ONCE, 1, 0, true, RS::T_FF, -1, RS::ALWAYS, false, false},
    {"reqFA_A0avail", 0xFA, 0xFA, RS::FIXED, STATE_MACHINE_RATE_ON_CHANGE, 0, CIO::QX2::MSGFA_SUB_A0, false, RS::T_FF, -1,
     RS::TIME_MARK_ON, false, false},
    {"req08avail", 0x08, 0x08, RS::FIXED, STATE_MACHINE_RATE_ON_CHANGE, 0, 0, false, RS::T_FF, -1, RS::EVENT_INPUT_ON, false, false},
    {"req0D", 0x0D, 0x0D, RS::RATE_0D, 0, 0, 0, false, RS::T_CFG, 8, RS::ALWAYS, false, false},
    {"req16immed", 0x16, 0x16, RS::FIXED, RATE_ONCE, 0, 0, true, RS::T_16, -1, RS::ALWAYS, false, false},
    {"req16with5s", 0x116, 0x16, RS::RATE_16, 0, 0, 0, false, RS::T_FF, 9, RS::ALWAYS, false, false},
    {"req14avail", 0x14, 0x14, RS::FIXED, STATE_MACHINE_RATE_ON_CHANGE, 1, 0, false, RS::T_FF, -1, RS::ALWAYS, true, false},
    {"req14immed", 0x114, 0x14, RS::FIXED, RATE_ONCE, 0, 0, true, RS::T_14, -1, RS::ALWAYS, true, false},
    {"req14with60/15s", 0x214, 0x14, RS::RATE_14, 0, 0, 0, false, RS::T_FF, 10, RS::ALWAYS, true, false},
    {"req15avail", 0x15, 0x15, RS::MSG15, 0, 0, 0, false, RS::T_FF, 11, RS::ALWAYS, false, false},
    {"req8Dimmed", 0x18D, 0x8D, RS::FIXED, RATE_ONCE, 0, 0, true, RS::T_16, -1, RS::ALWAYS, false, false},
    {"req20avail", 0x20, 0x20, RS::FIXED, 4, 0, 0, false, RS::T_FF, -1, RS::REQ20, false, false},
    {"req21avail", 0x21, 0x21, RS::FIXED, STATE_MACHINE_RATE_ON_CHANGE, 0, 0, false, RS::T_FF, -1, RS::REQ21, false, true},
};

// The order matters. restartSequence starts at index 0 or 1, which must stay the reset and the
// link check. The time mark, event input and tracking mode steps set the flags that decide whether
// FA, 08, 20 and 21 are requested after them, and the readback of 8D has to come before
// sndTrackingMode0, which compares against it.
const MeQX2StateMachineC::SequencerT::StepT MeQX2StateMachineC::STEP_TABLE[STEPS] = {
    &MeQX2StateMachineC::sndReset,
    &MeQX2StateMachineC::req13sync,
    &MeQX2StateMachineC::sndSerialConfig,
    &MeQX2StateMachineC::sndUSBConfig,
    &MeQX2StateMachineC::req13immed,
    &MeQX2StateMachineC::requestStep<2>,  // reqF0avail
    &MeQX2StateMachineC::requestStep<3>,  // reqF0immed
    &MeQX2StateMachineC::sndComponentConfig,
    &MeQX2StateMachineC::sndTrackingCtrl,
    &MeQX2StateMachineC::sndTimeMarkCtrl,
    &MeQX2StateMachineC::requestStep<4>,  // reqFA_A0avail
    &MeQX2StateMachineC::sndEventInputCtrl,
    &MeQX2StateMachineC::requestStep<5>,  // req08avail
    &MeQX2StateMachineC::sndTimeDateInitPos,
    &MeQX2StateMachineC::requestStep<6>,  // req0D
    &MeQX2StateMachineC::requestStep<7>,  // req16immed
    &MeQX2StateMachineC::requestStep<8>,  // req16with5s
    &MeQX2StateMachineC::requestStep<9>,  // req14avail
    &MeQX2StateMachineC::requestStep<10>, // req14immed
    &MeQX2StateMachineC::requestStep<11>, // req14periodic
    &MeQX2StateMachineC::requestStep<12>, // req15avail
    &MeQX2StateMachineC::requestStep<13>, // req8Dimmed
    &MeQX2StateMachineC::sndTrackingMode0,
    &MeQX2StateMachineC::sndTrackingMode1,
    &MeQX2StateMachineC::sndTrackingMode2,
    &MeQX2StateMachineC::sndTrackingMode3,
    &MeQX2StateMachineC::requestStep<14>, // req20avail
    &MeQX2StateMachineC::requestStep<15>, // req21avail
};

// Links the decoders so that a frame passes through the message decoder to the processor. The port
// itself is connected later, by setReadPort or setQX2Reader.
MeQX2StateMachineC::MeQX2StateMachineC(MeasEngControllerC* owner, bool downloadMode)
    : m_owner(owner),
      m_task(TASK_ID, TASK_QUEUE_LENGTH),
      m_sequencer(std::make_unique<SequencerT>(this, STEP_TABLE, STEPS)),
      m_bDownloadMode(downloadMode),
      m_timeObserver(Param0T(&MeQX2StateMachineC::timeChanged), &m_task, this),
      m_processor(std::make_unique<MeQX2ProcessorC>(this))
{
    m_currentReader = &m_frameDecoder;
    m_frameDecoder.attach(&m_messageDecoder);
    m_messageDecoder.attach(m_processor.get());
    resetNavTables();
}

// Timers and the clock observer go first because their handlers run on this object; then the input
// is cut off, and the decoder chain is taken apart last.
MeQX2StateMachineC::~MeQX2StateMachineC()
{
    m_watchdog.detach();
    m_dummyTimer.detach();
    m_timeObserver.detach();
    detachFromReaders();
    m_frameDecoder.detach(&m_messageDecoder);
    m_messageDecoder.detach(m_processor.get());
}

// Runs on the engine's task for each command queued there. The handler inside Param0 is a member
// of this class, so a Param0 made for another inheritance level must not be called here.
void MeQX2StateMachineC::execute(Param0T param0, unsigned short event, unsigned long param)
{
    if (param0.uiInheritanceLevel != BSS::TSK::COMMAND_INHERITANCE_LEVEL) {
        SYS_panicDbg("Param0.uiInheritanceLevel == COMMAND_INHERITANCE_LEVEL:%lx, %lx", SYS_PANIC_TYPE,
                     param0.uiInheritanceLevel, BSS::TSK::COMMAND_INHERITANCE_LEVEL,
                     "Common/Cdv/Cdv_Mec/CDV_MEC_StateMachine", __LINE__);
        return;
    }
    param0.handler(*this, event, param);
}

// A command lost to a full queue is reported but not repeated. If it was an initSeq, the sequence
// stands still until the watchdog, when enabled, starts it again.
void MeQX2StateMachineC::queue(Param0T handler, unsigned short event, unsigned long param)
{
    if (m_task.requestExecution(handler, this, event, param) != RC_OK) {
        std::printf("E: MeQX2StateMachineC: command queue of the engine's task is full\r\n");
    }
}

// --- component phases --------------------------------------------------------

void MeQX2StateMachineC::init(BSS::TSK::StartModeT mode)
{
    SysComponentC::init(mode);
    m_task.init(mode);
}

void MeQX2StateMachineC::start(BSS::TSK::StartModeT mode)
{
    SysComponentC::start(mode);
    m_task.start(mode);
    // Has to be set before restartSequence, which returns without queuing a step as long as the
    // component is not started.
    m_bStarted = true;
    m_bInitDone = false;
    m_timeObserver.attach(BSS::TIM::GpsC::getCurrentTimeSubject());
    restartSequence(false);
}

void MeQX2StateMachineC::stop(BSS::TSK::StopModeT mode)
{
    // Queues the request that silences the engine, without waiting for its acknowledgement. The
    // task gets a limited time below to carry it out.
    stopME(true, false);
    m_bScanEnabled = false;
    m_bInitDone = false;
    m_timeObserver.detach();
    stopDummyObs();
    // Killed when it does not end in time: a command still running on it
    // would go on with the state the rest of the stop resets.
    m_task.stopWithin(TASK_STOP_WAIT_MS);
    // Commands that survived in the queue now carry an old number and are ignored if the task is
    // started again.
    ++m_lIncarnation;
    m_bStarted = false;
    // Repeats the reset without a stop request, for what a command may have changed while the task
    // was ending.
    stopME(false, false);
    SysComponentC::stop(mode);
}

bool MeQX2StateMachineC::waitForStop(long milliseconds) { return m_task.waitForStop(milliseconds); }

void MeQX2StateMachineC::cleanup(BSS::TSK::StopModeT mode)
{
    m_task.cleanup(mode);
    SysComponentC::cleanup(mode);
}

// --- ports and readers -------------------------------------------------------

void MeQX2StateMachineC::setWritePort(BSS::BIO::WriterC* writer)
{
    bool restart = false;
    bool stopEngine = false;
    {
        // The lock covers the exchange of the port and the decision; the action follows after it
        // is released. The same writer given again while the engine runs changes nothing, whereas
        // a new writer, or one given before the sequence has completed, starts the sequence.
        GuardC guard(m_lock);
        const bool changed = writer != m_writePort;
        m_writePort = writer;
        m_encoder.setWritePort(writer);
        if (m_bStarted) {
            if (writer != nullptr && (changed || !m_bInitDone)) {
                m_bInitDone = false;
                restart = true;
            } else if (writer == nullptr && m_bInitDone) {
                stopEngine = true;
            }
        }
    }
    if (restart) {
        restartSequence(false);
    } else if (stopEngine) {
        stopME(true, false);
    }
}

void MeQX2StateMachineC::setReadPort(BSS::BIO::ReaderC* oldPort, BSS::BIO::ReaderC* newPort)
{
    GuardC guard(m_lock);
    // The port feeds the frame decoder only while that is the current reader. With another reader
    // the new port is just remembered, and setQX2Reader connects it when the frame decoder comes
    // back.
    if (m_currentReader == &m_frameDecoder) {
        if (oldPort != nullptr) {
            oldPort->detach(&m_frameDecoder);
        }
        if (newPort != nullptr) {
            newPort->attach(&m_frameDecoder);
        }
    }
    m_readPort = newPort;
}

void MeQX2StateMachineC::setControllerPort(BSS::HAL::ExtSioPortC* port, BSS::BIO::CtrlClassTypeT type)
{
    GuardC guard(m_lock);
    m_controllerPort = port;
    m_portClass = type;
    // The local side starts at 9600, the same rate sndSerialConfig falls back to when the engine
    // does not take the configured one.
    if (type == BSS::BIO::CTRL_CLASS_RS232) {
        m_owner->setLocalBaud(9600);
    }
}

// A logger hooks into both directions: incoming data through the current reader and outgoing data
// through the encoder. Null ends the logging on both.
void MeQX2StateMachineC::setLogger(CIO::QX2::QX2LoggerC* oldLogger, CIO::QX2::QX2LoggerC* newLogger)
{
    GuardC guard(m_lock);
    if (oldLogger != nullptr && m_currentReader != nullptr) {
        m_currentReader->detach(oldLogger);
    }
    m_logger = newLogger;
    if (newLogger != nullptr && m_currentReader != nullptr) {
        m_currentReader->attach(newLogger);
    }
    m_encoder.setLogWriter(newLogger != nullptr ? newLogger->getQX2WriteWrapper() : nullptr);
}

void MeQX2StateMachineC::setQX2Reader(CIO::QX2::QX2ReaderC* reader)
{
    GuardC guard(m_lock);
    if (reader == m_currentReader) {
        return;
    }
    // Takes m_lock a second time on this thread, as the steps do under initSeq, so the mutex has
    // to stay recursive.
    detachFromReaders();
    m_currentReader = reader;
    if (reader == nullptr) {
        return;
    }
    // The message decoder stays the target whatever the reader is, so the processor does not
    // notice the change. The port is attached only for the frame decoder; with another reader,
    // input from the port goes unread.
    reader->attach(&m_messageDecoder);
    if (m_logger != nullptr) {
        reader->attach(m_logger);
    }
    if (reader == &m_frameDecoder && m_readPort != nullptr) {
        m_readPort->attach(&m_frameDecoder);
    }
}

void MeQX2StateMachineC::detachFromReaders()
{
    GuardC guard(m_lock);
    if (m_currentReader == nullptr) {
        return;
    }
    m_currentReader->detach(&m_messageDecoder);
    if (m_logger != nullptr) {
        m_currentReader->detach(m_logger);
    }
    if (m_currentReader == &m_frameDecoder && m_readPort != nullptr) {
        m_readPort->detach(&m_frameDecoder);
    }
    m_currentReader = nullptr;
}

// Throws away bytes received but not yet read, so that a restart does not take old data for new
// answers. Other port classes are left alone.
void MeQX2StateMachineC::discardPortInput()
{
    if (m_controllerPort != nullptr &&
        (m_portClass == BSS::BIO::CTRL_CLASS_SIO || m_portClass == BSS::BIO::CTRL_CLASS_RS232)) {
        m_controllerPort->discardRd();
    }
}

// --- exchanges -----------------------------------------------------------------

long MeQX2StateMachineC::exchange(const ExpectT& expect, long timeout,
                                  const std::function<long(CIO::QX2::QX2HiEncoderC&)>& write, uint8_t* code)
{
    GuardC guard(m_lock);
    // Listens before the request is written, so an answer that arrives at once is not lost. It
    // exists until the function returns, and m_lock keeps a second exchange from waiting at the
    // same time.
    MecAckXferProc ack(expect, *m_owner, &m_messageDecoder);
    const long written = write(m_encoder);
    if (written != RC_OK) {
        // Waits as long as a time-out would have taken. Steps are repeated without a pause of
        // their own, so a write that fails at once would otherwise make the task spin.
        BSS::TSK::TaskC::delay(timeout);
        return written;
    }
    // Without a port no answer can come; the exchange then counts as done without waiting.
    if (m_writePort == nullptr) {
        return RC_OK;
    }
    const long rc = ack.await(timeout);
    if (code != nullptr) {
        *code = ack.getCode();
    }
    return rc;
}

// An exchange whose message is a request. Note the changed order: the encoder expects the lead
// byte after the three parameters.
long MeQX2StateMachineC::request(uint8_t msgId, uint8_t rate, const ExpectT& expect, long timeout, uint8_t leadByte,
                                 uint8_t param1, uint8_t param2, uint8_t param3, uint8_t* code)
{
    return exchange(
        expect, timeout,
        [&](CIO::QX2::QX2HiEncoderC& e) { return e.requestMessage(msgId, rate, param1, param2, param3, leadByte, 0); },
        code);
}

// Wraps the body in place, so `buffer` has to be larger than the body; a returned length of 0
// means that it could not be framed. The log gets its copy before the write and therefore also
// shows messages the port then refuses.
long MeQX2StateMachineC::writeRaw(uint8_t id, uint8_t* buffer, uint16_t bodyLength, uint16_t bufferSize)
{
    if (m_writePort == nullptr) {
        return RC_NA;
    }
    const uint16_t length = CIO::QX2::wrapQX2Msg(id, -1, bodyLength, bufferSize, buffer);
    if (length == 0) {
        return RC_NA;
    }
    if (m_logger != nullptr) {
        if (BSS::BIO::WriterC* log = m_logger->getQX2WriteWrapper()) {
            (void)log->write(buffer, length); // the copy to a log is best effort
        }
    }
    return m_writePort->write(buffer, length);
}

// --- sequence ------------------------------------------------------------------

void MeQX2StateMachineC::startWatchdog()
{
    // Detaching first makes this a restart of the countdown. The time is taken from m_timeoutStep
    // at this moment, so callers set that before they call.
    m_watchdog.detach();
    m_watchdog.setProperties(BSS::TIM::RateC(static_cast<unsigned long>(m_owner->m_timeoutStep)), 0,
                             Param0T(&MeQX2StateMachineC::watchdogTout), this, false);
    if (m_watchdog.attach(&m_task) != RC_OK) {
        std::printf("E: MeQX2StateMachineC: the watchdog could not be scheduled\r\n");
    }
}

void MeQX2StateMachineC::stopWatchdog() { m_watchdog.detach(); }

// The flag is cleared before the timer, because a command the timer has already queued still runs,
// and sendDummyObs then finds the flag down and sends nothing.
void MeQX2StateMachineC::stopDummyObs()
{
    m_bEnableDummyObs = false;
    m_dummyTimer.detach();
}

// Performs one step and queues the next, so other commands of the task get their turn between
// steps. Without a write port no step runs and nothing is queued; setWritePort starts the sequence
// when a port arrives.
void MeQX2StateMachineC::initSeq(unsigned short event, unsigned long incarnation)
{
    // A command queued before a restart or stop carries the number valid then. Dropping it here
    // keeps two sequences from running side by side.
    if (static_cast<long>(incarnation) != m_lIncarnation) {
        m_owner->trace(MeasEngControllerC::DBG_STEPS,
                       "dbg> MeasEngController.initSeq -> old incarnation ignored (%ld, %ld)\r\n",
                       static_cast<long>(incarnation), m_lIncarnation.load());
        return;
    }
    GuardC guard(m_lock);
    if (m_bDownloadMode) {
        stopWatchdog();
        return;
    }
    if (m_writePort != nullptr) {
        // Remembered before the step, which can take as long as its time-out. If another thread
        // restarts meanwhile and raises the number from 7 to 8, the follow-up queued with 7 is
        // ignored.
        const long n = m_lIncarnation;
        const long result = m_sequencer->execute(event, 0);
        switch (result) {
        case SequencerT::RESTART:
            stopWatchdog();
            m_bInitDone = false;
            m_bScanEnabled = false;
            {
                GuardC nav(m_navLock);
                m_bScanRunning = false;
                m_bNavChanged = false;
            }
            m_ucRetries = 0;
            ++m_lIncarnation;
            // The time was due in the run that is being repeated; sndTimeDateInitPos does nothing
            // until restartSequence clears this.
            m_bSkipTimeDate = true;
            m_owner->m_lInitLevel = 0;
            if (!m_bEnableDummyObs && m_owner->m_watchdogEnabled) {
                m_owner->m_timeoutStep = MeasEngControllerC::TIMEOUT_STEP_LONG;
                startWatchdog();
                m_owner->trace(MeasEngControllerC::DBG_STATE, "dbg> RESET-- Set timeoutStep to LONG 15500L  \r\n");
            }
            queue(Param0T(&MeQX2StateMachineC::initSeq), 0, static_cast<unsigned long>(m_lIncarnation.load()));
            break;
        // The watchdog is deliberately left running: the steps have no limit of their own for
        // repeats, so its expiry is what ends a step that keeps failing.
        case SequencerT::AGAIN: queue(Param0T(&MeQX2StateMachineC::initSeq), 0, static_cast<unsigned long>(n)); break;
        // Progress gives the following step the full watchdog time and clears the retry count.
        case SequencerT::NEXT:
            stopWatchdog();
            m_ucRetries = 0;
            queue(Param0T(&MeQX2StateMachineC::initSeq), 0, static_cast<unsigned long>(n));
            if (m_owner->m_watchdogEnabled) {
                startWatchdog();
            }
            break;
        // Nothing more is queued. From here procPeriodicMsg re-arms the watchdog, which it does
        // only once m_bInitDone is set.
        case SequencerT::COMPLETED:
            m_bInitDone = true;
            m_owner->m_lInitLevel = LEVEL_RUNNING;
            break;
        // A skipped step moves the sequence on but does not count as a sign of life, so the
        // watchdog is not re-armed.
        case SequencerT::SKIPPED_LAST:
            m_ucRetries = 0;
            queue(Param0T(&MeQX2StateMachineC::initSeq), 0, static_cast<unsigned long>(n));
            break;
        default: break;
        }
    }
    if (m_owner->m_lInitLevel == LEVEL_RUNNING && m_bEnableDummyObs) {
        stopDummyObs();
        m_owner->trace(MeasEngControllerC::DBG_STATE, "dbg> !!!!!!!!!!!!!!!!!!! MeQX2StateMachineC.detach  <<<<<<<<<<<<\r\n");
    }
    // In operation the shorter or longer limits of the start-up no longer apply; the running one
    // is set before the watchdog starts because startWatchdog reads it.
    if (m_owner->m_lInitLevel == LEVEL_RUNNING && m_owner->m_watchdogEnabled) {
        m_owner->m_timeoutStep = TIMEOUT_STEP_RUNNING;
        startWatchdog();
    }
}

// Prepares a run from the reset (index 0) or from the link check (index 1). It returns early while
// m_bInitDone is set, so callers that want a restart of a running engine clear that flag first, as
// watchdogTout and setWritePort do. The watchdog is re-armed even in that case.
void MeQX2StateMachineC::restartSequence(bool fromReset)
{
    // 0x8C is the id under which sndComponentConfig asks whether it may run.
    m_owner->setStep(0x8C, false);
    m_owner->m_timeoutStep =
        m_owner->m_lInitLevel < LEVEL_RUNNING ? MeasEngControllerC::TIMEOUT_STEP_LONG : TIMEOUT_STEP_RESTARTED;
    if (m_owner->m_watchdogEnabled) {
        stopWatchdog();
        startWatchdog();
    }
    if (m_bInitDone || !m_bStarted || m_bDownloadMode) {
        return;
    }
    // Raised before m_lock is taken, since a step may hold that lock while it waits. The follow-up
    // of that step is thereby out of date already.
    ++m_lIncarnation;
    m_owner->m_lInitLevel = 0;
    m_bSyncFailed = false;
    // 10 also serves as a mark: sndSerialConfig and sndUSBConfig read it as "the link check has
    // not given up in this run". Changing the number here means changing it there.
    m_ulSyncRetryLimit = 10;
    m_bSkipTimeDate = false;

    GuardC guard(m_lock);
    m_bScanEnabled = false;
    resetNavTables();
    discardPortInput();
    m_frameDecoder.requestReset(); // the port's reader delivers to it meanwhile
    m_ucRetries = 0;
    m_sequencer->setIndex(fromReset ? 0 : 1);
    // Raised again under the lock: the step that held it may have ended with RESTART, raised the
    // number itself and queued a command that would otherwise still be valid.
    ++m_lIncarnation;
    m_owner->m_lInitLevel = 0;
    if (m_writePort != nullptr) {
        queue(Param0T(&MeQX2StateMachineC::initSeq), 0, static_cast<unsigned long>(m_lIncarnation.load()));
    } else {
        // The steps that enable scanning do not run without a write port, so it is enabled here
        // for data that only comes in.
        m_bScanEnabled = true;
    }
}

// Called when neither a step nor a periodic message re-armed the timer in time. Observers of the
// error status get 3, a value above those procF0 reports. In download mode the silence is accepted
// and the watchdog just ends.
void MeQX2StateMachineC::watchdogTout(unsigned short, unsigned long)
{
    m_owner->trace(MeasEngControllerC::DBG_STATE,
                   "dbg> !!!!!!!!!!!!!!!!!!! MeQX2StateMachineC.watchdogTout <<<<<<<<<<<<\r\n");
    m_owner->m_errorStatusSubject.notify(3, reinterpret_cast<unsigned long>(m_owner));
    GuardC guard(m_lock);
    if (m_bDownloadMode) {
        stopWatchdog();
        return;
    }
    // The first silence of a running engine gets the mild treatment: empty epochs at the rate of
    // 0D and a restart from the link check. If the engine was not yet running, or the empty epochs
    // are already on, the next expiry takes the other branch and starts with a reset.
    if (m_owner->m_lInitLevel == LEVEL_RUNNING && !m_bEnableDummyObs) {
        m_bEnableDummyObs = true;
        m_dummyTimer.detach();
        m_dummyTimer.setProperties(BSS::TIM::RateC(m_owner->m_rate0D), 0, Param0T(&MeQX2StateMachineC::sendDummyObs),
                                   this, false);
        SYS_PANIC_UNLESS_OK(m_dummyTimer.attach(&m_task));
        m_owner->trace(MeasEngControllerC::DBG_STATE,
                       "bot_dbg> !!!!!!!!!!!!!!!!!!! MeQX2StateMachineC.0DBRate: %d  <<<<<<<<<<<<\r\n",
                       static_cast<int>(m_owner->m_rate0D));
        m_owner->trace(MeasEngControllerC::DBG_STATE,
                       "bot_dbg> !!!!!!!!!!!!!!!!!!! MeQX2StateMachineC.attach  <<<<<<<<<<<<\r\n");
        // Cleared before the call, since restartSequence would otherwise return without starting
        // anything.
        m_bInitDone = false;
        restartSequence(false);
    } else {
        m_bInitDone = false;
        restartSequence(true);
    }
    // Has to follow restartSequence, which clears the flag. m_lock is still held, so the first
    // step cannot run in between.
    m_bSkipTimeDate = true;
}

void MeQX2StateMachineC::sendDummyObs(unsigned short, unsigned long)
{
    m_owner->trace(MeasEngControllerC::DBG_STATE, "dbg>  MeQX2StateMachineC.sendDummyObs <<<<<<<<<<<<\r\n");
    m_owner->trace(MeasEngControllerC::DBG_STATE, "dbg> SendDummyObs: WatchdogTime: %d \r\n",
                   static_cast<int>(m_owner->m_timeoutStep));
    if (!m_bEnableDummyObs) {
        return;
    }
    m_owner->trace(MeasEngControllerC::DBG_STATE,
                   "dbg>  MeQX2StateMachineC.sendDummyObs ---- m_bEnableDummyObs == true <<<<<<<<<<<<\r\n");
    MeQX2ProcessorC::sendEmptyObservation();
}

void MeQX2StateMachineC::procPeriodicMsg()
{
    m_owner->trace(MeasEngControllerC::DBG_PERIODIC, "dbg> MeQX2StateMachineC.procPeriodicMsg\r\n");
    // During start-up the steps time themselves through initSeq; messages that arrive then must
    // not prolong the wait for a step that is stuck.
    if (m_bInitDone) {
        stopWatchdog();
        if (m_owner->m_watchdogEnabled) {
            startWatchdog();
        }
    }
}

// Hands a change of the system clock on to a running engine whose time status is 20. The position
// is marked invalid, so just the time is meant to be taken.
void MeQX2StateMachineC::timeChanged(unsigned short, unsigned long)
{
    if (!m_bInitDone || !m_bStarted || m_bDownloadMode || m_timeStatus != 20) {
        return;
    }
    m_owner->trace(MeasEngControllerC::DBG_STATE, "dbg> ------------------- MeQX2StateMachineC.timeChanged ------------\r\n");
    MeQX2TimeDateInitPosT init;
    init.time = BSS::TIM::GpsC::getCurrentTime();
    init.timeValid = true;
    init.positionValid = false;
    // An engine that does not take the new time goes on with its own.
    (void)m_owner->setTimeDateInitPos(init);
}

// Raising the number first cancels the sequence's queued commands; the stop request is queued
// afterwards with the new number and so survives. With `sendStop` false the number is raised once
// more, which also cancels a stop request still waiting.
void MeQX2StateMachineC::stopME(bool sendStop, bool wait)
{
    GuardC guard(m_lock);
    ++m_lIncarnation;
    m_owner->m_lInitLevel = 0;
    m_bInitDone = false;
    m_bScanEnabled = false;
    discardPortInput();
    m_frameDecoder.requestReset(); // the port's reader delivers to it meanwhile
    stopWatchdog();
    if (sendStop) {
        // The event argument has the opposite sense of `wait`: 1 tells reqStopME not to wait for
        // the acknowledgement.
        queue(Param0T(&MeQX2StateMachineC::reqStopME), wait ? 0 : 1, static_cast<unsigned long>(m_lIncarnation.load()));
    } else {
        ++m_lIncarnation;
    }
}

void MeQX2StateMachineC::reqStopME(unsigned short noWait, unsigned long incarnation)
{
    if (static_cast<long>(incarnation) != m_lIncarnation) {
        m_owner->trace(MeasEngControllerC::DBG_SCAN,
                       "dbg> MeasEngController.reqStopME -> old incarnation ignored (%ld, %ld)\r\n",
                       static_cast<long>(incarnation), m_lIncarnation.load());
        return;
    }
    m_owner->trace(MeasEngControllerC::DBG_STATE, "dbg> MeQX2StateMachineC.reqStopME\r\n");
    GuardC guard(m_lock);
    long rc;
    // Without waiting, the request is just written, and m_timeoutFF passes only if writing fails.
    // The other path goes through exchange and can take up to m_timeoutFF for the acknowledgement.
    if (noWait != 0 || m_writePort == nullptr) {
        rc = m_encoder.requestMessage(0x0D, RATE_STOP, 0, 0, 0, 0, 0);
        if (rc != RC_OK) {
            BSS::TSK::TaskC::delay(m_owner->m_timeoutFF);
        }
    } else {
        rc = request(0x0D, RATE_STOP, ExpectT{STATE_MACHINE_ID_REQUEST, false, 0}, m_owner->m_timeoutFF);
    }
    if (rc == RC_OK) {
        ++m_lIncarnation;
        m_owner->m_lInitLevel = 0;
    }
}

// --- steps ---------------------------------------------------------------------

bool MeQX2StateMachineC::stepEnabled(uint16_t id, const char* name)
{
    m_owner->trace(MeasEngControllerC::DBG_STEPS, "dbg> MeQX2StateMachineC.%s\r\n", name);
    if (id != NO_ID && !m_owner->isStepEnabled(id)) {
        m_owner->trace(MeasEngControllerC::DBG_STEPS, "dbg> --- skipped\r\n");
        return false;
    }
    return true;
}

// Counts the failure and asks for the same step again. The count is cleared by initSeq when the
// sequence moves on or restarts.
long MeQX2StateMachineC::stepFailed()
{
    ++m_ucRetries;
    return AGAIN;
}

// The sequencer's table holds plain member functions without room for a row number. The template
// makes one such function per row, with the row fixed at compile time.
template <int N>
long MeQX2StateMachineC::requestStep(unsigned short, unsigned long)
{
    return runRequestStep(REQUEST_STEPS[N]);
}

// A step that is switched off or not wanted reports DONE, so the sequence goes on as if it had
// succeeded. Otherwise the request is sent and either the message itself or the acknowledgement of
// the request is awaited, as the table says.
long MeQX2StateMachineC::runRequestStep(const RequestStepT& step)
{
    if (!stepEnabled(step.id, step.name)) {
        return DONE;
    }
    const bool wanted = step.condition == RS::ALWAYS || (step.condition == RS::TIME_MARK_ON && m_bTimeMarkOn) ||
                        (step.condition == RS::EVENT_INPUT_ON && m_bEventInputOn) ||
                        (step.condition == RS::REQ20 && m_bReq20) || (step.condition == RS::REQ21 && m_bReq21);
    if (!wanted) {
        m_owner->trace(MeasEngControllerC::DBG_STEPS, "dbg> --- no action\r\n");
        return DONE;
    }
    // Set before the request leaves, so the flag is already up when the reading thread delivers
    // the answer.
    if (step.enablesScan) {
        m_bScanEnabled = true;
    }
    if (step.level >= 0) {
        m_owner->m_lInitLevel = step.level;
    }
    uint8_t rate = step.rate;
    switch (step.rateKind) {
    case RS::RATE_0D: rate = CIO::QX2::encodeOutputRate(m_owner->m_rate0D); break;
    case RS::RATE_16: rate = CIO::QX2::encodeOutputRate(m_owner->m_rate16); break;
    case RS::RATE_14: rate = CIO::QX2::encodeOutputRate(m_owner->m_rate14); break;
    case RS::MSG15: rate = m_owner->m_msg15Requested ? STATE_MACHINE_RATE_ON_CHANGE : STATE_MACHINE_RATE_OFF; break;
    case RS::FIXED: break;
    }
    // Indexed by TimeoutT, hence in its order: T_FF, T_CFG, T_16, T_14.
    const long timeouts[] = {m_owner->m_timeoutFF, m_owner->m_timeoutCfg, m_owner->m_timeout16, m_owner->m_timeout14};
    const ExpectT expect = step.answerIsMessage ? ExpectT{step.msgId, true, 0} : ExpectT{STATE_MACHINE_ID_REQUEST, false, 0};
    uint8_t code = 0;
    long rc = request(step.msgId, rate, expect, timeouts[step.timeout], step.leadByte, step.param1, 0, 0, &code);
    if (rc == RC_NOTOK && step.reply4Ok && code == 4) {
        rc = RC_OK;
    }
    return rc == RC_OK ? DONE : stepFailed();
}

long MeQX2StateMachineC::sndReset(unsigned short, unsigned long)
{
    // After req13sync has given up, the run that follows leaves the reset out once and goes
    // straight to another link check.
    if (m_bSyncFailed || !stepEnabled(0x91, "sndReset")) {
        return SKIPPED;
    }
    const long rc = exchange(ExpectT{0x91, false, 0}, m_owner->m_timeoutCfg,
                             [](CIO::QX2::QX2HiEncoderC& e) { return e.setGPSSubsystemReset(1); });
    if (rc != RC_OK) {
        // The sequence goes on with the link check either way; the failure
        // is not hidden.
        std::printf("E: MeQX2StateMachineC.sndReset: the engine did not take the reset (%lx)\r\n", rc);
    }
    return SKIPPED;
}

// With the limit at 10, nine failures repeat the step; the tenth sets m_bSyncFailed, raises the
// limit to 11 and restarts. In that next run one more failure clears the flag and moves on to the
// port steps, which now see a limit other than 10 and try harder. The limit grows by one per round
// up to 20.
long MeQX2StateMachineC::req13sync(unsigned short, unsigned long)
{
    const RequestStepT& step = REQUEST_STEPS[0];
    m_owner->trace(MeasEngControllerC::DBG_STEPS, "dbg> MeQX2StateMachineC.%s\r\n", step.name);
    const long rc = request(step.msgId, step.rate, ExpectT{step.msgId, true, 0}, m_owner->m_timeoutFF);
    if (rc == RC_OK) {
        return DONE;
    }
    if (m_bSyncFailed) {
        m_bSyncFailed = false;
        return SKIPPED;
    }
    ++m_ucRetries;
    if (m_ucRetries < m_ulSyncRetryLimit) {
        return AGAIN;
    }
    m_bSyncFailed = true;
    m_ulSyncRetryLimit = std::min<unsigned long>(m_ulSyncRetryLimit + 1, 20);
    return RESTART;
}

long MeQX2StateMachineC::sndSerialConfig(unsigned short, unsigned long)
{
    if (!stepEnabled(0x80, "sndSerialConfig")) {
        return SKIPPED;
    }
    // Bit 0x04 of the port class decides whether the serial settings concern the port in use;
    // sndUSBConfig tests 0x08 in the same way.
    if (!(m_portClass & 0x04)) {
        m_owner->trace(MeasEngControllerC::DBG_STEPS, "dbg> --- not applied\r\n");
        return SKIPPED;
    }
    // The level follows the progress of the sequence: 2 for the port, 3 to 7 for the configuration
    // steps, 8 to 11 for the requests with a level in the table, 12 for the tracking mode and
    // LEVEL_RUNNING at the end. A skipped step does not set its level.
    m_owner->m_lInitLevel = 2;
    const MeQX2SerialPortConfigT& p = m_owner->m_serialPorts[0];
    uint8_t code = 0;
    const long rc = m_owner->setSerialPortConfig(true, p.baud, p.format1, p.format2, p.format3, p.setting1,
                                                 p.setting2, &code, 0);
    // The call succeeding is not enough: the engine's reply code has to be 0 as well.
    if (rc == RC_OK && code == 0) {
        return DONE;
    }
    // The link check has not exhausted its tries since restartSequence, so the refused setting is
    // passed over and the sequence goes on.
    if (m_ulSyncRetryLimit == 10) {
        return SKIPPED;
    }
    // One repeat is granted; the second failure goes to the fallback rate below and a restart.
    if (m_ucRetries == 0) {
        return stepFailed();
    }
    // The sequence starts again from its first step, which tries the port
    // anew whether or not the engine took the fallback rate.
    (void)m_owner->setSerialPortConfig(true, 9600, p.format1, p.format2, p.format3, p.setting1, p.setting2, &code, 0);
    return RESTART;
}

long MeQX2StateMachineC::sndUSBConfig(unsigned short, unsigned long)
{
    if (!stepEnabled(0x9E, "sndUSBConfig")) {
        return SKIPPED;
    }
    if (!(m_portClass & 0x08)) {
        m_owner->trace(MeasEngControllerC::DBG_STEPS, "dbg> --- not applied\r\n");
        return SKIPPED;
    }
    m_owner->m_lInitLevel = 2;
    const MeQX2USBPortConfigT p = m_owner->m_usbPorts[0];
    const long rc = exchange(ExpectT{0x9E, false, 0}, m_owner->m_timeoutCfg, [&](CIO::QX2::QX2HiEncoderC& e) {
        return e.setUSBPortConfig(p.setting1, p.setting2, 0);
    });
    if (rc == RC_OK) {
        return DONE;
    }
    // Same choice as for the serial port, but without a fallback: a refused setting is skipped
    // while the limit is still 10, else repeated once and then answered with a restart.
    if (m_ulSyncRetryLimit == 10) {
        return SKIPPED;
    }
    return m_ucRetries == 0 ? stepFailed() : RESTART;
}

long MeQX2StateMachineC::req13immed(unsigned short event, unsigned long param)
{
    const long result = requestStep<1>(event, param);
    // A step that is switched off also reports DONE; the second test keeps the version from being
    // printed when none was asked for.
    if (result == DONE && m_owner->debugBit(MeasEngControllerC::DBG_VERSION) && m_owner->isStepEnabled(0x13)) {
        printVersion();
    }
    return result;
}

long MeQX2StateMachineC::sndComponentConfig(unsigned short, unsigned long)
{
    if (!stepEnabled(0x8C, "sndComponentConfig")) {
        return DONE;
    }
    m_owner->m_lInitLevel = 3;
    const MeQX2ComponentConfigT c = m_owner->m_componentConfig;
    const long rc = exchange(ExpectT{0x8C, false, 0}, m_owner->m_timeoutCfg, [&](CIO::QX2::QX2HiEncoderC& e) {
        return e.setComponentConfig(&c.setting1, &c.setting2, &c.setting3, &c.value1, &c.value2, &c.value3,
                                    &c.setting4);
    });
    return rc == RC_OK ? DONE : stepFailed();
}

long MeQX2StateMachineC::sndTrackingCtrl(unsigned short, unsigned long)
{
    if (!stepEnabled(0x86, "sndTrackingCtrl")) {
        return DONE;
    }
    m_owner->m_lInitLevel = 4;
    const MeQX2TrackingCtrlT c = m_owner->m_trackingCtrl;
    // KEEP_BYTE in the option stands for "no value": a null pointer is passed instead of the byte.
    const long rc = exchange(ExpectT{0x86, false, 0}, m_owner->m_timeoutCfg, [&](CIO::QX2::QX2HiEncoderC& e) {
        return e.setSatelliteTrackingControl(c.pairs, c.setA, &c.elevationMask, &c.byteB, c.setC,
                                             c.option != KEEP_BYTE ? &c.option : nullptr);
    });
    return rc == RC_OK ? DONE : stepFailed();
}

long MeQX2StateMachineC::sndTimeMarkCtrl(unsigned short, unsigned long)
{
    if (!stepEnabled(0x95, "sndTimeMarkCtrl")) {
        return DONE;
    }
    const MeQX2TimeMarkControlT c = m_owner->m_timeMarkCtrl;
    // Decides whether reqFA_A0avail asks for the time marks later. When this step is switched off,
    // the flag keeps its former value.
    m_bTimeMarkOn = c.interval != 0;
    m_owner->m_lInitLevel = 5;
    // KEEP_LONG is a mark, not an interval, so it becomes the mark of the one-byte field and does
    // not go through the rate encoder.
    const uint8_t rate =
        c.interval == KEEP_LONG ? KEEP_BYTE : CIO::QX2::encodeOutputRate(static_cast<unsigned long>(c.interval));
    const long rc = exchange(ExpectT{0x95, false, 0}, m_owner->m_timeoutCfg, [&](CIO::QX2::QX2HiEncoderC& e) {
        return e.setTimeMarkControl(rate, c.value1, c.value2, c.byte1, c.mode, c.byte3);
    });
    return rc == RC_OK ? DONE : stepFailed();
}

long MeQX2StateMachineC::sndEventInputCtrl(unsigned short, unsigned long)
{
    if (!stepEnabled(0x8B, "sndEventInputCtrl")) {
        return DONE;
    }
    const MeQX2EventInputControlT a = m_owner->m_eventInputs[0];
    const MeQX2EventInputControlT b = m_owner->m_eventInputs[1];
    // One active input is enough for req08avail to ask for the events.
    m_bEventInputOn = a.enable == 1 || b.enable == 1;
    m_owner->m_lInitLevel = 6;
    const long rc = exchange(ExpectT{0x8B, false, 0}, m_owner->m_timeoutCfg, [&](CIO::QX2::QX2HiEncoderC& e) {
        return e.setEventInputConfig(true, true, a.enable, a.value1, a.value2, a.option, false, b.enable, b.value1,
                                     b.value2, b.option, false);
    });
    return rc == RC_OK ? DONE : stepFailed();
}

long MeQX2StateMachineC::sndTimeDateInitPos(unsigned short, unsigned long)
{
    // Left out after a watchdog expiry or a restart by a step, where m_bSkipTimeDate is set; a run
    // begun by start or a new port sends the time.
    if (!stepEnabled(0x85, "sndTimeDateInitPos") || m_bSkipTimeDate) {
        return DONE;
    }
    m_owner->m_lInitLevel = 7;
    const BSS::TIM::GpsC now = BSS::TIM::GpsC::getCurrentTime();
    const MeQX2TimeDateInitPosT init = m_owner->m_timeDateInitPos;
    uint8_t code = 0;
    const long rc = exchange(
        ExpectT{0x85, false, 0}, m_owner->m_timeoutCfg,
        [&](CIO::QX2::QX2HiEncoderC& e) {
            return init.positionValid
                       ? e.setGPSSubsystemTimeDateAndInitialPos(&now, &init.position[0], &init.position[1],
                                                                &init.position[2])
                       : e.setGPSSubsystemTimeDateAndInitialPos(&now, nullptr, nullptr, nullptr);
        },
        &code);
    // A refusal is accepted unless its code is 1. That code, or a failure without a refusal such
    // as a time-out, repeats the step.
    return rc == RC_OK || (rc == RC_NOTOK && code != 1) ? DONE : stepFailed();
}

// Sends one group of the tracking settings per call; null pointers stand for the values of the
// other groups. The flags for 20 and 21 are set before sending and are true only in modes 2 and 3.
long MeQX2StateMachineC::sndTrackingMode(uint16_t id, const char* name, uint8_t group)
{
    if (!stepEnabled(id, name)) {
        return DONE;
    }
    const MeQX2TrackingModeT m = m_owner->m_trackingMode;
    const bool withOutputs = m.mode == 2 || m.mode == 3;
    m_bReq20 = withOutputs && m.request20;
    m_bReq21 = withOutputs && m.request21;
    m_owner->m_lInitLevel = 12;
    const long rc = exchange(ExpectT{0x8D, false, 0}, m_owner->m_timeoutCfg, [&](CIO::QX2::QX2HiEncoderC& e) {
        switch (group) {
        case CIO::QX2::MSG8D_FLAG_SMOOTH_INTERVAL:
            return e.setTrackingModeSmoothInterval(nullptr, nullptr, nullptr, &m.smoothing1, &m.smoothing2, nullptr,
                                                   nullptr);
        case CIO::QX2::MSG8D_FLAG_PLL_CONFIG:
            return e.setTrackingModeSmoothInterval(nullptr, nullptr, nullptr, nullptr, nullptr, &m.loop1, &m.loop2);
        default:
            return e.setTrackingModeSmoothInterval(&m.mode, &m.waasMode, &m.waasSat, nullptr, nullptr, nullptr,
                                                   nullptr);
        }
    });
    return rc == RC_OK ? DONE : stepFailed();
}

// m_8DTrackMode holds what the engine reported in req8Dimmed, before this setting was sent. If
// that mode differed, the sequence restarts after a pause; in the next run the readback shows the
// new mode and the step passes. The store lock is released before the pause, so the reading thread
// is not held up.
long MeQX2StateMachineC::sndTrackingMode0(unsigned short, unsigned long)
{
    const long result = sndTrackingMode(0x8D, "sndTrackingMode0", CIO::QX2::MSG8D_FLAG_TRACK_MODE);
    // DONE also comes from a step that is switched off; then nothing was sent and there is nothing
    // to compare.
    if (result != DONE || !m_owner->isStepEnabled(0x8D)) {
        return result;
    }
    bool differs = false;
    {
        GuardC store(m_storeLock);
        differs = (m_8DFlags & CIO::QX2::MSG8D_FLAG_TRACK_MODE) && m_8DTrackMode.uiMode[0] != m_owner->m_trackingMode.mode;
    }
    if (differs) {
        // The engine restarts to take the new mode over.
        BSS::TSK::TaskC::delay(TRACKING_MODE_PAUSE_MS);
        return RESTART;
    }
    return DONE;
}

// Sends the same group as sndTrackingMode0 under an id of its own, without the comparison and the
// restart.
long MeQX2StateMachineC::sndTrackingMode1(unsigned short, unsigned long)
{
    return sndTrackingMode(0x18D, "sndTrackingMode1", CIO::QX2::MSG8D_FLAG_TRACK_MODE);
}

long MeQX2StateMachineC::sndTrackingMode2(unsigned short, unsigned long)
{
    return sndTrackingMode(0x28D, "sndTrackingMode2", CIO::QX2::MSG8D_FLAG_SMOOTH_INTERVAL);
}

long MeQX2StateMachineC::sndTrackingMode3(unsigned short, unsigned long)
{
    return sndTrackingMode(0x38D, "sndTrackingMode3", CIO::QX2::MSG8D_FLAG_PLL_CONFIG);
}

// Copies what proc13 stored and prints after releasing the lock, so slow output does not block the
// reading thread.
void MeQX2StateMachineC::printVersion() const
{
    CIO::QX2::Msg13HdrT h;
    CIO::QX2::Msg13ComponentHdrT c;
    CIO::QX2::Msg13ComponentME2T v;
    {
        GuardC store(const_cast<BSS::TSK::MutexC&>(m_storeLock));
        h = m_versionHeader;
        c = m_versionComponent;
        v = m_versionME2;
    }
    std::printf("\nVersionInfo:\n");
    std::printf("uiNumOfComponents   %hu\n", static_cast<unsigned short>(h.uiComponents));
    std::printf("uiComponentType     %hu\n", static_cast<unsigned short>(c.uiType));
    std::printf("uiCompDescLength    %hu\n", static_cast<unsigned short>(c.uiValue));
    // Two texts of up to 16 characters lie one after the other in auiRaw; the precision ends each
    // of them even when no zero follows.
    std::printf("szModel             %.16s\n", reinterpret_cast<const char*>(v.auiRaw));
    std::printf("szSerialNum         %.16s\n", reinterpret_cast<const char*>(v.auiRaw + 16));
    const unsigned short fields[] = {v.uiValue1, v.unValue3, v.unValue4, v.uiValue5, v.unValue6, v.unValue7,
                                     v.uiValue8, v.uiValue9, v.unValue10, v.unValue11, v.auiTail[0], v.auiTail[1],
                                     v.auiTail[2], v.auiTail[3], v.auiTail[4], v.auiTail[5], v.auiTail[6]};
    static const char* const formats[] = {
        "uiHardwarePlatform  %hu\n", "unHardwareRevision  %hu\n", "unProcessorRevision %hu\n",
        "uiFirmwareVersion   %hu\n", "uiFirmwareRevision  %hu\n", "unFirmwareBuildNbr  %hu\n",
        "uiFirmwareType      %hu\n", "uiBootCodeVersion   %hu\n", "unBootCodeRevision  %hu\n",
        "unBootCodeBuildNbr  %hu\n", "uiBootCodeType      %hu\n", "uiCompilationYear   %hu\n",
        "uiCompilationMonth  %hu\n", "uiCompilationDay    %hu\n", "uiCompilationHour   %hu\n",
        "uiCompilationMinute %hu\n", "uiCompilationSecond %hu\n"};
    // Values and formats are matched by position; a field added to one list alone stops the build
    // here.
    static_assert(sizeof fields / sizeof fields[0] == sizeof formats / sizeof formats[0]);
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) {
        std::printf(formats[i], fields[i]);
    }
    std::printf("\n\n");
}

} // namespace CDV::MEC
