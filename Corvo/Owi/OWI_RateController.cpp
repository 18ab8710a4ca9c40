/*
 * Keeps an output's rate node in one list of the system rate controller: a rate change takes the
 * node out, sets the new interval and puts it back, and destruction takes it out for good.
 */
#include "Owi/OWI_RateController.h"

#include "Csc/CSC_RateController.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_Types.h"

namespace OWI {

OutputRateNodeC::OutputRateNodeC(unsigned char rate, CSC::RateControllerC* controller, ListGetterT list)
    : m_controller(controller), m_list(list)
{
    setRate(rate);
}

OutputRateNodeC::~OutputRateNodeC()
{
    detachNode();
}

void OutputRateNodeC::setRate(unsigned char rate)
{
    if (m_controller == nullptr) {
        return;
    }
    // Leaving the list first means the interval never changes while attached, and a code such as
    // 200 simply ends here.
    detachNode();
    if (rate <= RATE_50MS) {
        m_node.setRate(decodeOutputRate(rate));
        (m_controller->*m_list)()->attach(&m_node);
        m_attached = true;
    }
}

void OutputRateNodeC::detachNode()
{
    // Without a controller this stays false, so the null pointer is not used.
    if (m_attached) {
        (m_controller->*m_list)()->detach(&m_node);
        m_attached = false;
    }
}

PositionRateControllerC::PositionRateControllerC(unsigned char rate, CSC::RateControllerC* controller)
    : OutputRateNodeC(rate, controller, &CSC::RateControllerC::getPosRateList)
{
}

ObservationRateControllerC::ObservationRateControllerC(unsigned char rate, CSC::RateControllerC* controller)
    : OutputRateNodeC(rate, controller, &CSC::RateControllerC::getObsRateList)
{
}

} // namespace OWI
