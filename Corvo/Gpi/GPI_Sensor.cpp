/*
 * Puts the survey controller and the status controller behind the objects that applications call.
 * A call on SensorC goes to its implementation object, which fetches the system controller and
 * forwards the request; the sensor type properties take a similar path to the configurator's
 * object. GpiControllerC has to connect both before they are used. Until then a request prints a
 * panic report and answers with an empty value.
 */
#include "Gpi/GPI_Sensor.h"

#include "API_HandleT.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_RateController.h"
#include "Qcf/QCF_SensorTypeProperties.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "SDI_GPSMeasData.h"
#include "SDI_Position.h"

template class API::HandleT<GPI::SensorTypePropertiesC, GPI::SensorTypePropertiesImplC>;

namespace GPI {

namespace {

constexpr unsigned short NO_HANDLE = 0xFFFF;
// The user position's kind in the status controller's collection.
constexpr unsigned char USER_POSITION = 1;

void panic(const char* condition)
{
    // __LINE__ is this line for every caller, so the condition text is what tells one report from
    // another.
    SYS_panicRel(condition, SYS_PANIC_TYPE, 0, 0, "GPI_Sensor", __LINE__);
}

} // namespace

API::BaseC* SensorTypePropertiesImplC::GetApiBase() const
{
    return lazyApiBase<SensorTypePropertiesC>();
}

void SensorTypePropertiesImplC::connect(QCF::SensorTypePropertiesC* properties)
{
    if (properties == nullptr) {
        panic("poSensorTypeProperties != 0");
        return;
    }
    m_poSensorTypeProperties = properties;
}

QCF::SensorTypePropertiesC* SensorTypePropertiesImplC::properties() const
{
    if (m_poSensorTypeProperties == nullptr) {
        panic("m_poSensorTypeProperties != 0");
    }
    // The report does not replace the check at the caller: null is still returned when the panic
    // call comes back.
    return m_poSensorTypeProperties;
}

bool SensorTypePropertiesC::isL1OnlyReceiver() const
{
    QCF::SensorTypePropertiesC* properties = GetImpl()->properties();
    return properties != nullptr && properties->isL1OnlyReceiver();
}

SensorImplC* SensorImplC::Instance()
{
    // m_poSensor belongs to the base class, so the object made here is also the one CPI::Sensor()
    // hands out. The cast holds only while that pointer is set from here.
    if (m_poSensor == nullptr) {
        m_poSensor = new SensorImplC();
    }
    return static_cast<SensorImplC*>(m_poSensor);
}

API::BaseC* SensorImplC::GetApiBase() const
{
    return lazyApiBase<SensorC>();
}

void SensorImplC::Cleanup()
{
    // The base call ends the object, so the own member has to be reset before it.
    m_oProperties.Cleanup();
    CPI::SensorImplC::Cleanup();
}

QSC::CorvoSystemControllerC* SensorImplC::systemController() const
{
    if (m_poSystemController == nullptr) {
        panic("m_poSystemController != 0");
    }
    return m_poSystemController;
}

bool SensorImplC::Activate()
{
    QSC::CorvoSystemControllerC* controller = systemController();
    if (controller == nullptr) {
        return false;
    }
    controller->getSurveyController()->activateSurvey();
    return true;
}

void SensorImplC::Deactivate()
{
    if (QSC::CorvoSystemControllerC* controller = systemController()) {
        controller->getSurveyController()->deactivateSurvey();
    }
}

void* SensorImplC::GetMeasSubject()
{
    QSC::CorvoSystemControllerC* controller = systemController();
    return controller == nullptr ? nullptr : controller->getCommonStatusController()->getUserPositionSubject();
}

unsigned short SensorImplC::GetMeasHandleLast()
{
    QSC::CorvoSystemControllerC* controller = systemController();
    if (controller == nullptr) {
        return NO_HANDLE;
    }
    // The last handle depends on the rate, so the user position rate is read anew at each call.
    return controller->getCommonStatusController()->getPositionHandleLastForRate(
        controller->getRateController()->getUserPosRate(), USER_POSITION);
}

bool SensorImplC::GetPosition(unsigned short handle, SDI::PositionC& position)
{
    QSC::CorvoSystemControllerC* controller = systemController();
    return controller != nullptr &&
           controller->getCommonStatusController()->getPosition(handle, position.GetImpl(), nullptr) == CPI::RC_OK;
}

bool SensorImplC::GetMeasurement(unsigned short handle, SDI::GPSMeasDataC& data)
{
    QSC::CorvoSystemControllerC* controller = systemController();
    // GetPosition and this call share one status controller method and pass null for the half they
    // do not want; the cast gives that null its type.
    return controller != nullptr && controller->getCommonStatusController()->getPosition(
                                        handle, static_cast<ODM::PositionC*>(nullptr), data.GetImpl()) == CPI::RC_OK;
}

SensorC* SensorC::Instance()
{
    return static_cast<SensorC*>(SensorImplC::Instance()->GetApiBase());
}

SensorC* Sensor()
{
    return SensorC::Instance();
}

SensorImplC* SensorC::impl() const
{
    return static_cast<SensorImplC*>(GetImpl());
}

bool SensorC::GetMeasurement(unsigned short handle, SDI::GPSMeasDataC& data)
{
    return impl()->GetMeasurement(handle, data);
}

SensorTypePropertiesC* SensorC::GetSensorTypeProperties()
{
    return static_cast<SensorTypePropertiesC*>(impl()->getSensorTypeProperties().GetApiBase());
}

} // namespace GPI
