/*
 * Forwards time-mark pulses of the measurement engine as messages. The constructor attaches the
 * observer to the engine's subject, request() takes a pulse and stores its two values, and
 * output() writes them through the binary or text encoder. Since output() reads only the stored
 * values, calling it alone sends the last stored pulse again.
 */
#include "Owi/OWI_MsgHighPriorityTime.h"

#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Qcf/QCF_CorvoConfigurator.h"

namespace OWI {

MsgHighPriorityTimeC::MsgHighPriorityTimeC(bool binary, SubControllerC* subController, bool active)
    : MsgBaseC(binary, 0, RATE_ON_NEW_DATA, subController, active)
{
    // There is no subject when a link between port and engine is null; the object then exists
    // without listening.
    if (BSS::TSK::SubjectC* subject = timeMarkSubject()) {
        m_eventObserver.attach(subject);
    }
}

MsgHighPriorityTimeC::~MsgHighPriorityTimeC()
{
    // Named with its class because a virtual call made in a destructor does not reach an override
    // in a derived class.
    MsgHighPriorityTimeC::detach();
}

BSS::TSK::SubjectC* MsgHighPriorityTimeC::timeMarkSubject() const
{
    const SubControllerC* port = getSubController();
    QCF::CorvoConfiguratorC* configurator = port != nullptr ? port->getContainer().getConfigurator() : nullptr;
    CDV::MEC::MeasEngControllerC* engine = configurator != nullptr ? configurator->getMeasEngController() : nullptr;
    return engine != nullptr ? engine->getTimeMarkPulseSubject() : nullptr;
}

void MsgHighPriorityTimeC::detach()
{
    m_eventObserver.detach();
}

std::unique_ptr<MsgBaseC> MsgHighPriorityTimeC::create(const MsgSetupT& setup)
{
    return std::make_unique<MsgHighPriorityTimeC>(setup.binary, setup.subController, setup.active);
}

long MsgHighPriorityTimeC::request(unsigned short eventValue, unsigned long parameter)
{
    // While output is disabled a pulse is dropped without error, and the values stored earlier
    // stay as they were.
    if (!isActive()) {
        return CPI::RC_OK;
    }
    // Where unsigned long has 64 bits the cast keeps the low 32, the width of the stored field.
    m_parameter = static_cast<uint32_t>(parameter);
    m_eventValue = eventValue;
    return output();
}

long MsgHighPriorityTimeC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    if (isBinary()) {
        return sentResult(true, port.getQX2Encoder().writeTimeMark(m_parameter, m_eventValue));
    }
    return sentResult(false, port.getTextEncoder().encodeHPT(m_parameter, m_eventValue));
}

} // namespace OWI
