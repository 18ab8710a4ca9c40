/*
 * Sends the raw records of one external event input. The constructor finds the event controller
 * through the port's container and attaches the observer to its raw event subject; request() then
 * fetches an announced event by its handle, stores it and passes it to output() for encoding.
 * Without a controller nothing is attached and m_events stays null.
 */
#include "Owi/OWI_MsgEventData.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Qsc/QSC_CorvoSystemController.h"

namespace OWI {

MsgEventDataC::MsgEventDataC(bool binary, SubControllerC* subController, bool active, unsigned char eventInput)
    : MsgBaseC(binary, 0, RATE_ON_NEW_DATA, subController, active), m_input(eventInput)
{
    QSC::CorvoSystemControllerC* system =
        subController != nullptr ? subController->getContainer().getSystemController() : nullptr;
    m_events = system != nullptr ? system->getEventController() : nullptr;
    if (m_events == nullptr) {
        SYS_PANIC("m_poEventController != 0:%lx, %lx", 0, 0);
        return;
    }
    m_eventObserver.attach(m_events->getRawExtEventSubject());
}

MsgEventDataC::~MsgEventDataC()
{
    // Virtual dispatch no longer reaches derived classes in a destructor; the qualified call makes
    // that plain.
    MsgEventDataC::detach();
}

void MsgEventDataC::detach()
{
    m_eventObserver.detach();
}

std::unique_ptr<MsgBaseC> MsgEventDataC::create(const MsgSetupT& setup)
{
    return std::make_unique<MsgEventDataC>(setup.binary, setup.subController, setup.active, setup.variant);
}

long MsgEventDataC::request(unsigned short handle, unsigned long input)
{
    // Tested before the controller, so an event of the other input gives RC_OK even when there is
    // none.
    if (!isActive() || input != m_input) {
        return CPI::RC_OK;
    }
    if (m_events == nullptr) {
        return CPI::RC_FATAL;
    }
    // Read into a local first, so a failed read leaves the last good record in m_record.
    QSC::EVT::ExtEventRawT raw;
    const long rc = m_events->getRawExtEvent(handle, m_input, raw);
    if (rc != CPI::RC_OK) {
        return rc;
    }
    m_record = raw;
    return output();
}

long MsgEventDataC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    if (isBinary()) {
        return sentResult(true, port.getQX2Encoder().writeEventData(&m_record, m_input));
    }
    return sentResult(false, port.getTextEncoder().encodeEI(m_record, m_input));
}

} // namespace OWI
