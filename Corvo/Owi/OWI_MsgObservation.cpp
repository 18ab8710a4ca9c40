/*
 * Sends raw observation epochs on a port, smoothed on the way when a preprocessor is in use. New
 * epochs of the rover store arrive in update, which reads them into m_epoch, feeds the
 * preprocessor, and either stops there until the next output time or replaces m_epoch with the
 * smoothed epoch and calls output. A once-only message skips the preprocessor and the subject and
 * is driven by request alone. m_epoch is the one buffer that these steps share, so their order
 * matters.
 */
#include "Owi/OWI_MsgObservation.h"

#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_RateController.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_ObservationOptions.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Pos/Pos_Ctl/POS_CTL_ObsPreprocessor.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoNvRamController.h"

namespace OWI {

namespace {

constexpr const char* PREPROCESSOR_NAME = "REM PP1";
// NV-RAM user-data blocks of one byte: whether observations carry Doppler,
// and the preprocessing mode.
enum : unsigned char { MODE_SMOOTH_DEFAULT = 1, MODE_UNSMOOTHED = 2 };
constexpr uint8_t SMOOTHED_STATUS = 0x02;
constexpr uint16_t NEWEST_EPOCH = 0;

CSC::RateControllerC* observationRateControllerOf(SubControllerC* port)
{
    QSC::CorvoSystemControllerC* system = port != nullptr ? port->getContainer().getSystemController() : nullptr;
    return system != nullptr ? system->getRateController() : nullptr;
}

} // namespace

MsgObservationC::MsgObservationC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                                 bool active)
    : MsgBaseC(binary, msgId, rate, subController, active), m_rateController(rate, observationRateControllerOf(subController))
{
    if (rate == RATE_ONCE) {
        // A once-only answer sends the newest epoch as read and is gone
        // before a later epoch's notification could reach it.
        return;
    }
    long rc = CPI::RC_OK;
    // A constructor cannot return a result, so the preprocessor reports its failure through rc,
    // which must be tested before the object is used.
    m_preprocessor = std::make_unique<POS_CTL_OBS_PREPROCESSOR>(PREPROCESSOR_NAME, &rc);
    if (rc != CPI::RC_OK) {
        m_preprocessor.reset(); // observations go out unsmoothed
    }
    if (BSS::TSK::SubjectC* epochs = POS::ROV::getObservationSubject()) {
        epochs->attach(&m_eventObserver);
    }
    QSS::HAL::CorvoNvRamControllerC* nvram = subController->getContainer().getNvRamController();
    const uint8_t mode = userDataByte(nvram, PREPROCESSING_BLOCK, 0);
    m_withDoppler = userDataByte(nvram, OUTPUT_OPTION_BLOCK, 1) == 1;
    // The interval is refused only by a preprocessor that could not be made,
    // and that one was dropped above.
    if (m_preprocessor) {
        // Modes 1 and 2 set fixed intervals of 0 and 1. With another mode the interval follows the
        // output rate: the current observation rate for rate 201, or the decoded rate code for a
        // periodic one.
        if (mode == MODE_SMOOTH_DEFAULT) {
            (void)m_preprocessor->SetSmoothingInterval(0);
            m_smoothing = true;
        } else if (mode == MODE_UNSMOOTHED) {
            (void)m_preprocessor->SetSmoothingInterval(1);
            m_smoothing = false;
        } else {
            CSC::RateControllerC* rates = observationRateControllerOf(subController);
            const unsigned long interval = rate == RATE_ON_NEW_DATA
                                               ? (rates != nullptr ? rates->getCurrObsRate() : 0)
                                               : decodeOutputRate(rate);
            (void)m_preprocessor->SetSmoothingInterval(static_cast<uint32_t>(interval));
            m_smoothing = true;
        }
    }
    // Rate 201 sends with each epoch and has no next output time to keep.
    if (rate != RATE_ON_NEW_DATA) {
        scheduleNextOutput();
    }
}

MsgObservationC::~MsgObservationC()
{
    detach();
}

void MsgObservationC::detach()
{
    if (BSS::TSK::SubjectC* epochs = POS::ROV::getObservationSubject()) {
        epochs->detach(&m_eventObserver);
    }
}

std::unique_ptr<MsgBaseC> MsgObservationC::create(const MsgSetupT& setup)
{
    return std::make_unique<MsgObservationC>(setup.binary, setup.msgId, setup.rate, setup.subController,
                                             setup.active);
}

void MsgObservationC::rerate(MsgBaseC& message, const MsgSetupT& setup)
{
    static_cast<MsgObservationC&>(message).setRate(setup.rate);
}

void MsgObservationC::setRate(unsigned char rate)
{
    // The rate is held both in the rate controller and as the message's rate code; both are set
    // before the next output is scheduled.
    m_rateController.setRate(rate);
    setRateCode(rate);
    if (rate != RATE_ON_NEW_DATA) {
        scheduleNextOutput();
    }
}

long MsgObservationC::request(unsigned short, unsigned long)
{
    // A request takes the same path as an announced epoch, so the active check and the rate
    // handling in update apply to it too.
    return update(NEWEST_EPOCH, 0);
}

void MsgObservationC::markSmoothing()
{
    // The bit is also cleared, since the stored epoch may already carry it: status 0x03 becomes
    // 0x01 without smoothing, and 0x01 becomes 0x03 with it. Without a preprocessor m_smoothing
    // stays false.
    if (m_smoothing) {
        m_epoch.status |= SMOOTHED_STATUS;
    } else {
        m_epoch.status &= static_cast<uint8_t>(~SMOOTHED_STATUS);
    }
}

void MsgObservationC::takeSmoothedEpoch()
{
    // GetObs overwrites the whole epoch, which is why the smoothing bit has to be marked again
    // afterwards.
    if (m_preprocessor && m_preprocessor->GetObs(&m_epoch) != CPI::RC_OK) {
        SYS_PANIC("err == RC_OK:%lx, %lx", 0, 0);
    }
    markSmoothing();
}

bool MsgObservationC::isBeforeNextOutput() const
{
    // The week decides first, because milliseconds restart with each week: week 2300 at 0 ms is
    // not before week 2299 at 604799000 ms. An epoch exactly at the output time counts as due.
    const uint16_t week = m_epoch.time.getWeek();
    return week < getNextOutputWeek() ||
           (week == getNextOutputWeek() && m_epoch.time.getMilliseconds() < getNextOutputMs());
}

long MsgObservationC::update(unsigned short handle, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    if (POS_ROV_GetObservation(handle, &m_epoch) != CPI::RC_OK) {
        return CPI::RC_NA;
    }
    markSmoothing();
    if (getRate() == RATE_ONCE) {
        return output();
    }
    // Epochs that are not due are fed in as well, so that the smoothing sees those between two
    // outputs.
    if (m_preprocessor && m_preprocessor->NewObs(m_epoch) != CPI::RC_OK) {
        SYS_PANIC("err == RC_OK:%lx, %lx", 0, 0);
    }
    if (getRate() != RATE_ON_NEW_DATA) {
        if (isBeforeNextOutput()) {
            return CPI::RC_OK;
        }
        takeSmoothedEpoch();
        // Scheduling comes before the sending, so a failed write does not make the following epoch
        // due at once.
        scheduleNextOutput();
    } else {
        takeSmoothedEpoch();
    }
    return output();
}

long MsgObservationC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    return sentResult(isBinary(), isBinary() ? port.getQX2Encoder().writeObservation(m_epoch, m_withDoppler)
                                             : port.getTextEncoder().encodeSOB(m_epoch, m_withDoppler));
}

} // namespace OWI
