/*
 * Sends weather and tilt readings on a port as the status controller's device data subject
 * announces them. The constructor attaches the message's event observer to that subject; an
 * announced key reaches update, which fetches the reading, drops it when its kind is switched off,
 * and otherwise keeps it in m_reading for output to encode. The part bits are shared by the
 * constructor, partsOn and partsOff, so a change takes effect with the next reading.
 */
#include "Owi/OWI_MsgMeteoTilt.h"

#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"

namespace OWI {

namespace {

// A null result has already been reported as a panic here, so callers test for null only to skip
// their own work.
QSC::STA::CorvoStatusControllerC* statusControllerOf(const SubControllerC& port)
{
    QSC::CorvoSystemControllerC* system = port.getContainer().getSystemController();
    QSC::STA::CorvoStatusControllerC* status = system != nullptr ? system->getCorvoStatusController() : nullptr;
    if (status == nullptr) {
        SYS_panicRel("m_pStatusController != 0", SYS_PANIC_TYPE, 0, 0, "OWI_MsgMeteoTilt", __LINE__);
    }
    return status;
}

// The part that a reading's kind belongs to; 0 for other kinds.
unsigned char partOf(const QDV::QDV_DATA& reading)
{
    switch (reading.kind) {
    case QDV::QDV_DATA::KIND_METEO: return METEO_PART;
    case QDV::QDV_DATA::KIND_TILT: return TILT_PART;
    default: return 0;
    }
}

} // namespace

MsgMeteoTiltDataC::MsgMeteoTiltDataC(bool binary, SubControllerC* subController, bool active, bool meteo, bool tilt)
    : MsgBaseC(binary, 0, RATE_ON_NEW_DATA, subController, active), m_statusController(statusControllerOf(*subController)),
      m_parts(static_cast<unsigned char>((meteo ? METEO_PART : 0) | (tilt ? TILT_PART : 0)))
{
    if (m_statusController != nullptr) {
        if (BSS::TSK::SubjectC* readings = m_statusController->getDataDeviceSubject()) {
            readings->attach(&m_eventObserver);
        }
    }
}

MsgMeteoTiltDataC::~MsgMeteoTiltDataC()
{
    detach();
}

std::unique_ptr<MsgBaseC> MsgMeteoTiltDataC::create(const MsgSetupT& setup)
{
    if (statusControllerOf(*setup.subController) == nullptr) {
        return nullptr;
    }
    return std::make_unique<MsgMeteoTiltDataC>(setup.binary, setup.subController, setup.active,
                                               (setup.variant & METEO_PART) != 0, (setup.variant & TILT_PART) != 0);
}

void MsgMeteoTiltDataC::partsOn(MsgBaseC& message, const MsgSetupT& setup)
{
    auto& self = static_cast<MsgMeteoTiltDataC&>(message);
    // Parts are only added: with METEO_PART on, a setup for TILT_PART leaves both on.
    self.m_parts = static_cast<unsigned char>(self.m_parts | (setup.variant & (METEO_PART | TILT_PART)));
}

unsigned char MsgMeteoTiltDataC::partsOff(MsgBaseC& message, unsigned char parts)
{
    auto& self = static_cast<MsgMeteoTiltDataC&>(message);
    // The returned remainder tells the caller what is still on; 0 means no kind is left to send.
    self.m_parts = static_cast<unsigned char>(self.m_parts & ~parts);
    return self.m_parts;
}

void MsgMeteoTiltDataC::detach()
{
    if (m_statusController != nullptr) {
        if (BSS::TSK::SubjectC* readings = m_statusController->getDataDeviceSubject()) {
            readings->detach(&m_eventObserver);
        }
    }
}

long MsgMeteoTiltDataC::update(unsigned short key, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    // The reading goes into a local first, so m_reading keeps the last accepted one when the fetch
    // fails or the kind is switched off.
    QDV::QDV_DATA reading;
    if (m_statusController == nullptr || m_statusController->getDeviceData(key, reading) != CPI::RC_OK) {
        return CPI::RC_NA;
    }
    // Kinds other than meteo and tilt map to part 0 and so are dropped whatever is switched on.
    if ((partOf(reading) & m_parts) == 0) {
        return CPI::RC_OK;
    }
    m_reading = reading;
    return output();
}

long MsgMeteoTiltDataC::output()
{
    if (!isActive() || !isBinary()) {
        return CPI::RC_OK;
    }
    return sentResult(true, getSubController()->getQX2Encoder().writeMeteoTiltData(m_reading));
}

} // namespace OWI
