/*
 * Answers questions about the receiver hardware from a constant table with one row for each known
 * model. Every query goes through model(), which fetches the sensor type code and returns the
 * matching row, or a fallback row when nothing matches. No result is kept between calls, so two
 * queries can see different rows if the code changes in between. Most getters hand out a plain
 * field of the row; the validity check and the two getters built on it also raise a panic for an
 * unmatched code.
 */
#include "Qcf/QCF_SensorTypeProperties.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"

#include <cstring>

namespace QCF {

struct SensorTypePropertiesC::ModelT {
    int code; // -1: any code outside the table
    const char* name;
    eSensorType type;
    bool production, l1Only, reference, ethernet, serialNet;
    bool rtkIn, rtkOut, dgpsIn, dgpsOut, extOscillator;
    unsigned char eventPorts;
    unsigned char posReceiverType;
    unsigned long defConfigId;
};

namespace {

// The plug-in loader's sensor family of every valid model.
constexpr unsigned char SENSOR_FAMILY = 1;

using ModelT = SensorTypePropertiesC::ModelT;
// clang-format off
constexpr ModelT MODELS[] = {
    // code  name        type                   prod   L1     ref    eth    snet   rtkIn  rtkOut dgpsIn dgpsOut osc   ev pos cfg
    {0,  "Alder",    SENSOR_TYPE_ALDER,     true,  false, false, false, true,  false, true,  true,  true,  false, 2, 17, 0},
    {1,  "Birch",    SENSOR_TYPE_BIRCH,     false, true,  false, false, true,  false, false, true,  true,  false, 2, 15, 2},
    {2,  "Cedar",    SENSOR_TYPE_CEDAR,     false, false, false, false, true,  false, false, true,  true,  false, 2, 16, 4},
    {3,  "Larch",    SENSOR_TYPE_LARCH,     false, false, false, false, true,  true,  true,  true,  true,  false, 2, 17, 5},
    {10, "Rowan",    SENSOR_TYPE_ROWAN,     false, false, true,  false, true,  false, true,  false, true,  false, 2, 18, 6},
    {11, "RowanPro", SENSOR_TYPE_ROWAN_PRO, false, false, true,  true,  false, true,  true,  true,  true,  true,  1, 19, 7},
    {20, "Maple",    SENSOR_TYPE_MAPLE,     false, false, false, false, true,  true,  true,  true,  true,  false, 2, 20, 8},
};
// Not every capability is off in this row: for a code such as 99, hasSerialNet() and
// isRTKOutEnabled() answer true and getNumberEventPorts() answers 2.
constexpr ModelT UNKNOWN_MODEL =
    {-1, "Unknown",  SENSOR_TYPE_UNKNOWN,   false, false, false, false, true,  false, true,  false, false, false, 2, 0, 0};
// clang-format on

} // namespace

SensorTypePropertiesC::SensorTypePropertiesC() : CCF::SensorTypePropertiesC(0) {}

const SensorTypePropertiesC::ModelT& SensorTypePropertiesC::model()
{
    // The first match wins, so the codes in the table must stay unique. Code 11, for example,
    // stops at the sixth row.
    const unsigned code = __getSensorType();
    for (const ModelT& m : MODELS) {
        if (static_cast<unsigned>(m.code) == code) {
            return m;
        }
    }
    return UNKNOWN_MODEL;
}

bool SensorTypePropertiesC::isProductionSensor() { return model().production; }
bool SensorTypePropertiesC::isEthernetAvail() { return model().ethernet; }
bool SensorTypePropertiesC::hasSerialNet() { return model().serialNet; }
unsigned long SensorTypePropertiesC::getDefConfigId() { return model().defConfigId; }
bool SensorTypePropertiesC::isL1OnlyReceiver() { return model().l1Only; }
bool SensorTypePropertiesC::isReferenceSensor() { return model().reference; }
bool SensorTypePropertiesC::isRTKInEnabled() { return model().rtkIn; }
bool SensorTypePropertiesC::isRTKOutEnabled() { return model().rtkOut; }
bool SensorTypePropertiesC::isDGPSInEnabled() { return model().dgpsIn; }
bool SensorTypePropertiesC::isDGPSOutEnabled() { return model().dgpsOut; }
bool SensorTypePropertiesC::isExternalOscillatorEnabled() { return model().extOscillator; }
// The real-time input page is not shown on the model with the external oscillator.
bool SensorTypePropertiesC::isRtmeInPanelHidden() { return model().extOscillator; }
unsigned char SensorTypePropertiesC::getNumberEventPorts() { return model().eventPorts; }
bool SensorTypePropertiesC::isPPSEnabled() { return model().code >= 0; }
bool SensorTypePropertiesC::isEventEnabled()
{
    // The code is tested as well as the port count because the unknown row carries 2 ports and
    // would pass on the count alone.
    const ModelT& m = model();
    return m.code >= 0 && m.eventPorts > 0;
}

eSensorType SensorTypePropertiesC::getSensorType(char* name)
{
    const ModelT& m = model();
    // A name added to the table must fit NAME_SIZE with its terminator; "RowanPro" takes 9 bytes.
    std::strcpy(name, m.name);
    return m.type;
}

eSensorType SensorTypePropertiesC::getSensorType()
{
    return model().type;
}

bool SensorTypePropertiesC::isValidGpsReceiver()
{
    if (model().code < 0) {
        // If the panic call returns, the false result still makes the callers below answer 0.
        SYS_panicRel("false", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return false;
    }
    return true;
}

unsigned char SensorTypePropertiesC::getPOSReceiverType()
{
    return isValidGpsReceiver() ? model().posReceiverType : 0;
}

unsigned char SensorTypePropertiesC::getSensorFamily()
{
    return isValidGpsReceiver() ? SENSOR_FAMILY : 0;
}

} // namespace QCF
