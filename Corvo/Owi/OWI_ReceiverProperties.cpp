/*
 * Collects into one record, returned by value, whether the receiver has extra ports and whether
 * its sensor type enables real-time input and output.
 */
#include "Owi/OWI_RequestVerification.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_SensorTypeProperties.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"

namespace OWI {

ReceiverPropertiesT readReceiverProperties(QCF::CorvoConfiguratorC* configurator)
{
    ReceiverPropertiesT receiver;
    if (configurator == nullptr) {
        return receiver;
    }
    // Without an interface controller extraPorts stays as constructed, while the two real-time
    // flags are still read.
    if (QCF::ITF::CorvoInterfControllerC* interfaces = configurator->getCorvoInterfController()) {
        receiver.extraPorts = interfaces->hasExtraPorts();
    }
    QCF::SensorTypePropertiesC* sensor = configurator->getSensorTypeProperties();
    receiver.realTimeIn = sensor->isDGPSInEnabled();
    receiver.realTimeOut = sensor->isDGPSOutEnabled();
    return receiver;
}

} // namespace OWI
