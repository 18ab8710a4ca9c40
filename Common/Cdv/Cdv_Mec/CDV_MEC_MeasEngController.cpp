/*
 * Keeps the wanted settings of a measurement engine and exchanges them with the engine through a
 * state machine that owns the message traffic. Many setters run through apply, which compares the
 * initialisation level reached with the level of the setting: below it the value is only kept,
 * from it on the message is sent and the value kept once acknowledged. Exchanges run under the
 * state machine's lock, while data received from the engine is read under its separate store lock.
 * Where both are needed, the store lock is taken second. Incoming events go into one ring per
 * input and observers get a handle to fetch them, and raw ping, download and almanac transfers
 * bypass the kept settings.
 */
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"

#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MecAckXferProc.h"
#include "Cdv/Cdv_Mec/CDV_MEC_StateMachine.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace CPI;
using BSS::TSK::GuardC;
using CIO::QX2::QX2HiEncoderC;

namespace CDV::MEC {

namespace {

// Points to the controller constructed last. It is atomic because getInstance reads it without a
// lock, and it does not own the object.
std::atomic<MeasEngControllerC*> g_instance{nullptr};

constexpr uint8_t ID_REQUEST = 0x82;
// The rate constants are ready-made codes put into the request as they are, unlike periods in
// milliseconds, which first pass through encodeOutputRate.
constexpr uint8_t RATE_ON_CHANGE = 201;
constexpr uint8_t RATE_OFF = 251;
constexpr uint8_t RATE_EVERY_SECOND = 4;
// Counts the first transmission too, so a block is repeated at most three times.
constexpr unsigned DOWNLOAD_ATTEMPTS = 4;
// Reply code that makes sendDownloadMsg send the same block again instead of reporting a result.
constexpr uint8_t DOWNLOAD_REPEAT = 1;

// The initialisation steps by id, then the same ids where enabled.
constexpr uint16_t DEFAULT_STEP_IDS[MeasEngControllerC::STEP_IDS] = {
    0x91, 0x13, 0xF0, 0x1F0, 0x80, 0x9E, 0x8C, 0x18D, 0x8D, 0x18D, 0x28D, 0x38D, 0x20, 0x21, 0x86, 0x95, 0xFA,
    0x8B, 0x08, 0x85, 0x0D, 0x16, 0x116, 0x14, 0x114, 0x214, 0x15, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
// Index of the second 0x18D in the table above; the first is at index 7. This entry starts
// disabled, so the step is enabled once by default.
constexpr unsigned SECOND_18D = 9;

// Expectation for an ordinary acknowledgement, recognised by its id alone. Ping and download build
// their own ExpectT because they also fill in the other fields.
ExpectT ackOf(uint8_t id) { return ExpectT{id, false, 0}; }

} // namespace

// Without arguments the controller starts in download mode and with no read port.
MeasEngControllerC::MeasEngControllerC() : MeasEngControllerC(nullptr, true) {}

// The state machine receives this before the body has run, so its constructor must not rely on the
// settings or on the step table.
MeasEngControllerC::MeasEngControllerC(BSS::BIO::ReaderC* readPort, bool downloadMode)
    : m_stateMachine(std::make_unique<MeQX2StateMachineC>(this, downloadMode))
{
    initSettings();
    // The table has two halves: entry i holds the id of a step, entry STEP_IDS + i holds the same
    // id while the step is enabled and NO_STEP while it is not.
    for (unsigned i = 0; i < STEP_IDS; ++i) {
        m_steps[i] = DEFAULT_STEP_IDS[i];
        m_steps[STEP_IDS + i] = i == SECOND_18D ? NO_STEP : DEFAULT_STEP_IDS[i];
    }
    setReadPort(readPort);
    addComponent(m_stateMachine.get());
    // Published last, so that whoever gets the instance from here finds the settings, the steps
    // and the component list already set up.
    g_instance.store(this);
}

MeasEngControllerC::~MeasEngControllerC()
{
    // compare_exchange_strong needs a variable it can overwrite, hence the copy of this. The
    // global pointer is cleared only if it still names this object, so a controller constructed
    // later stays registered.
    MeasEngControllerC* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
    // Taken out of the component list before it is destroyed, otherwise the container would keep a
    // dangling pointer.
    removeComponent(m_stateMachine.get());
    m_stateMachine.reset();
    if (debugBit(DBG_STATE)) {
        std::printf("dbg> MeasEngControllerC.destructor done.\r\n");
    }
}

// Yields null before the first construction and again once the registered controller has been
// destroyed.
MeasEngControllerC* MeasEngControllerC::getInstance() { return g_instance.load(); }

// Puts the kept settings back to the defaults of their types without sending anything to the
// engine.
void MeasEngControllerC::initSettings()
{
    for (MeQX2SerialPortConfigT& p : m_serialPorts) {
        p = MeQX2SerialPortConfigT{};
    }
    for (MeQX2USBPortConfigT& p : m_usbPorts) {
        p = MeQX2USBPortConfigT{};
    }
    m_componentConfig = MeQX2ComponentConfigT{};
    m_timeDateInitPos = MeQX2TimeDateInitPosT{};
    m_timeDateInitPos.timeValid = false;
    m_trackingMode = MeQX2TrackingModeT{};
    m_trackingCtrl = MeQX2TrackingCtrlT{};
    m_timeMarkCtrl = MeQX2TimeMarkControlT{};
    m_eventInputs[0] = m_eventInputs[1] = MeQX2EventInputControlT{};
}

// The bit is tested before formatting, but the caller's arguments are evaluated either way. They
// must match the format as for printf.
void MeasEngControllerC::trace(unsigned bit, const char* format, ...) const
{
    if (!debugBit(bit)) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

// --- ports and life cycle -----------------------------------------------------

void MeasEngControllerC::setReadPort(BSS::BIO::ReaderC* port)
{
    // The state machine gets the old port along with the new one, so this call has to come before
    // m_readPort is overwritten. setLogger follows the same order.
    m_stateMachine->setReadPort(m_readPort, port);
    m_readPort = port;
}

void MeasEngControllerC::setWritePort(BSS::BIO::WriterC* port)
{
    m_writePort = port;
    m_stateMachine->setWritePort(port);
}

void MeasEngControllerC::setControllerPort(BSS::HAL::ExtSioPortC* port, BSS::BIO::CtrlClassTypeT type)
{
    m_stateMachine->setControllerPort(port, type);
}

void MeasEngControllerC::setLocalBaud(unsigned long baud)
{
    // Changes the rate at this end of the line only; the engine is not told. For other port
    // classes, or when the cast below yields null, nothing happens, and a refusal by the port is
    // printed but not returned.
    if (m_stateMachine->getPortClass() != BSS::BIO::CTRL_CLASS_RS232) {
        return;
    }
    auto* port = dynamic_cast<BSS::HAL::ExtRS232PortC*>(m_stateMachine->getControllerPort());
    if (port != nullptr && port->setBaudRate(baud) != RC_OK) {
        std::printf("E: MeasEngControllerC: the port refused %lu baud\r\n", baud);
    }
}

void MeasEngControllerC::setLogger(CIO::QX2::QX2LoggerC* logger)
{
    m_stateMachine->setLogger(m_logger, logger);
    m_logger = logger;
}

void MeasEngControllerC::setQX2Reader(CIO::QX2::QX2ReaderC* reader) { m_stateMachine->setQX2Reader(reader); }

CIO::QX2::QX2ReaderC* MeasEngControllerC::getDefaultQX2Reader() { return m_stateMachine->getDefaultQX2Reader(); }

void MeasEngControllerC::stop(BSS::TSK::StopModeT mode)
{
    // The components are stopped first, and only then is the state machine detached from its
    // readers.
    SysComponentContainerC::stop(mode);
    m_stateMachine->detachFromReaders();
}

void MeasEngControllerC::controlStop(bool sendStop) { m_stateMachine->stopME(sendStop, false); }

void MeasEngControllerC::setDownloadMode(bool on)
{
    // The mode is switched before the engine is stopped or the sequence restarted, so both calls
    // already run under the new mode.
    m_stateMachine->setDownloadMode(on);
    if (on) {
        m_stateMachine->stopME(true, false);
    } else {
        m_stateMachine->restartSequence(false);
    }
}

bool MeasEngControllerC::getDownloadMode() const { return m_stateMachine->isDownloadMode(); }

// --- step table ---------------------------------------------------------------------

void MeasEngControllerC::setStep(uint16_t id, bool enable)
{
    // The search ends at the first match, so for an id listed twice only the first entry changes:
    // setStep(0x18D, false) writes NO_STEP to entry STEP_IDS + 7 and leaves STEP_IDS + 9 alone. An
    // unknown id is ignored.
    for (unsigned i = 0; i < STEP_IDS; ++i) {
        if (m_steps[i] == id) {
            m_steps[STEP_IDS + i] = enable ? id : NO_STEP;
            return;
        }
    }
}

bool MeasEngControllerC::isStepEnabled(uint16_t id) const
{
    // Looks at the same first match as setStep, so the answer for 0x18D is that of index 7. An
    // unknown id counts as disabled.
    for (unsigned i = 0; i < STEP_IDS; ++i) {
        if (m_steps[i] == id) {
            return m_steps[STEP_IDS + i] != NO_STEP;
        }
    }
    return false;
}

// Lists the enabled steps in table order, each with a leading space, so the default text begins "
// 0x91 0x13 0xf0 0x1f0". Text that does not fit is cut off and still terminated; with size 0 the
// buffer is left untouched.
void MeasEngControllerC::retrieveInitSeqString(char* text, uint16_t size) const
{
    if (size == 0) {
        return;
    }
    std::string all;
    for (unsigned i = 0; i < STEP_IDS; ++i) {
        const uint16_t step = m_steps[STEP_IDS + i];
        if (step != NO_STEP) {
            // The longest entry is " 0xffff", seven characters and the terminator, so it fits.
            char one[12];
            std::snprintf(one, sizeof one, " 0x%hx", step);
            all += one;
        }
    }
    std::snprintf(text, size, "%s", all.c_str());
}

void MeasEngControllerC::setNumOfAlmLimit(uint8_t limit)
{
    // The bookkeeping tables hold 32 almanac records.
    m_almanacLimit = std::min<uint8_t>(limit, 32);
}

long MeasEngControllerC::setEnableHardReset(bool on)
{
    m_hardResetEnabled = on;
    return RC_OK;
}

long MeasEngControllerC::setEnableWatchdog(bool on)
{
    m_watchdogEnabled = on;
    GuardC guard(m_stateMachine->getLock());
    // Switching the watchdog on before the state machine has started only records the wish in
    // m_watchdogEnabled; that case takes the stop branch, just like switching it off.
    if (on && m_stateMachine->m_bStarted) {
        m_stateMachine->startWatchdog();
    } else {
        m_stateMachine->stopWatchdog();
    }
    return RC_OK;
}

// --- settings ---------------------------------------------------------------------

long MeasEngControllerC::apply(long level, const ExpectT& expect, long timeout,
                               const std::function<long(QX2HiEncoderC&)>& write, const std::function<void()>& store)
{
    // The lock spans the level check, the exchange and the store, so other setters cannot come in
    // between. Several callers already hold it when they get here, so it must be a lock that the
    // same thread can take again.
    GuardC guard(m_stateMachine->getLock());
    // Below the level the value is kept and nothing is sent, so RC_OK here does not mean that the
    // engine has the setting. With level 3, for instance, an initialisation level of 2 only stores
    // and 3 sends.
    if (m_lInitLevel < level) {
        store();
        return RC_OK;
    }
    const long rc = m_stateMachine->exchange(expect, timeout, write);
    // Kept only after a positive acknowledgement, so after a refusal or a time-out the copy still
    // shows the previous value.
    if (rc == RC_OK) {
        store();
    }
    return rc;
}

// Sends the request at whatever level has been reached, so callers check the level themselves.
// With reply4Ok, a refusal with reply code 4 counts as success; other refusals and time-outs are
// still returned.
long MeasEngControllerC::requestOutput(uint8_t msgId, uint8_t rate, uint8_t param1, bool reply4Ok)
{
    uint8_t code = 0;
    const long rc = m_stateMachine->request(msgId, rate, ackOf(ID_REQUEST), m_timeoutFF, 0, param1, 0, 0, &code);
    return rc == RC_NOTOK && reply4Ok && code == 4 ? RC_OK : rc;
}

// The period is encoded for the message, but kept in milliseconds as it was given. The lambdas may
// capture by reference because apply runs them before it returns.
long MeasEngControllerC::setOutputRate(long level, uint8_t msgId, unsigned long ms, std::atomic<unsigned long>& kept)
{
    return apply(
        level, ackOf(ID_REQUEST), m_timeoutFF,
        [&](QX2HiEncoderC& e) { return e.requestMessage(msgId, CIO::QX2::encodeOutputRate(ms), 0, 0, 0, 0, 0); },
        [&] { kept = ms; });
}

// Each of these three setters has its own level: the request for 0x0D goes out from level 8 on,
// for 0x16 from 9 and for 0x14 from 10.
long MeasEngControllerC::setRateMsg0D(unsigned long ms) { return setOutputRate(8, 0x0D, ms, m_rate0D); }

long MeasEngControllerC::setRateMsg16(unsigned long ms) { return setOutputRate(9, 0x16, ms, m_rate16); }

long MeasEngControllerC::setRateMsg14(unsigned long ms) { return setOutputRate(10, 0x14, ms, m_rate14); }

long MeasEngControllerC::setMsg15Requested(bool on)
{
    // This message has no period, only on change or off, so the rate codes are used directly and a
    // flag is kept instead of milliseconds.
    return apply(
        11, ackOf(ID_REQUEST), m_timeoutFF,
        [&](QX2HiEncoderC& e) { return e.requestMessage(0x15, on ? RATE_ON_CHANGE : RATE_OFF, 0, 0, 0, 0, 0); },
        [&] { m_msg15Requested = on; });
}

long MeasEngControllerC::setComponentConfig(const MeQX2ComponentConfigT& cfg)
{
    // Taken here as well as in apply, so that the kept copy cannot change between the comparison
    // and the exchange.
    GuardC guard(m_stateMachine->getLock());
    // An unchanged configuration is neither sent nor stored again.
    if (cfg == m_componentConfig) {
        return RC_OK;
    }
    return apply(
        3, ackOf(0x8C), m_timeoutCfg,
        [&](QX2HiEncoderC& e) {
            return e.setComponentConfig(&cfg.setting1, &cfg.setting2, &cfg.setting3, &cfg.value1, &cfg.value2,
                                        &cfg.value3, &cfg.setting4);
        },
        [&] { m_componentConfig = cfg; });
}

long MeasEngControllerC::setTimeDateInitPos(const MeQX2TimeDateInitPosT& init)
{
    return apply(
        7, ackOf(0x85), m_timeoutCfg,
        [&](QX2HiEncoderC& e) {
            // A null pointer tells the encoder that a part is not given. The time and the position
            // are independent of each other, but the position is passed with its three values or
            // not at all.
            const BSS::TIM::GpsC* time = init.timeValid ? &init.time : nullptr;
            return init.positionValid
                       ? e.setGPSSubsystemTimeDateAndInitialPos(time, &init.position[0], &init.position[1],
                                                                &init.position[2])
                       : e.setGPSSubsystemTimeDateAndInitialPos(time, nullptr, nullptr, nullptr);
        },
        [&] {
            // Only the parts that were given replace the kept ones, so a call with just a time
            // leaves an earlier position valid.
            if (init.timeValid) {
                m_timeDateInitPos.time = init.time;
                m_timeDateInitPos.timeValid = true;
            }
            if (init.positionValid) {
                std::copy(std::begin(init.position), std::end(init.position), m_timeDateInitPos.position);
                m_timeDateInitPos.positionValid = true;
            }
        });
}

// Copies only the fields the caller wants changed. The mark for "leave as it is" differs by field:
// KEEP_PAIR in pairs, KEEP_BYTE in setA, elevationMask and option, but 0 in setC and byteB. A 0 in
// those last two therefore does not overwrite a kept value.
void MeasEngControllerC::mergeTrackingCtrl(MeQX2TrackingCtrlT& s, const MeQX2TrackingCtrlT& ctrl)
{
    // sizeof serves as the element count here, which holds only as long as the elements are single
    // bytes.
    for (unsigned i = 0; i < sizeof s.pairs; ++i) {
        if (ctrl.pairs[i] != MeQX2TrackingCtrlT::KEEP_PAIR) {
            s.pairs[i] = ctrl.pairs[i];
        }
    }
    for (unsigned i = 0; i < 32; ++i) {
        if (ctrl.setA[i] != KEEP_BYTE) {
            s.setA[i] = ctrl.setA[i];
        }
        if (ctrl.setC[i] != 0) {
            s.setC[i] = ctrl.setC[i];
        }
    }
    if (ctrl.elevationMask != KEEP_BYTE) {
        s.elevationMask = ctrl.elevationMask;
    }
    if (ctrl.byteB != 0) {
        s.byteB = ctrl.byteB;
    }
    if (ctrl.option != KEEP_BYTE) {
        s.option = ctrl.option;
    }
}

long MeasEngControllerC::setTrackingCtrl(const MeQX2TrackingCtrlT& ctrl)
{
    GuardC guard(m_stateMachine->getLock());
    // Merged into a copy first, so that the kept settings stay as they are if the engine refuses
    // the message or does not answer.
    MeQX2TrackingCtrlT merged = m_trackingCtrl;
    mergeTrackingCtrl(merged, ctrl);
    // Compares the objects byte by byte, so the type has to stay one of plain values. If the merge
    // changed nothing, no message is sent.
    if (std::memcmp(&merged, &m_trackingCtrl, sizeof merged) == 0) {
        return RC_OK;
    }
    trace(DBG_STEPS, "dbg> .-----  setTrackingCtrl, Got Angle: %d \r\n", ctrl.elevationMask);
    trace(DBG_STEPS, "dbg> .-----  setTrackingCtrl, actual stored MEC Angle: %d \r\n ", m_trackingCtrl.elevationMask);
    const long rc = apply(
        4, ackOf(0x86), m_timeoutCfg,
        [&](QX2HiEncoderC& e) {
            // The complete merged tables go out even if a single entry changed. The option is the
            // exception: it is sent only if this call supplied one, not from the kept copy.
            return e.setSatelliteTrackingControl(merged.pairs, merged.setA, &merged.elevationMask, &merged.byteB,
                                                 merged.setC, ctrl.option != KEEP_BYTE ? &ctrl.option : nullptr);
        },
        [&] { m_trackingCtrl = merged; });
    trace(DBG_STEPS, "dbg> .-----  END OF setTrackingCtrl, Got Angle: %d \r\n", ctrl.elevationMask);
    trace(DBG_STEPS, "dbg> .-----  END OF setTrackingCtrl, actual stored MEC Angle: %d \r\n ",
          m_trackingCtrl.elevationMask);
    return rc;
}

// Turns each null pointer into the mark that leaves the field as it is. If given, pairs must have
// as many bytes as the structure's array, and setA and setC 32 each. The mask is cut to whole half
// degrees: 0.1 rad gives 11.46 and becomes 11, which is 5.5 degrees, and a negative angle becomes
// 0.
long MeasEngControllerC::setTrackingCtrl(const uint8_t* pairs, const uint8_t* setA, const double* elevationMask,
                                         const uint8_t* byteB, const uint8_t* setC, const uint8_t* option)
{
    MeQX2TrackingCtrlT ctrl;
    for (unsigned i = 0; i < sizeof ctrl.pairs; ++i) {
        ctrl.pairs[i] = pairs != nullptr ? pairs[i] : MeQX2TrackingCtrlT::KEEP_PAIR;
    }
    for (unsigned i = 0; i < 32; ++i) {
        ctrl.setA[i] = setA != nullptr ? setA[i] : KEEP_BYTE;
        ctrl.setC[i] = setC != nullptr ? setC[i] : 0;
    }
    // Radians to half degrees; a mask outside the byte's range is held at its ends.
    ctrl.elevationMask = elevationMask != nullptr
                             ? static_cast<uint8_t>(std::clamp(*elevationMask * 360.0 / M_PI, 0.0, 254.0))
                             : KEEP_BYTE;
    ctrl.byteB = byteB != nullptr ? *byteB : 0;
    ctrl.option = option != nullptr ? *option : KEEP_BYTE;
    return setTrackingCtrl(ctrl);
}

// Merges field by field like mergeTrackingCtrl. For byte3 the mark is 1, so a 1 leaves the kept
// value in place.
void MeasEngControllerC::storeTimeMarkCtrl(const MeQX2TimeMarkControlT& ctrl)
{
    MeQX2TimeMarkControlT& s = m_timeMarkCtrl;
    if (ctrl.interval != KEEP_LONG) {
        s.interval = ctrl.interval;
    }
    if (ctrl.value1 != KEEP_LONG) {
        s.value1 = ctrl.value1;
    }
    if (ctrl.value2 != KEEP_LONG) {
        s.value2 = ctrl.value2;
    }
    if (ctrl.byte1 != KEEP_BYTE) {
        s.byte1 = ctrl.byte1;
    }
    if (ctrl.mode != KEEP_BYTE) {
        s.mode = ctrl.mode;
    }
    if (ctrl.byte3 != 1) {
        s.byte3 = ctrl.byte3;
    }
}

long MeasEngControllerC::setTimeMarkCtrl(const MeQX2TimeMarkControlT& ctrl)
{
    GuardC guard(m_stateMachine->getLock());
    // The mark for an unchanged interval has to be translated into the mark for a byte; otherwise
    // it would be encoded as if it were a period.
    const uint8_t rate =
        ctrl.interval == KEEP_LONG ? KEEP_BYTE : CIO::QX2::encodeOutputRate(static_cast<unsigned long>(ctrl.interval));
    const long rc = apply(
        5, ackOf(0x95), m_timeoutCfg,
        [&](QX2HiEncoderC& e) {
            return e.setTimeMarkControl(rate, ctrl.value1, ctrl.value2, ctrl.byte1, ctrl.mode, ctrl.byte3);
        },
        [&] { storeTimeMarkCtrl(ctrl); });
    // Message 0xFA is requested only after the engine has accepted the setting itself. The kept
    // interval is tested, not the caller's, so a call that leaves the interval unchanged still
    // requests the message if an earlier one was not 0.
    if (rc != RC_OK || m_lInitLevel < 5 || m_timeMarkCtrl.interval == 0) {
        return rc;
    }
    return requestOutput(0xFA, RATE_ON_CHANGE, CIO::QX2::MSGFA_SUB_A0);
}

void MeasEngControllerC::storeEventInputCtrl(uint8_t input, const MeQX2EventInputControlT& ctrl)
{
    // Inputs are numbered from 1 and the array from 0. The caller must have made sure that input
    // is 1 or 2.
    MeQX2EventInputControlT& s = m_eventInputs[input - 1];
    if (ctrl.enable != KEEP_BYTE) {
        s.enable = ctrl.enable;
    }
    if (ctrl.value1 != KEEP_LONG) {
        s.value1 = ctrl.value1;
    }
    if (ctrl.value2 != KEEP_ULONG) {
        s.value2 = ctrl.value2;
    }
    if (ctrl.option != KEEP_BYTE) {
        s.option = ctrl.option;
    }
}

long MeasEngControllerC::setEventInputCtrl(uint8_t input, const MeQX2EventInputControlT& ctrl)
{
    if (input != 1 && input != 2) {
        return RC_IVPARAM;
    }
    GuardC guard(m_stateMachine->getLock());
    const bool first = input == 1;
    const long rc = apply(
        6, ackOf(0x8B), m_timeoutCfg,
        [&](QX2HiEncoderC& e) {
            // The same values fill both groups of arguments, and the two leading flags tell the
            // inputs apart: true and false for input 1, false and true for input 2.
            return e.setEventInputConfig(first, !first, ctrl.enable, ctrl.value1, ctrl.value2, ctrl.option, false,
                                         ctrl.enable, ctrl.value1, ctrl.value2, ctrl.option, false);
        },
        [&] { storeEventInputCtrl(input, ctrl); });
    // Message 0x08 serves both inputs, so it is requested if either of them is enabled, even when
    // this call concerned the other one.
    const bool anyEnabled = m_eventInputs[0].enable == 1 || m_eventInputs[1].enable == 1;
    // Level 5 or less is the range in which apply merely stored the setting, so there is nothing
    // to request yet.
    if (rc != RC_OK || m_lInitLevel <= 5 || !anyEnabled) {
        return rc;
    }
    return requestOutput(0x08, RATE_ON_CHANGE);
}

long MeasEngControllerC::doEventInputReset(bool input1, bool input2)
{
    // A reset is an action and leaves nothing to keep, hence the empty store function. Below level
    // 6 the call returns RC_OK without sending anything.
    return apply(
        6, ackOf(0x8B), m_timeoutFF, [&](QX2HiEncoderC& e) { return e.setEventInputReset(input1, input2); }, [] {});
}

long MeasEngControllerC::setTrackingMode(const MeQX2TrackingModeT& mode)
{
    // Passes a pointer for each value, so the three groups are all compared with the kept
    // settings.
    return setTrackingMode(&mode.mode, &mode.waasMode, &mode.waasSat, &mode.smoothing1, &mode.smoothing2, &mode.loop1,
                           &mode.loop2, mode.request20, mode.request21);
}

long MeasEngControllerC::setTrackingMode(const uint8_t* mode, const uint8_t* waasMode, const uint8_t* waasSat,
                                         const uint32_t* smoothing1, const uint32_t* smoothing2, const uint8_t* loop1,
                                         const uint8_t* loop2, bool request20, bool request21)
{
    GuardC guard(m_stateMachine->getLock());
    // Works on a copy in three groups: modes, smoothing and loop. A group whose pointers are all
    // null stays as it is. Once one pointer of a group is given, the missing ones take fixed
    // defaults: with smoothing1 = 50 and a null smoothing2, the pair becomes 50 and 100.
    MeQX2TrackingModeT wanted = m_trackingMode;
    uint8_t groups = 0;
    if (mode != nullptr || waasMode != nullptr || waasSat != nullptr) {
        uint8_t m = mode != nullptr ? *mode : 0;
        if (mode != nullptr) {
            GuardC store(m_stateMachine->m_storeLock);
            // Once the engine has reported its tracking mode, the reported mode takes the place of
            // the one the caller passed. The store lock is taken while the state machine's lock is
            // held; the reverse order could deadlock.
            if (m_stateMachine->m_8DFlags & CIO::QX2::MSG8D_FLAG_TRACK_MODE) {
                m = m_stateMachine->m_8DTrackMode.uiMode[0];
            }
        }
        wanted.mode = m;
        wanted.waasMode = waasMode != nullptr ? *waasMode : 0;
        wanted.waasSat = waasSat != nullptr ? *waasSat : 0;
        // Only groups that differ from the kept settings are marked for sending.
        if (wanted.mode != m_trackingMode.mode || wanted.waasMode != m_trackingMode.waasMode ||
            wanted.waasSat != m_trackingMode.waasSat) {
            groups |= CIO::QX2::MSG8D_FLAG_TRACK_MODE;
        }
    }
    if (smoothing1 != nullptr || smoothing2 != nullptr) {
        wanted.smoothing1 = smoothing1 != nullptr ? *smoothing1 : 100;
        wanted.smoothing2 = smoothing2 != nullptr ? *smoothing2 : 100;
        if (wanted.smoothing1 != m_trackingMode.smoothing1 || wanted.smoothing2 != m_trackingMode.smoothing2) {
            groups |= CIO::QX2::MSG8D_FLAG_SMOOTH_INTERVAL;
        }
    }
    if (loop1 != nullptr || loop2 != nullptr) {
        wanted.loop1 = loop1 != nullptr ? *loop1 : 15;
        wanted.loop2 = loop2 != nullptr ? *loop2 : 20;
        if (wanted.loop1 != m_trackingMode.loop1 || wanted.loop2 != m_trackingMode.loop2) {
            groups |= CIO::QX2::MSG8D_FLAG_PLL_CONFIG;
        }
    }
    // From level 12 on the changed groups are sent first. If one fails, nothing is kept, so a
    // repeated call finds the same differences and sends those groups again.
    if (m_lInitLevel >= 12) {
        const long rc = sendTrackingModeGroups(wanted, groups);
        if (rc != RC_OK) {
            return rc;
        }
    }
    // Tests for exactly 2 or 3. With another mode both output requests are kept as off, whatever
    // the caller asked for.
    const bool withOutputs = wanted.mode == 2 || wanted.mode == 3;
    wanted.request20 = withOutputs && request20;
    wanted.request21 = withOutputs && request21;
    // Kept before the outputs are requested, so the new mode stays even if one of the requests
    // below fails.
    m_trackingMode = wanted;
    if (!withOutputs || m_lInitLevel < 12) {
        return RC_OK;
    }
    const long rc = requestOutput(0x20, request20 ? RATE_EVERY_SECOND : RATE_OFF);
    // For 0x21, reply code 4 is accepted as success.
    return rc != RC_OK ? rc : requestOutput(0x21, request21 ? RATE_ON_CHANGE : RATE_OFF, 0, true);
}

long MeasEngControllerC::sendTrackingModeGroups(const MeQX2TrackingModeT& m, uint8_t groups)
{
    using namespace CIO::QX2;
    // Sends one message per group and waits for its acknowledgement before the next. The first
    // failure ends the loop, so later groups are not sent.
    for (uint8_t group : {MSG8D_FLAG_TRACK_MODE, MSG8D_FLAG_SMOOTH_INTERVAL, MSG8D_FLAG_PLL_CONFIG}) {
        if (!(groups & group)) {
            continue;
        }
        const long rc = m_stateMachine->exchange(ackOf(0x8D), m_timeoutCfg, [&](QX2HiEncoderC& e) {
            const bool modes = group == MSG8D_FLAG_TRACK_MODE;
            const bool smooth = group == MSG8D_FLAG_SMOOTH_INTERVAL;
            const bool loop = group == MSG8D_FLAG_PLL_CONFIG;
            // Null pointers mark the values that do not belong to the current group, so the
            // message concerns that group alone.
            return e.setTrackingModeSmoothInterval(modes ? &m.mode : nullptr, modes ? &m.waasMode : nullptr,
                                                   modes ? &m.waasSat : nullptr, smooth ? &m.smoothing1 : nullptr,
                                                   smooth ? &m.smoothing2 : nullptr, loop ? &m.loop1 : nullptr,
                                                   loop ? &m.loop2 : nullptr);
        });
        if (rc != RC_OK) {
            return rc;
        }
    }
    return RC_OK;
}

long MeasEngControllerC::setSerialPortConfig(uint8_t port, const MeQX2SerialPortConfigT& cfg)
{
    if (port > 2) {
        return RC_IVPARAM;
    }
    GuardC guard(m_stateMachine->getLock());
    // Unlike the settings that go through apply, this one is also sent in download mode, whatever
    // level has been reached.
    if (m_stateMachine->isDownloadMode() || m_lInitLevel >= 2) {
        uint8_t code = 0;
        const long rc = setSerialPortConfig(true, cfg.baud, cfg.format1, cfg.format2, cfg.format3, cfg.setting1,
                                            cfg.setting2, &code, port);
        if (rc != RC_OK) {
            return rc;
        }
        // The overload below returns RC_OK for a refusal too and reports it only in the code, so
        // the code has to be checked before anything is kept.
        if (code != 0) {
            return RC_NOTOK;
        }
    }
    MeQX2SerialPortConfigT& s = m_serialPorts[port];
    s.baud = cfg.baud;
    s.format1 = cfg.format1;
    s.format2 = cfg.format2;
    s.format3 = cfg.format3;
    // Rate and format are taken over as given; only the two settings have a mark for leaving them
    // unchanged.
    if (cfg.setting1 != KEEP_BYTE) {
        s.setting1 = cfg.setting1;
    }
    if (cfg.setting2 != KEEP_BYTE) {
        s.setting2 = cfg.setting2;
    }
    return RC_OK;
}

// Sends the configuration and moves the local port to the new rate. RC_OK means that the engine
// answered, not that it agreed: a refusal is found only in replyCode. applyBaud matters only when
// no answer came; after an answer it is not consulted.
long MeasEngControllerC::setSerialPortConfig(bool applyBaud, unsigned long baud, uint8_t format1, uint8_t format2,
                                             uint8_t format3, uint8_t setting1, uint8_t setting2, uint8_t* replyCode,
                                             uint8_t port)
{
    std::printf("dbg> MeasEngControllerC.setSerialPortConfig0 (%ld)\r\n", static_cast<long>(baud));
    const uint16_t word = CIO::QX2::encodeSerialPortConfig(baud, format1, format2, format3);
    // A word of 0 is taken as a combination that cannot be encoded, and the call ends before
    // anything is sent.
    if (word == 0) {
        return RC_NOTOK;
    }
    GuardC guard(m_stateMachine->getLock());
    uint8_t code = 0;
    const long rc = m_stateMachine->exchange(
        ackOf(0x80), m_timeoutCfg, [&](QX2HiEncoderC& e) { return e.setSerialPortConfig(word, setting1, setting2, port); },
        &code);
    // The local rate may change only after the answer has been received, and only for port 0.
    // Changing it earlier would lose the answer, which still arrives at the old rate.
    if (rc == RC_OK || rc == RC_NOTOK) {
        // The engine answers on the old rate, then switches.
        if (port == 0) {
            setLocalBaud(baud);
        }
        if (replyCode != nullptr) {
            *replyCode = code;
        }
        return RC_OK;
    }
    if (rc == RC_TIME_OUT) {
        if (m_stateMachine->isDownloadMode() && (debugBit(DBG_STATE) || debugBit(DBG_STEPS))) {
            std::printf("!!!!!!!!!!!!!! serial-port-config failed! subsystems/tasks started? !!!!!!!!!!!!!\n");
        }
        if (applyBaud) {
            setLocalBaud(baud);
        }
        return RC_TIME_OUT;
    }
    if (applyBaud && rc != RC_IVPARAM && port == 0) {
        setLocalBaud(baud);
    }
    return rc;
}

long MeasEngControllerC::setUSBPortConfig(uint8_t port, const MeQX2USBPortConfigT& cfg)
{
    if (port > 3) {
        return RC_IVPARAM;
    }
    GuardC guard(m_stateMachine->getLock());
    // In download mode level 0 is enough, otherwise level 2 is needed, as for the serial ports.
    const long level = m_stateMachine->isDownloadMode() ? 0 : 2;
    if (m_lInitLevel < level) {
        return RC_OK; // stored below
    }
    const long rc = m_stateMachine->exchange(ackOf(0x9E), m_timeoutCfg, [&](QX2HiEncoderC& e) {
        return e.setUSBPortConfig(cfg.setting1, cfg.setting2, port);
    });
    if (rc != RC_OK) {
        return rc;
    }
    if (cfg.setting1 != KEEP_BYTE) {
        m_usbPorts[port].setting1 = cfg.setting1;
    }
    if (cfg.setting2 != KEEP_BYTE) {
        m_usbPorts[port].setting2 = cfg.setting2;
    }
    return RC_OK;
}

long MeasEngControllerC::resetGPSSubsystem(uint8_t kind)
{
    // Sent at any level and not kept among the settings. The four channel calls below do the same
    // and share one acknowledgement id, 0x96.
    return m_stateMachine->exchange(ackOf(0x91), m_timeoutCfg,
                                    [&](QX2HiEncoderC& e) { return e.setGPSSubsystemReset(kind); });
}

long MeasEngControllerC::setChannelAssign(uint8_t a1, uint8_t a2, uint8_t a3, int32_t a4, uint32_t a5)
{
    return m_stateMachine->exchange(ackOf(0x96), m_timeoutFF,
                                    [&](QX2HiEncoderC& e) { return e.setChannelAssign(a1, a2, a3, a4, a5); });
}

long MeasEngControllerC::setChannelsAssign(uint8_t a1, uint8_t a2, uint8_t a3, int32_t a4, uint32_t a5)
{
    return m_stateMachine->exchange(ackOf(0x96), m_timeoutFF,
                                    [&](QX2HiEncoderC& e) { return e.setChannelsAssign(a1, a2, a3, a4, a5); });
}

long MeasEngControllerC::unsetChannelAssign(uint8_t a1, uint8_t a2)
{
    return m_stateMachine->exchange(ackOf(0x96), m_timeoutFF,
                                    [&](QX2HiEncoderC& e) { return e.unsetChannelAssign(a1, a2); });
}

long MeasEngControllerC::unsetChannelsAssign(uint8_t a1)
{
    return m_stateMachine->exchange(ackOf(0x96), m_timeoutFF,
                                    [&](QX2HiEncoderC& e) { return e.unsetChannelsAssign(a1); });
}

// --- getters ------------------------------------------------------------------------

void MeasEngControllerC::getSerialPortConfig(uint8_t port, MeQX2SerialPortConfigT& cfg) const
{
    // For a port out of range the caller's structure is left untouched and no error is reported.
    if (port <= 2) {
        cfg = m_serialPorts[port];
    }
}

void MeasEngControllerC::getUSBPortConfig(uint8_t port, MeQX2USBPortConfigT& cfg) const
{
    if (port <= 3) {
        cfg = m_usbPorts[port];
    }
}

long MeasEngControllerC::getTrackingMode(MeQX2TrackingModeT& mode)
{
    GuardC guard(m_stateMachine->getLock());
    mode = m_trackingMode;
    return RC_OK;
}

void MeasEngControllerC::getTrackingCtrl(MeQX2TrackingCtrlT& ctrl, double* elevationMask) const
{
    ctrl = m_trackingCtrl;
    // Converts half degrees back to radians. As the setter cut the value, it can come back
    // smaller: 0.1 rad was kept as 11 and returns as about 0.096. If no mask has been set, the
    // caller's variable is left unchanged.
    if (elevationMask != nullptr && m_trackingCtrl.elevationMask != KEEP_BYTE) {
        *elevationMask = m_trackingCtrl.elevationMask * M_PI / 360.0;
    }
}

void MeasEngControllerC::getEventInputCtrl(uint8_t input, MeQX2EventInputControlT& ctrl) const
{
    if (input == 1 || input == 2) {
        ctrl = m_eventInputs[input - 1];
    }
}

long MeasEngControllerC::getMEVersionInfo(CIO::QX2::Msg13HdrT& header, CIO::QX2::Msg13ComponentHdrT& component,
                                          CIO::QX2::Msg13ComponentME2T& me2)
{
    // Below level 2 the call returns RC_NA and leaves the arguments unchanged.
    if (m_lInitLevel < 2) {
        return RC_NA;
    }
    // One lock around the three copies keeps them from mixing parts of two different reports.
    GuardC guard(m_stateMachine->m_storeLock);
    header = m_stateMachine->m_versionHeader;
    component = m_stateMachine->m_versionComponent;
    me2 = m_stateMachine->m_versionME2;
    return RC_OK;
}

long MeasEngControllerC::getMEErrorStatusInfo(CIO::QX2::MsgF0HdrT& header, CIO::QX2::MsgF0BodyT& body)
{
    if (m_lInitLevel < 2) {
        return RC_NA;
    }
    GuardC guard(m_stateMachine->m_storeLock);
    header = m_stateMachine->m_errorHeader;
    body = m_stateMachine->m_errorBody;
    return RC_OK;
}

// --- events -------------------------------------------------------------------------

void MeasEngControllerC::processEvent(const CIO::QX2::Msg08BodyT* body)
{
    // The message itself names the input, counted from 1. Events with another number are dropped.
    const uint8_t input = body->uiValue1;
    if (input != 1 && input != 2) {
        return;
    }
    unsigned short handle;
    {
        // The lock covers only the insertion. It must be released before notify, because an
        // observer may fetch the event through getEventData, which takes the same lock.
        GuardC guard(m_eventLock[input - 1]);
        handle = m_events[input - 1].add(*body);
    }
    m_eventSubject.notify(handle, input);
}

bool MeasEngControllerC::getEventData(unsigned short handle, unsigned long input, CIO::QX2::Msg08BodyT& body)
{
    if (input != 1 && input != 2) {
        return false;
    }
    GuardC guard(m_eventLock[input - 1]);
    // The ring decides whether the handle can still be resolved; callers must expect false for an
    // event they were notified of earlier.
    return m_events[input - 1].get(handle, body);
}

bool MeasEngControllerC::getEventData(unsigned long input, CIO::QX2::Msg08BodyT& body)
{
    if (input != 1 && input != 2) {
        return false;
    }
    GuardC guard(m_eventLock[input - 1]);
    const auto& ring = m_events[input - 1];
    // Reads the entry at the head of the ring, the one getExtEventHandleLast names. The count is
    // checked under the same lock as the read, so an empty ring gives false.
    return ring.getMgr().getCount() != 0 && ring.get(ring.getMgr().getHndHead(), body);
}

unsigned short MeasEngControllerC::getExtEventHandleLast(unsigned long input)
{
    // NO_HANDLE stands both for an invalid input and for a ring without events.
    if (input != 1 && input != 2) {
        return BSS::UTI::RingCollectionMgrC::NO_HANDLE;
    }
    GuardC guard(m_eventLock[input - 1]);
    const auto& mgr = m_events[input - 1].getMgr();
    return mgr.getCount() == 0 ? BSS::UTI::RingCollectionMgrC::NO_HANDLE : mgr.getHndHead();
}

// --- augmentation -------------------------------------------------------------------

bool MeasEngControllerC::setWAASSettings(const WAASSettingsT& settings)
{
    // Accepts 0 or a number from 120 to 138; 119 and 139 are rejected before anything is changed.
    if (settings.waasSat != 0 && (settings.waasSat < 120 || settings.waasSat > 138)) {
        return false;
    }
    // While WAAS is enabled, settings that would unconfigure it are refused.
    if (m_stateMachine->isWaasEnabled() && !settings.configured) {
        return false;
    }
    uint8_t reported;
    {
        // The store lock is released before the state machine's lock is taken below, so this
        // method does not hold the two in the reverse order.
        GuardC store(m_stateMachine->m_storeLock);
        reported = m_stateMachine->m_8DTrackMode.uiMode[0];
    }
    std::printf("WAAS has been set (trackmode %d) Is configured: %d \n", reported, settings.configured ? 1 : 0);
    GuardC guard(m_stateMachine->getLock());
    if (settings.configured) {
        // Indexed by waasType - 1: type 1 gives 48, type 3 gives 80 and type 5 gives 49. A type
        // outside 1 to 5 gives 16.
        static constexpr uint8_t MODES[] = {48, 64, 80, 65, 49};
        // Adds the WAAS bits and leaves the other mode bits as they are.
        m_trackingMode.mode |= MeQX2TrackingModeT::WAAS;
        m_trackingMode.waasMode =
            settings.waasType >= 1 && settings.waasType <= 5 ? MODES[settings.waasType - 1] : 16;
        std::printf("WAAS mode: %d\n", m_trackingMode.waasMode);
    } else if (!m_stateMachine->isWaasEnabled()) {
        // The constant serves as a mask here: bits of the mode outside L1_ONLY are cleared.
        m_trackingMode.mode &= MeQX2TrackingModeT::L1_ONLY;
        m_trackingMode.waasMode = 0;
    }
    const bool engineUsesWaas = (reported & MeQX2TrackingModeT::WAAS) != 0;
    // The engine is not reconfigured here; only the kept settings change. If the mode it reported
    // disagrees with the wanted one after level 12 has been reached, observers are told that a
    // reboot is due, 1 for configured and 0 for not. The state machine's lock is held during
    // notify.
    if (engineUsesWaas != settings.configured && m_lInitLevel >= 12) {
        std::printf("Reboot notification\n");
        m_rebootSubject.notify(settings.configured ? 1 : 0, 0);
    }
    m_trackingMode.waasSat = settings.waasSat;
    m_trackingMode.request20 = settings.configured;
    return true;
}

void MeasEngControllerC::enableWAAS(bool on)
{
    // Set before the notification, so observers that ask already see the new state. They receive 0
    // for on and 1 for off, while notifyNewWAASObs uses 2 on the same subject.
    m_stateMachine->setWaasEnabled(on);
    m_waasSubject.notify(on ? 0 : 1, 0);
}

void MeasEngControllerC::notifyNewWAASObs() { m_waasSubject.notify(2, 0); }

void MeasEngControllerC::setWaasQuality(const BSS::TIM::GpsC& time, const WAASQualityT* quality, uint8_t count)
{
    // An empty report leaves the previous one in place instead of clearing it.
    if (count == 0) {
        return;
    }
    GuardC guard(m_waasLock);
    // Holds at most two entries: of five given, the first two are kept. The lock keeps the count,
    // entries and time consistent with each other.
    m_waasQualityCount = std::min<uint8_t>(count, 2);
    std::copy(quality, quality + m_waasQualityCount, m_waasQuality);
    m_waasQualityTime = time;
}

// The time argument is not used. The caller's array needs room for two entries; with nothing kept,
// count becomes 0 and the result is RC_NA.
long MeasEngControllerC::getWaasQuality(BSS::TIM::GpsC, WAASQualityT* quality, unsigned char& count)
{
    GuardC guard(m_waasLock);
    count = m_waasQualityCount;
    if (count == 0) {
        return RC_NA;
    }
    std::copy(m_waasQuality, m_waasQuality + count, quality);
    return RC_OK;
}

// --- raw messages -------------------------------------------------------------------

long MeasEngControllerC::doPing(uint8_t* buffer, uint16_t bufferSize, uint16_t bodyLength, uint8_t* reply,
                                uint16_t replySize, uint16_t* replyLength)
{
    MeQX2StateMachineC& sm = *m_stateMachine;
    // Held for the whole ping, because the state machine has room for one reply buffer only.
    GuardC guard(sm.getLock());
    {
        GuardC store(sm.m_storeLock);
        // The reply buffer must be registered before the message is written, since the answer can
        // arrive before writeRaw returns.
        sm.m_pingReply = reply;
        sm.m_pingReplySize = replySize;
        sm.m_pingReceived = 0;
    }
    long rc;
    {
        // Created before the write for the same reason: the expectation has to be in place when
        // the answer arrives.
        MecAckXferProc ack(ExpectT{0xB0, true, 0}, *this, sm.getMessageReader());
        rc = sm.writeRaw(0xB0, buffer, bodyLength, bufferSize);
        if (rc == RC_OK) {
            rc = ack.await(m_timeoutCfg);
        }
    }
    // The caller's buffer is not written after the call returns.
    GuardC store(sm.m_storeLock);
    // The length is limited to what fits into the buffer: 100 bytes received with room for 64 give
    // 64. After a failure *replyLength is not written.
    if (rc == RC_OK && replyLength != nullptr) {
        *replyLength = std::min(sm.m_pingReceived, replySize);
    }
    sm.m_pingReply = nullptr;
    sm.m_pingReplySize = 0;
    return rc;
}

long MeasEngControllerC::sendDownloadMsg(uint8_t* buffer, uint16_t bodyLength, uint16_t bufferSize, long timeout,
                                         uint8_t* replyCode)
{
    MeQX2StateMachineC& sm = *m_stateMachine;
    // The buffer must reach at least to index 5, because buffer[5] is part of the expectation
    // below.
    if (!sm.isDownloadMode() || !sm.hasWritePort() || bodyLength == 0 || bufferSize < 5 + 1) {
        return RC_NA;
    }
    GuardC guard(sm.getLock());
    // Reply code 1 leads to a new transmission on attempts 1 to 3. On the fourth it is handed to
    // the caller like another refusal, with RC_NOTOK.
    for (unsigned attempt = 1;; ++attempt) {
        // Each attempt gets a new expectation, set up before the write, so that the code of an
        // earlier answer is not taken for the new one.
        MecAckXferProc ack(ExpectT{MecAckXferProc::ID_DOWNLOAD, false, buffer[5]}, *this, sm.getMessageReader());
        const long rc = sm.writeRaw(MecAckXferProc::ID_DOWNLOAD, buffer, bodyLength, bufferSize);
        if (rc != RC_OK) {
            return rc;
        }
        // A missing answer ends the transfer at once; only an explicit request for repetition is
        // retried. *replyCode is not written in this case.
        if (ack.await(timeout) == RC_TIME_OUT) {
            return RC_TIME_OUT;
        }
        const uint8_t code = ack.getCode();
        if (code == DOWNLOAD_REPEAT && attempt < DOWNLOAD_ATTEMPTS) {
            continue;
        }
        if (replyCode != nullptr) {
            *replyCode = code;
        }
        // A block the engine rejected is a failure of the download.
        return code == 0 ? RC_OK : RC_NOTOK;
    }
}

// --- navigation data ----------------------------------------------------------------

long MeasEngControllerC::getAlmanacData(MeAlmanacT& almanac, bool (&available)[ALMANAC_FLAGS]) const
{
    m_stateMachine->getAlmanacData(almanac, available);
    return RC_OK;
}

long MeasEngControllerC::sendAlmanacData(const MeAlmanacT& almanac, const bool (&send)[ALMANAC_FLAGS])
{
    using namespace CIO::QX2;
    MeQX2StateMachineC& sm = *m_stateMachine;
    // The first two elements of the sf5 record supply the week and reference time that go along
    // with the other records, so that record must be filled in even if it is not itself selected
    // for sending.
    const uint8_t week = almanac.sf5()[0];
    const uint8_t refTime = almanac.sf5()[1];
    for (unsigned i = 0; i < ALMANAC_FLAGS; ++i) {
        if (!send[i]) {
            continue;
        }
        // Taken anew for each record, so other calls can use the engine between two records of a
        // long transfer.
        GuardC guard(sm.getLock());
        // Nothing would be sent and nothing kept: not a success.
        if (!sm.hasWritePort()) {
            return RC_NA;
        }
        uint8_t code = 0;
        const long rc = sm.exchange(
            ackOf(0x88), m_timeoutFF,
            [&](QX2HiEncoderC& e) {
                // The index selects the kind of record: first the satellites, then 32 for iono and
                // UTC together, 33 for sf5, and the remaining index for sf4.
                if (i < MeAlmanacT::SATELLITES) {
                    Msg88AlmDataBodyT body;
                    std::memcpy(body.auiWords, almanac.satellites[i], sizeof body.auiWords);
                    // Element 6 of the satellite's record is reduced to a flag, 1 for a nonzero
                    // value and 0 otherwise. Satellites are numbered from 1, so index 0 is sent as
                    // 1.
                    const Msg88AlmDataExtT ext{{week, 0, static_cast<uint8_t>(almanac.satellites[i][6] != 0 ? 1 : 0)}};
                    return e.set88Alm(static_cast<uint8_t>(i + 1), &body, &ext);
                }
                if (i == 32) {
                    Msg88IonoBodyT iono;
                    Msg88UTCBodyT utc;
                    std::memcpy(iono.auiData, almanac.iono(), sizeof iono.auiData);
                    std::memcpy(utc.auiData, almanac.utc(), sizeof utc.auiData);
                    const Msg88IonoUTCExtT ext{week, refTime, 0};
                    return e.set88Iono(&iono, &utc, &ext);
                }
                if (i == 33) {
                    Msg88Sf5P25BodyT body;
                    std::memcpy(body.auiWords, almanac.sf5(), sizeof body.auiWords);
                    return e.set88Sf5(&body, nullptr);
                }
                Msg88Sf4P25BodyT body;
                std::memcpy(body.auiWords, almanac.sf4(), sizeof body.auiWords);
                const Msg88Sf4P25ExtT ext{week, refTime, 0};
                return e.set88Sf4(&body, &ext);
            },
            &code);
        // The first failure ends the transfer. Records acknowledged before it stay with the
        // engine, and the result does not tell which one failed.
        if (rc != RC_OK) {
            return rc;
        }
    }
    return RC_OK;
}

} // namespace CDV::MEC
