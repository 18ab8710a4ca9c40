/*
 * Stores the oscillator settings, checks them against the sensor type and translates them into the
 * measurement engine's component configuration. Values entered for an external oscillator stay
 * stored while it is switched off, but the engine then gets fixed ones in their place.
 */
#include "Qcf/QCF_ExtOscillatorConfig.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_ItemRecord.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"

#include <algorithm>
#include <iterator>

namespace QCF {

template class CorvoConfigC<USR::CorvoUserConfigSetC, ExtOscillatorConfigC>;

namespace {
constexpr unsigned char EXT_OSCILLATOR_CONFIG_RECORD_VERSION = 1;
static_assert(ExtOscillatorConfigC::RECORD_SIZE <= ExtOscillatorConfigC::MIN_ROOM);
} // namespace

ExtOscillatorConfigC::ExtOscillatorConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oExtOscillatorConfig);
}

void ExtOscillatorConfigC::setDefault()
{
    // Copies the five settings one by one, leaving the base class's state alone. A new setting has
    // to be added here as well as in the record fields.
    const ExtOscillatorConfigC defaults;
    m_ucValueA = defaults.m_ucValueA;
    m_ucExtOscillator = defaults.m_ucExtOscillator;
    m_ucValueB = defaults.m_ucValueB;
    std::copy(std::begin(defaults.m_adCoefficients), std::end(defaults.m_adCoefficients), m_adCoefficients);
    m_ucValueC = defaults.m_ucValueC;
}

void ExtOscillatorConfigC::fields(CCF::RecordArchiveC& archive)
{
    // The order of these calls is the record's layout, so moving or inserting a field makes
    // records already stored under version 1 read wrongly.
    archive.field(m_ucValueA);
    archive.field(m_ucExtOscillator);
    archive.field(m_ucValueB);
    for (double& coefficient : m_adCoefficients) {
        archive.field(coefficient);
    }
    archive.field(m_ucValueC);
}

const REC::ItemFormatT ExtOscillatorConfigC::RECORD_FORMAT{{EXT_OSCILLATOR_CONFIG_RECORD_VERSION}, MIN_ROOM, MIN_ROOM};

long ExtOscillatorConfigC::checkDataConsistency(USR::CorvoUserConfigSetC*)
{
    // Switching the oscillator off needs no support from the sensor, so this passes even without a
    // configurator.
    if (m_ucExtOscillator == 0) {
        return CPI::RC_OK;
    }
    CorvoConfiguratorC* configurator = getCorvoConfigurator();
    if (configurator == nullptr) {
        SYS_panicRel("pSensorTypeProperties != 0", SYS_PANIC_TYPE, 0, 0, "QCF_ExtOscillatorConfig", __LINE__);
        return CPI::RC_NOTOK;
    }
    return configurator->getSensorTypeProperties()->isExternalOscillatorEnabled() ? CPI::RC_OK : CPI::RC_NOTOK;
}

long ExtOscillatorConfigC::activateInSystem(USR::CorvoUserConfigSetC* set)
{
    if (set == nullptr || set->getCorvoSystemController() == nullptr) {
        return CPI::RC_OK;
    }
    CDV::MEC::MeasEngControllerC* engine = getMeasEngController();
    if (engine == nullptr) {
        return CPI::RC_NA;
    }
    return engine->setComponentConfig(componentConfig());
}

CDV::MEC::MeQX2ComponentConfigT ExtOscillatorConfigC::componentConfig() const
{
    // Without an external oscillator the engine gets its internal one's model.
    CDV::MEC::MeQX2ComponentConfigT config;
    config.setting1 = m_ucValueA;
    config.setting2 = m_ucExtOscillator;
    // Kind 2 sends the stored model values along with setting2 = 2. Kind 0 still sends the stored
    // setting1, but takes the rest of the model from the constants below.
    if (m_ucExtOscillator != 0) {
        config.setting3 = m_ucValueB;
        config.value1 = m_adCoefficients[0];
        config.value2 = m_adCoefficients[1];
        config.value3 = m_adCoefficients[2];
        config.setting4 = m_ucValueC;
        return config;
    }
    // These constants equal the members' defaults. They are written out because the members may
    // hold other values while the oscillator is off.
    config.setting3 = 1;
    config.value1 = 1e-21;
    config.value2 = 1e-20;
    config.value3 = 1e-20;
    config.setting4 = 1;
    return config;
}

} // namespace QCF
