/*
 * Joins the survey, status, event and rate controllers into one system component and passes each
 * engine or correction output on to those that work with it. The rate controller is not registered
 * as a child component here; it is reached through the links made in init() and by direct calls.
 * Links are set before the base class starts and cut after it has cleaned up. When a correction
 * output is attached, the survey and status controllers must both accept it before it joins the
 * rate list.
 */
#include "Qsc/QSC_CorvoSystemController.h"

#include "Cdv/Cdv_Rel/CDV_REL_RtmeOutController.h"
#include "Cpi/CPI_ResultCodes.h"

namespace QSC {

CorvoSystemControllerC::CorvoSystemControllerC()
{
    addComponent(&m_task);
    addComponent(&m_surveyController);
    addComponent(&m_statusController);
    addComponent(&m_eventController);
}

// Runs while the members still exist, so the children are unregistered, last added first, before
// they are destroyed.
CorvoSystemControllerC::~CorvoSystemControllerC()
{
    removeComponent(&m_eventController);
    removeComponent(&m_statusController);
    removeComponent(&m_surveyController);
    removeComponent(&m_task);
}

void CorvoSystemControllerC::init(BSS::TSK::StartModeT mode)
{
    m_rateController.connect(m_statusController);
    m_surveyController.connect(m_statusController);
    m_surveyController.connect(m_rateController);
    CSC::CommonSystemControllerC::init(mode);
}

void CorvoSystemControllerC::cleanup(BSS::TSK::StopModeT mode)
{
    CSC::CommonSystemControllerC::cleanup(mode);
    m_surveyController.disconnect(m_rateController);
    m_surveyController.disconnect(m_statusController);
    m_rateController.disconnect(m_statusController);
}

void CorvoSystemControllerC::connect(POS::PositionEngineC& engine)
{
    m_surveyController.connect(engine);
    m_eventController.connect(engine);
}

void CorvoSystemControllerC::disconnect(POS::PositionEngineC& engine)
{
    m_eventController.disconnect(engine);
    m_surveyController.disconnect(engine);
}

long CorvoSystemControllerC::attachMEController(CDV::MEC::MeasEngControllerC* controller)
{
    // A second engine, or none, is refused before any controller takes it.
    const long rc = m_statusController.attachMEController(controller);
    if (rc != CPI::RC_OK) {
        return rc;
    }
    m_eventController.attachMEController(controller);
    return m_rateController.attachMEController(controller);
}

long CorvoSystemControllerC::detachMEController(CDV::MEC::MeasEngControllerC* controller)
{
    // Attached together with the status controller, whose answer stands for all three.
    (void)m_rateController.detachMEController(controller);
    m_eventController.detachMEController(controller);
    return m_statusController.detachMEController(controller);
}

long CorvoSystemControllerC::attachRtmeOutController(CDV::REL::RtmeOutControllerC* output)
{
    const long taken = m_surveyController.attachRtmeOutController(output);
    if (taken != CPI::RC_OK) {
        return taken;
    }
    const long rc = m_statusController.attachRtmeOutController(output);
    if (rc != CPI::RC_OK) {
        // The survey controller has already taken the output; giving it back leaves a refused
        // output with neither controller.
        m_surveyController.detachRtmeOutController(output);
        return rc;
    }
    output->attach(m_rateController.getObsRateList());
    return CPI::RC_OK;
}

long CorvoSystemControllerC::detachRtmeOutController(CDV::REL::RtmeOutControllerC* output)
{
    // A null output only skips the rate list; both controllers are still asked, and their answers
    // decide the result.
    if (output != nullptr) {
        output->detachFromRateList();
    }
    const long survey = m_surveyController.detachRtmeOutController(output);
    const long status = m_statusController.detachRtmeOutController(output);
    // Fails only if both refuse, and then with the survey controller's code: a survey error with
    // RC_OK from status returns RC_OK.
    return survey != CPI::RC_OK && status != CPI::RC_OK ? survey : CPI::RC_OK;
}

// The list the survey controller returns decides which outputs leave the rate list.
void CorvoSystemControllerC::detachAllRtmeOutControllers()
{
    // Each leaves the rate list as well, as when detached alone.
    for (CDV::REL::RtmeOutControllerC* output : m_surveyController.detachAllRtmeOutControllers()) {
        output->detachFromRateList();
    }
    m_statusController.detachAllRtmeOutControllers();
}

} // namespace QSC
