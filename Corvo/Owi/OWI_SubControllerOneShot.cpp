// One-shot message requests (rate 200) on one port: the answers composed
// here from the configuration and the platform, the rest through the
// message classes and managers that carry them.
#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_ManagerUtilityMessage.h"
#include "Owi/OWI_MsgGeoDatabase.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_MsgRtmeConfig.h"
#include "Owi/OWI_MsgConfigMeasurement.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MsgDevice.h"
#include "Owi/OWI_MsgAntenna.h"
#include "Owi/OWI_MsgLogRawObservPos.h"
#include "Owi/OWI_MsgObservation.h"
#include "Owi/OWI_ObservationOptions.h"
#include "Owi/OWI_RequestCatalogue.h"
#include "Owi/OWI_MsgPosition.h"
#include "Owi/OWI_MsgReceiverState.h"
#include "Owi/OWI_MsgSatellite.h"
#include "Owi/OWI_MsgSensor.h"
#include "Owi/OWI_MsgTimeDateInitialPos.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_PositionConfig.h"
#include "Qcf/QCF_RawDataRingBufferConfig.h"
#include "Owi/OWI_CodeTables.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoNvRamController.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"

#include <cstring>

namespace OWI {

namespace {

// Polls of this class are taken before the readiness check in procOneShotRequest, so they are the
// one kind that a port that is not ready still answers.
constexpr unsigned char TERMINAL_IDENTIFICATION = 178;
constexpr unsigned char OUTPUT_SETTING = idOf(RequestE::OutputSetting);
constexpr unsigned char SUB_CONTROLLER_ONE_SHOT_EXTENDED = 250;
constexpr unsigned char TIME_DATE_INITIAL_POSITION = idOf(RequestE::INI);
// Terminals that announce themselves with these values are reported to the
// configurator.
constexpr unsigned char FIRST_TERMINAL_KIND = 20;
// Both ends belong to the range: 20 and 59 are reported, 19 and 60 are not.
constexpr unsigned char LAST_TERMINAL_KIND = 59;

// A one-shot frame that did not go out is not reported as done.
unsigned char answered(long written)
{
    // The flag is fixed to true because the callers of this helper write through the QX2 encoder,
    // the binary form. Answers that exist in both forms call answerResult themselves with the
    // request's own flag.
    return answerResult(true, written);
}

// Leaves `value` untouched when the parameter is missing or is not a PARAM_U8. Callers rely on
// this: they preset 0 and may ignore the return value, so a missing parameter reads as 0.
bool oneShotByteParam(const MsgRequestT& q, unsigned i, uint8_t& value)
{
    const RequestParamT* p = q.param(i);
    if (p == nullptr || p->type != PARAM_U8) {
        return false;
    }
    value = p->value.u8;
    return true;
}

// A numeric parameter of any width; 0 when missing or not a number.
uint32_t numberParam(const MsgRequestT& q, unsigned i)
{
    const RequestParamT* p = q.param(i);
    if (p == nullptr) {
        return 0;
    }
    // Only the unsigned integer types count as numbers here. A PARAM_I16 or PARAM_FLOAT holding 5
    // gives 0, the same as a missing parameter, so callers cannot tell these cases from a real 0.
    switch (p->type) {
    case PARAM_U8: return p->value.u8;
    case PARAM_U16: return p->value.u16;
    case PARAM_U32: return p->value.u32;
    default: return 0;
    }
}

// Never returns null. The text is not copied: the pointer leads into the request and holds only as
// long as the request does.
const char* oneShotTextParam(const MsgRequestT& q, unsigned i)
{
    const RequestParamT* p = q.param(i);
    return p != nullptr && p->type == PARAM_TEXT ? p->value.text : "";
}

// A temporary message answers once: 4 when the answer did not go out,
// `failure` when the message could not answer.
unsigned char answerOnce(MsgBaseC&& message, unsigned char failure)
{
    // The rvalue reference lets the caller build the message inside the call. The temporary lives
    // until that full expression ends, which covers this request.
    const long rc = message.request(0, 0);
    if (rc == CPI::RC_OK) {
        return RESULT_DONE;
    }
    // A send failure takes precedence over `failure`, so a caller that passes RESULT_REFUSED still
    // reports 4 when the message had an answer but it did not go out.
    return rc == RC_NOT_SENT ? static_cast<unsigned char>(RESULT_ANSWER_FAILED) : failure;
}

// Sensor settings of the selected groups.
unsigned char answerSensorSettings(SubControllerC& port, const MsgRequestT& q)
{
    // The result of collect goes through answerResult with the same form flag the message was
    // built with. A request without a numeric first parameter selects with 0.
    return answerResult(q.binary != 0, MsgConfigurationC(q.binary != 0, port).collect(numberParam(q, 0)));
}

// Terminal identification: the receiver model and, when the poll asks for
// it, the version of the GUI messages the configurator speaks.
unsigned char answerTerminalIdentification(SubControllerC& port, const MsgRequestT& q)
{
    if (q.binary == 0) {
        return RESULT_UNKNOWN; // exists in binary form only
    }
    // The configurator may be absent. The answer still goes out with the sensor code, but it then
    // carries no version and no terminal is reported.
    QCF::CorvoConfiguratorC* configurator = port.getContainer().getConfigurator();
    InterfaceInfoRecT record;
    record.sensorCode = port.getContainer().getSensorCode();
    uint8_t wantsVersion = 0;
    // Only bit 0 of the second parameter asks for the version: 1 and 3 ask for it, 2 does not.
    if (configurator != nullptr && oneShotByteParam(q, 1, wantsVersion) && (wantsVersion & 1)) {
        unsigned long version = 0;
        // A version that cannot be read does not fail the poll; the record is sent with the flag
        // cleared and the version set to 0.
        record.withGuiVersion = configurator->getGUIMsgVersion(version) == CPI::RC_OK;
        record.guiVersion = record.withGuiVersion ? static_cast<uint32_t>(version) : 0;
    }
    // The answer is written before the configurator hears of the terminal. The terminal is
    // reported whether or not the write succeeded, and the result returned depends on the write
    // alone.
    const long written = port.getQX2Encoder().writeInterfaceInfo(record);
    uint8_t terminal = 0;
    if (configurator != nullptr && oneShotByteParam(q, 0, terminal) && terminal >= FIRST_TERMINAL_KIND &&
        terminal <= LAST_TERMINAL_KIND) {
        configurator->notifyTerminalDetection(port.getPortIndex(), terminal);
    }
    return answered(written);
}

// Battery charges and the sensor temperature; the receiver's hardware
// reports no temperature, so this answer is never complete.
unsigned char answerPowerStatus(SubControllerC& port)
{
    BSS::HAL::HardwareControllerC* hardware = port.getContainer().getHardwareController();
    QSS::HAL::HardwareControllerC* receiver = port.getContainer().getCorvoHardwareController();
    if (hardware == nullptr || receiver == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    BSS::HAL::EFI_BAT_POS_TYPE active{};
    BSS::HAL::EFI_BATTERY_CONDITION conditions[3];
    short celsius = 0;
    // The batteries are read first, and the temperature is not asked for when that fails. Either
    // failure ends the poll before a record is written, so battery charges are not sent without a
    // temperature.
    if (hardware->getEFIController()->GetBatteryConditions(&active, conditions) != CPI::RC_OK ||
        receiver->getTemperature(celsius) != CPI::RC_OK) {
        return RESULT_NOT_AVAILABLE;
    }
    PowerStatusRecT record;
    // The record holds the temperature in 8 signed bits, so only -128 to 127 degrees fit.
    record.sensorTemperature = static_cast<int8_t>(celsius);
    for (int i = 0; i < 3; ++i) {
        record.battery[i].valid = conditions[i].present != 0;
        record.battery[i].charge = static_cast<uint8_t>(conditions[i].capacityLevel);
    }
    return answered(port.getQX2Encoder().writePowerStatus(record));
}

// Size and free space of every available memory device.
unsigned char answerMemoryStatus(SubControllerC& port)
{
    BSS::HAL::HardwareControllerC* hardware = port.getContainer().getHardwareController();
    if (hardware == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    BSS::HAL::MemDeviceControllerC* devices = hardware->getMemDeviceController();
    MemoryStatusRecT record;
    // The device's enumerator is also its index in the record. A device that is not available is
    // skipped, and its entry keeps the record's defaults.
    for (auto device : {BSS::HAL::MEM_RAMDISK, BSS::HAL::MEM_INTERNAL, BSS::HAL::MEM_CFCARD, BSS::HAL::MEM_FLASH}) {
        if (!devices->isAvailable(device)) {
            continue;
        }
        unsigned long size = 0;
        unsigned long free = 0;
        const long sizeRc = devices->getSpace(device, &size);
        const long rc = devices->getFreeSpace(device, &free);
        // More free than total space on one device gives up the whole answer, not just that entry.
        // When the figures are consistent but either call failed, the entry is still filled and
        // only its valid flag is cleared.
        if (free > size) {
            return RESULT_NOT_AVAILABLE;
        }
        MemoryStatusRecT::DeviceT& d = record.device[device];
        d.valid = rc == CPI::RC_OK && sizeRc == CPI::RC_OK;
        d.totalBytes = size;
        d.freeBytes = free;
    }
    return answered(port.getQX2Encoder().writeMemoryStatus(record));
}

// The serial settings of the port the poll names (0: this port).
unsigned char answerPortSettings(SubControllerC& port, const MsgRequestT& q)
{
    uint8_t index = 0;
    oneShotByteParam(q, 0, index); // the check made it a byte
    unsigned char number = 0;
    // The poll names a port by index, while the configuration is read by port number, so the index
    // is translated first. An index without a number ends here.
    if (!requestedPortNumber(port, index, number)) {
        return RESULT_NOT_AVAILABLE;
    }
    CCF::PortDeviceConfigC item;
    CCF::ITF::RS232PortSettingsT settings;
    if (item.get() != CPI::RC_OK || item.getPortSettings(number, settings) != CPI::RC_OK) {
        return RESULT_NOT_AVAILABLE;
    }
    // The answer carries the index, not the translated number. Polled with 0 on the port with
    // index 2 it says 2; polled with 3 it says 3.
    return answered(port.getQX2Encoder().writePortSettings(index == 0 ? port.getPortIndex() : index, settings));
}

// The configured position rate is sent as an output rate code. A configuration that cannot be read
// raises SYS_PANIC here, where answerPortSettings only returns a result.
unsigned char answerPositionRate(SubControllerC& port)
{
    QCF::PositionConfigC item;
    if (item.get() != CPI::RC_OK) {
        SYS_PANIC("rc == RC_OK:%lx, %lx", 0, 0);
        return RESULT_NOT_AVAILABLE;
    }
    return answered(port.getQX2Encoder().writePositionRate(CIO::QX2::encodeOutputRate(item.getPositionRate())));
}

// Which of the ten ring buffers are in use.
unsigned char answerRingBufferCatalogue(SubControllerC& port)
{
    QCF::RawDataRingBufferConfigC item;
    if (item.get() != CPI::RC_OK) {
        SYS_PANIC("rc == RC_OK:%lx, %lx", 0, 0);
        return RESULT_NOT_AVAILABLE;
    }
    // The place in this array is the buffer's position in the configuration. It is not the number
    // the buffer carries, which answerRingBufferConfig searches by.
    uint8_t inUse[QCF::RawDataRingBufferConfigC::BUFFERS] = {};
    for (unsigned i = 0; i < QCF::RawDataRingBufferConfigC::BUFFERS; ++i) {
        inUse[i] = item.getBuffer(i).on ? 1 : 0;
    }
    return answered(port.getQX2Encoder().writeRingBufferCatalogue(inUse));
}

// Observation options: the preprocessing mode (NV-RAM user block 1) and
// whether observations carry Doppler (block 0).
unsigned char answerObservationOptions(SubControllerC& port)
{
    // Both settings are read from NV-RAM at each poll, without loading a configuration item as the
    // neighbouring answers do.
    QSS::HAL::CorvoNvRamControllerC* nvram = port.getContainer().getNvRamController();
    if (nvram == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    OpcRequestT record;
    record.binary = 1;
    record.flags = 3;
    record.mode = userDataByte(nvram, PREPROCESSING_BLOCK, 0);
    record.outputOption = userDataByte(nvram, OUTPUT_OPTION_BLOCK, 1);
    return answered(port.getQX2Encoder().writeObservationOptions(record));
}

// The settings of the ring buffer the poll names; all zero when no ring
// buffer has that number.
unsigned char answerRingBufferConfig(SubControllerC& port, const MsgRequestT& q)
{
    QCF::RawDataRingBufferConfigC item;
    if (item.get() != CPI::RC_OK) {
        SYS_PANIC("rc == RC_OK:%lx, %lx", 0, 0);
        return RESULT_NOT_AVAILABLE;
    }
    // The id stays 0 when the poll has no byte parameter, and the search then looks for a buffer
    // numbered 0.
    uint8_t id = 0;
    oneShotByteParam(q, 0, id);
    RbfRequestT record;
    record.binary = 1;
    // The search compares the number stored in each entry, not its position, and stops at the
    // first match. Without a match the record goes out with only its binary flag set.
    for (unsigned i = 0; i < QCF::RawDataRingBufferConfigC::BUFFERS; ++i) {
        const auto& entry = item.getBuffer(i);
        if (entry.number != id) {
            continue;
        }
        // This choice decides which fields have meaning. Kind 2 describes its files by a split
        // time code and a file count and leaves span 0; kind 1 gives a span and leaves the other
        // two 0.
        const bool sized = entry.mdbType == 2;
        record.id = entry.number;
        record.kind = sized ? 2 : 1;
        record.state = entry.on ? 1 : 0;
        // Rate and format both follow dynamicMode, so the rate configured for the other mode does
        // not appear in the answer.
        record.rate = CIO::QX2::encodeOutputRate(entry.dynamicMode ? entry.kinematicRate : entry.staticRate);
        // Milliseconds become whole seconds by integer division, so 90500 ms is sent as 90.
        record.span = sized ? 0 : static_cast<uint32_t>(entry.dataIntervalTime.getTotalMs()) / 1000;
        record.sizeCode = sized ? encodeRingBufferInterval(static_cast<long>(entry.fileSplitTime.getTotalMs())) : 0;
        record.count = sized ? entry.numberOfFiles : 0;
        record.format = entry.dynamicMode ? 2 : 1;
        break;
    }
    return answered(port.getQX2Encoder().writeRingBufferConfig(record));
}

// Kinds whose answer is a message class or a manager that this build does
// not have: the result the answer's failure gives.
unsigned char unavailableAnswer(const MsgRequestT& q)
{
    // In class 0 the message is named by its three-letter code, so the code is compared instead of
    // the class numbers. strcmp needs the 0 that ends the code.
    if (q.msgClass == 0) {
        if (std::strcmp(q.code, "RTD") == 0 || std::strcmp(q.code, "RTP") == 0) {
            return RESULT_ANSWER_FAILED;
        }
        return RESULT_UNKNOWN;
    }
    switch (q.msgClass) {
    case SUB_CONTROLLER_ONE_SHOT_EXTENDED: break;
    default: return RESULT_UNKNOWN;
    }
    switch (q.subClass) {
    case subIdOf(RequestE::PWR):
        return RESULT_NOT_AVAILABLE;
    default: return RESULT_UNKNOWN;
    }
}

// The real-time link configuration in the mode the first parameter gives;
// 4 when there was no link to report.
unsigned char answerRtmeConfig(SubControllerC& port, const MsgRequestT& q)
{
    // Without a byte parameter the mode stays 0.
    uint8_t mode = 0;
    oneShotByteParam(q, 0, mode);
    MsgRtmeConfigC report(q.binary != 0, 0, RATE_ONCE, &port, true, mode);
    // Every failure becomes 4, whatever its cause; the message is built with RATE_ONCE, not with
    // the rate in the request.
    return report.request(0, 0) == CPI::RC_OK ? RESULT_DONE : RESULT_ANSWER_FAILED;
}

} // namespace

// Tries the kinds in a fixed order: terminal identification, port readiness, the output setting,
// user definitions, the refusal of text forms that do not exist, the MSG code, then the message
// classes by number. Whatever none of them takes ends in unavailableAnswer. The steps before the
// switches return early because they need a check or an encoder of their own.
unsigned char SubControllerC::procOneShotRequest(const MsgRequestT& request)
{
    // The lock is held until the return, so the whole answer is composed and written under it.
    BSS::TSK::GuardC guard(m_lock);
    if (request.msgClass == TERMINAL_IDENTIFICATION) {
        return answerTerminalIdentification(*this, request);
    }
    if (!isReady()) {
        return RESULT_PORT_NOT_READY;
    }
    if (request.msgClass == OUTPUT_SETTING) {
        if (request.binary == 0) {
            return RESULT_UNKNOWN;
        }
        return answered(getQX2Encoder().writeOutputSetting(getContainer().getPortMask(getPortIndex())));
    }
    if (request.msgClass == SUB_CONTROLLER_ONE_SHOT_EXTENDED && request.subClass == subIdOf(RequestE::USR)) {
        UsrRequestT definition;
        uint8_t number = 0;
        oneShotByteParam(request, 0, number);
        // The form is part of the lookup as well as the number, so a number defined for one form
        // need not exist for the other. A missing parameter looks up number 0.
        if (!getMessageTable().getUserDefinedDefinition(request.binary != 0, number, definition)) {
            return RESULT_OUT_OF_RANGE;
        }
        return answerResult(request.binary != 0, request.binary != 0 ? getQX2Encoder().writeUserDefinition(definition)
                                                                     : getTextEncoder().encodeUSR(definition));
    }
    // The composed answers exist in binary form; their text bodies are not
    // part of this build.
    const bool composed = request.msgClass == SUB_CONTROLLER_ONE_SHOT_EXTENDED &&
                          (request.subClass == 5 || request.subClass == 16 ||
                           request.subClass == subIdOf(RequestE::PRT) || request.subClass == subIdOf(RequestE::PUR) ||
                           request.subClass == subIdOf(RequestE::OPC) || request.subClass == subIdOf(RequestE::RBF) ||
                           request.subClass == subIdOf(RequestE::RBC));
    // This has to come before the switch below: the functions that compose these answers do not
    // look at the form and would send a QX2 frame to a text poll. A new answer of that sort needs
    // an entry in the list above as well as its case.
    if (composed && request.binary == 0) {
        return RESULT_NOT_AVAILABLE;
    }
    // The comparison covers all four bytes of the code, including the closing 0, and cannot run
    // past the array.
    if (request.msgClass == 0 && std::strncmp(request.code, "MSG", sizeof request.code) == 0) {
        return getUtilityManager().handleOutputRequest(request);
    }
    const bool binary = request.binary != 0;
    // Keeps the low 8 bits only: a 16-bit parameter of 258 becomes 2, and a missing parameter
    // gives 0.
    const auto firstByte = static_cast<unsigned char>(numberParam(request, 0));
    // Each case builds a message for this one answer and drops it on return. The form flag goes
    // along, so these kinds serve binary and text polls alike. Classes without a case go on to the
    // tests below.
    switch (request.msgClass) {
    case 13: return answerOnce(MsgObservationC(binary, 0, request.rate, this, true), RESULT_ANSWER_FAILED);
    case 4: return answerOnce(MsgSatelliteVisibilityC(binary, 0, request.rate, this, true), RESULT_ANSWER_FAILED);
    case idOf(RequestE::CUT):
        return answerOnce(MsgSatelliteTrackingCtrlC(binary, 0, request.rate, this, true, firstByte),
                          RESULT_ANSWER_FAILED);
    case idOf(RequestE::Class136):
        return answerOnce(MsgSatelliteDataC(binary, 0, request.rate, this, true, firstByte), RESULT_ANSWER_FAILED);
    default: break;
    }
    // A subclass without a case leaves the switch and falls through to the end of the method,
    // where unavailableAnswer picks the result.
    if (request.msgClass == SUB_CONTROLLER_ONE_SHOT_EXTENDED) {
        switch (request.subClass) {
        // Both subclasses share one message class; the last argument tells it whether 7 was asked
        // for.
        case 2:
        case 7:
            return answerOnce(MsgPositionAndQualityC(binary, 0, request.rate, this, true, firstByte,
                                                     request.subClass == 7),
                              RESULT_ANSWER_FAILED);
        case 8:
            // Only a first parameter of exactly 1 sets the flag; 0, 2 or a missing parameter
            // leaves it false.
            return answerOnce(MsgVelocityAndDirectionC(binary, 0, request.rate, this, true, firstByte == 1),
                              RESULT_ANSWER_FAILED);
        case subIdOf(RequestE::AHT):
            return answerOnce(MsgAntennaHeightC(binary, 0, request.rate, this, true, firstByte),
                              RESULT_ANSWER_FAILED);
        case subIdOf(RequestE::ANT):
            return answerOnce(MsgAntennaTypeC(binary, 0, request.rate, this, true, firstByte), RESULT_ANSWER_FAILED);
        case 151:
            return answerOnce(MsgCurrentDynamicsC(binary, 0, request.rate, this, true), RESULT_ANSWER_FAILED);
        case subIdOf(RequestE::PPR):
            return answerOnce(MsgPostProcessingRefC(binary, 0, request.rate, this, true), RESULT_ANSWER_FAILED);
        case 5: return answerPowerStatus(*this);
        case 16: return answerMemoryStatus(*this);
        case subIdOf(RequestE::PRT): return answerPortSettings(*this, request);
        case subIdOf(RequestE::PUR): return answerPositionRate(*this);
        case subIdOf(RequestE::OPC): return answerObservationOptions(*this);
        case subIdOf(RequestE::RBF): return answerRingBufferConfig(*this, request);
        case subIdOf(RequestE::RBC): return answerRingBufferCatalogue(*this);
        case subIdOf(RequestE::RTK): return answerRtmeConfig(*this, request);
        case subIdOf(RequestE::CNF):
            return answerOnce(MsgCurrentConfigurationC(binary, 0, request.rate, this, true),
                              RESULT_ANSWER_FAILED);
        case subIdOf(RequestE::LOG):
            return answerOnce(MsgLogRawObservPosC(binary, 0, request.rate, this, true), RESULT_ANSWER_FAILED);
        // The parameter is passed at full width, not as firstByte, which would turn 0x100 into 0.
        case subIdOf(RequestE::CTL):
            // A switched-on sensor without its device refuses.
            return answerOnce(MsgControlC(binary, 0, request.rate, this, true, numberParam(request, 0)),
                              RESULT_REFUSED);
        case subIdOf(RequestE::CMD):
            return answerOnce(MsgConfigMeasurementDataC(binary, 0, request.rate, this, true), RESULT_ANSWER_FAILED);
        case subIdOf(RequestE::CFG): return answerSensorSettings(*this, request);
        // The sensor manager handles the request itself, and its result is returned unchanged.
        case subIdOf(RequestE::DPM): return m_sensorManager.handleOutputRequest(request);
        case subIdOf(RequestE::DCF):
            return answerOnce(MsgDeviceConfigurationC(binary, 0, request.rate, this, true, oneShotTextParam(request, 0)),
                              RESULT_REFUSED);
        case subIdOf(RequestE::DCT):
            return answerOnce(MsgDeviceControlC(binary, 0, request.rate, this, true, firstByte),
                              RESULT_REFUSED);
        // These subclasses go to the same manager as the MSG code above, which composes the answer
        // and chooses the result.
        case 3:
        case 9:
        case 142:
        case subIdOf(RequestE::JOB):
        case 164: return getUtilityManager().handleOutputRequest(request);
        // The query gives a finished request result, so it does not pass through answerOnce.
        case subIdOf(RequestE::GDB): return MsgGeoDatabaseC(this, request.binary != 0).query(request);
        default: break;
        }
    }
    if (request.msgClass == TIME_DATE_INITIAL_POSITION) {
        MsgTimeDateInitialPosC answer(request.binary != 0, 0, RATE_ONCE, this, true);
        return answer.request(0, 0) == CPI::RC_OK ? RESULT_DONE : RESULT_ANSWER_FAILED;
    }
    // Reached by requests that no branch above took, both unknown classes and known kinds without
    // an answer.
    return unavailableAnswer(request);
}

} // namespace OWI
