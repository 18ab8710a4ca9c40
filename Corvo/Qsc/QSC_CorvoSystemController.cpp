#include "Qsc/QSC_CorvoSystemController.h"

namespace QSC {

CorvoSystemControllerC::CorvoSystemControllerC()
{
    addComponent(&m_task);
    addComponent(&m_surveyController);
    addComponent(&m_statusController);
    addComponent(&m_eventController);
}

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
    m_statusController.attachMEController(controller);
    m_eventController.attachMEController(controller);
    return m_rateController.attachMEController(controller);
}

long CorvoSystemControllerC::detachMEController(CDV::MEC::MeasEngControllerC* controller)
{
    m_rateController.detachMEController(controller);
    m_eventController.detachMEController(controller);
    return m_statusController.detachMEController(controller);
}

} // namespace QSC
