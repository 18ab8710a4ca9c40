/*
 * Carries out the receiver's remote procedure calls, each function doing one service and returning
 * 0 or one of the CODE_ values below. The controllers are looked up anew on each call and may be
 * absent, which is answered with a code or an empty result. Outputs are cleared before anything
 * can fail, so the reply is defined even then. The port tests reserve serial ports through
 * CorvoOrdexC and give them back before they return. The event loop test changes the live
 * configuration, blocks its caller while pulses are counted and then puts the old settings back.
 */
#include "Rem/REM_COX_Functions.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"
#include "Com/COM_OrdexController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "ODM_Position.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_EventInOutConfig.h"
#include "Qcf/QCF_PPSOutConfig.h"
#include "Qcf/QCF_SensorTypeProperties.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Evt/QSC_EVT_EventController.h"
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoTest.h"
#include "Rem/REM_COX_CorvoOrdex.h"
#include "Tst/TST_SEN_TestController.h"
#include "SDI_GPSMeasData.h"

#include <cstring>
#include <initializer_list>
#include <numbers>

namespace REM::COX {

namespace {

// These are the numbers the remote caller sees, with 0 for success. A missing measurement engine
// is answered with 26 by the Bluetooth calls but with 27 by the status and version queries.
constexpr unsigned short CODE_FAILED = 26;
constexpr unsigned short CODE_NOT_AVAILABLE = 27;
constexpr unsigned short CODE_NOT_IMPLEMENTED = 5;
constexpr unsigned char LAST_POSITION_KIND = 1;
constexpr int32_t GEOGRAPHIC_SYSTEM = 2;
constexpr unsigned short NO_HANDLE = 0xFFFF;
constexpr size_t ME_NAME_LENGTH = 16;
constexpr unsigned char ME_STATUS_VERSION = 1;
constexpr unsigned short CODE_NO_POSITION = 24;
// The event-input loop test: pulses of the PPS output, one a second, are
// counted on the event inputs.
constexpr uint32_t LOOP_PPS_PERIOD_MS = 1000;
constexpr uint8_t LOOP_EVENT_MODE = 4; // events recorded, no positions
// At one pulse a second, eleven seconds hold the ten expected pulses wherever within a second the
// wait begins.
constexpr long LOOP_COUNT_WAIT_MS = 11000;
constexpr long LOOP_RETRY_WAIT_MS = 60000;
constexpr uint16_t LOOP_EVENTS_EXPECTED = 10;

// Ports 1 to 3 are reserved and released at once; the answer is that of a
// port that cannot be switched (26), other ports are not available (27).
unsigned short touchPort(int32_t port)
{
    // The range is checked before the cast to unsigned char, which would otherwise turn 257 into
    // port 1.
    if (port < 1 || port > 3) {
        return CODE_NOT_AVAILABLE;
    }
    const unsigned char number = static_cast<unsigned char>(port);
    if (CorvoOrdexC::getRS232Port(number, false, true) != nullptr) {
        CorvoOrdexC::releaseRS232Port(number);
    }
    return CODE_FAILED;
}

// Reserves the ports of a loop test and gives them back afterwards.
class ReservedPortsC {
public:
    // The arrays hold four ports, so the list must not be longer. Flags are stored in list order,
    // so obtained(0) speaks of the first port of the list and not of port 0. A port that can't be
    // reserved is only noted, and it is left to the caller what that means.
    ReservedPortsC(std::initializer_list<unsigned char> ports)
    {
        for (unsigned char port : ports) {
            m_ports[m_count] = port;
            m_obtained[m_count] = CorvoOrdexC::getRS232Port(port, false, true) != nullptr;
            ++m_count;
        }
    }
    // Only ports that were really obtained are released, so a reservation held by someone else is
    // not given away.
    ~ReservedPortsC()
    {
        for (unsigned i = 0; i < m_count; ++i) {
            if (m_obtained[i]) {
                CorvoOrdexC::releaseRS232Port(m_ports[i]);
            }
        }
    }
    bool obtained(unsigned index) const { return index < m_count && m_obtained[index]; }

private:
    unsigned char m_ports[4] = {};
    bool m_obtained[4] = {};
    unsigned m_count = 0;
};

// The I/O line test between the first and each further port.
unsigned short ioLines(std::initializer_list<unsigned char> ports)
{
    QSS::HAL::CorvoTestC* tests = QSS::HAL::CorvoTestC::getInstance();
    if (tests == nullptr) {
        return CODE_NOT_AVAILABLE;
    }
    // The reservation lasts until the function returns, so all pairs are tested with the ports
    // held.
    ReservedPortsC reserved(ports);
    bool passed = true;
    for (unsigned i = 1; i < ports.size(); ++i) {
        // The call stands to the left of &&, so the remaining pairs are still tested after a
        // failure. For {1, 4, 2, 3} the pairs are 1-4, 1-2 and 1-3. A port that was not obtained
        // is passed on as false, not skipped.
        passed = tests->ioLineTest(reserved.obtained(0), reserved.obtained(i)) == CPI::RC_OK && passed;
    }
    return passed ? 0 : CODE_FAILED;
}

// One text query of the module into `text` (empty on failure).
unsigned short askBluetooth(char* text, long (CDV::MEC::MeasEngControllerC::*query)(char*))
{
    text[0] = '\0';
    CDV::MEC::MeasEngControllerC* engine = CorvoOrdexC::getMEController();
    if (engine == nullptr || (engine->*query)(text) != CPI::RC_OK) {
        // The text is cleared again because a failing query may already have written part of it.
        text[0] = '\0';
        return CODE_FAILED;
    }
    return 0;
}

// The newest position of the status controller; false when there is none.
bool readLastPosition(QSC::CorvoSystemControllerC* system, ODM::PositionC& position)
{
    if (system == nullptr) {
        return false;
    }
    CSC::CommonStatusControllerC* status = system->getCommonStatusController();
    const unsigned short handle = status->getPositionHandleLast(LAST_POSITION_KIND);
    SDI::GPSMeasDataImplC meas;
    // The handle is checked first, so the status controller is never asked for the position of
    // NO_HANDLE. The measurement data is needed only as an argument and is dropped.
    return handle != NO_HANDLE && status->getPosition(handle, &position, &meas) == CPI::RC_OK;
}

// Resets the event counters and, after the wait, checks that the newest
// event of each input counted enough pulses.
bool loopEventsCounted(QSC::EVT::EventControllerC& events, unsigned char inputs)
{
    if (events.resetCounters() != CPI::RC_OK) {
        return false; // counts not reset cannot show the loop's pulses
    }
    // This blocks the calling task for the full wait; the counts are read only afterwards.
    BSS::TSK::TaskC::delay(LOOP_COUNT_WAIT_MS);
    // Inputs are numbered from 1 here, while the channels of the event configuration start at 0.
    for (unsigned char input = 1; input <= inputs; ++input) {
        QSC::EVT::ExtEventRawT raw;
        const unsigned short handle = events.getRawExtEventHandleLast(input);
        // An input without a readable event fails just like one that counted too few pulses, and
        // one bad input fails the whole loop.
        if (events.getRawExtEvent(handle, input, raw) != CPI::RC_OK || raw.count < LOOP_EVENTS_EXPECTED) {
            return false;
        }
    }
    return true;
}

} // namespace

unsigned short COX_GetSerialNo(int32_t& serial)
{
    serial = 0;
    unsigned long stored = 0;
    BSS::HAL::HardwareControllerC* hardware = COM::OrdexControllerC::getCommonHwController();
    // If there is no hardware controller or the number can't be read, the serial number stays 0
    // and the call still succeeds, so a caller has to take 0 as unknown.
    if (hardware != nullptr && hardware->getNvRamController()->getSerialNo(&stored) == CPI::RC_OK) {
        serial = static_cast<int32_t>(stored);
    }
    return 0;
}

unsigned short COX_GetSensorType(char* name)
{
    name[0] = '\0';
    // Without a configurator the name stays empty and the answer is still 0.
    if (QCF::CorvoConfiguratorC* configurator = CorvoOrdexC::getCorvoConfigurator()) {
        configurator->getSensorTypeProperties()->getSensorType(name);
    }
    return 0;
}

unsigned short COX_PortQuery(int32_t port, int32_t& answer)
{
    // The answer value is 0 for every port; only the code differs, for example 26 for port 2 and
    // 27 for port 4.
    answer = 0;
    return touchPort(port);
}

unsigned short COX_PortSetting(int32_t port)
{
    return touchPort(port);
}

unsigned short COX_GetLastPosition(COX_POSITION& position)
{
    position = COX_POSITION{};
    ODM::PositionC last;
    // The position is read first, because its coordinate system can be judged only once last is
    // filled. A position in another system is not converted but reported as not available.
    if (!readLastPosition(CorvoOrdexC::getCorvoSystemController(), last) ||
        static_cast<int32_t>(last.getCRS().getSystemKind()) != GEOGRAPHIC_SYSTEM) {
        return CODE_NOT_AVAILABLE;
    }
    // The first two ordinates are angles in radians and are sent in degrees, so 0.5 becomes about
    // 28.65. The third is passed on unscaled.
    constexpr double DEGREES = 180.0 / std::numbers::pi;
    position.coordinates[0] = last.getCoords().getOrd1() * DEGREES;
    position.coordinates[1] = last.getCoords().getOrd2() * DEGREES;
    position.coordinates[2] = last.getCoords().getOrd3();
    return 0;
}

unsigned short COX_GetMeErrorStatus(COX_ME_STATUS& status)
{
    status = COX_ME_STATUS{};
    CDV::MEC::MeasEngControllerC* engine = CorvoOrdexC::getMEController();
    CIO::QX2::MsgF0HdrT header{};
    CIO::QX2::MsgF0BodyT body{};
    if (engine == nullptr || engine->getMEErrorStatusInfo(header, body) != CPI::RC_OK) {
        return CODE_NOT_AVAILABLE;
    }
    status.version = ME_STATUS_VERSION;
    // The reply has its own order: after the header value come the body words 2, 3, 0 and 1. Keep
    // it, since the caller tells the values apart only by position.
    status.values[0] = header.uiValue;
    status.values[1] = body.ulValue[2];
    status.values[2] = body.ulValue[3];
    status.values[3] = body.ulValue[0];
    status.values[4] = body.ulValue[1];
    // The error bits are looked up in body word 1, the one sent as values[4]. The status is
    // already filled at this point, so the values go out together with code 26 as well.
    return (body.ulValue[1] & CDV::MEC::ME_STATUS_ERROR_BITS) != 0 ? CODE_FAILED : 0;
}

unsigned short COX_GetMeVersion(COX_ME_VERSION& version)
{
    version = COX_ME_VERSION{};
    CDV::MEC::MeasEngControllerC* engine = CorvoOrdexC::getMEController();
    CIO::QX2::Msg13HdrT header{};
    CIO::QX2::Msg13ComponentHdrT component{};
    CIO::QX2::Msg13ComponentME2T me2{};
    if (engine == nullptr || engine->getMEVersionInfo(header, component, me2) != CPI::RC_OK) {
        return CODE_NOT_AVAILABLE;
    }
    // The raw field holds two names of 16 bytes one after the other. They are copied at full
    // length and no terminator is added, so a name that uses all 16 bytes has none.
    std::memcpy(version.name1, me2.auiRaw, ME_NAME_LENGTH);
    std::memcpy(version.name2, me2.auiRaw + ME_NAME_LENGTH, ME_NAME_LENGTH);
    version.value1 = me2.uiValue1;
    version.value2 = me2.uiValue2;
    version.value3 = me2.unValue3;
    version.value4 = me2.unValue4;
    version.value5 = me2.uiValue5;
    version.value6 = me2.unValue6;
    version.value7 = me2.unValue7;
    version.value8 = me2.uiValue8;
    version.value9 = me2.uiValue9;
    version.value10 = me2.unValue10;
    version.value11 = me2.unValue11;
    // The length is taken from the reply's field, so the tail of the message must be at least that
    // long.
    std::memcpy(version.tail, me2.auiTail, sizeof version.tail);
    return 0;
}

// The Bluetooth module is reached through the measurement engine.
unsigned short COX_SetBluetoothName(const char* name)
{
    CDV::MEC::MeasEngControllerC* engine = CorvoOrdexC::getMEController();
    // The default parameters are set before the name, and if that fails the name is not sent. If
    // only the name fails, the defaults stay in force.
    if (engine == nullptr || engine->setBluetoothDefaultParameter() != CPI::RC_OK ||
        engine->setBluetoothLocalName(name) != CPI::RC_OK) {
        return CODE_FAILED;
    }
    return 0;
}

unsigned short COX_GetBluetoothName(char* name)
{
    return askBluetooth(name, &CDV::MEC::MeasEngControllerC::getBluetoothLocalName);
}

unsigned short COX_GetBluetoothMode(int32_t& mode)
{
    // On failure the mode stays 0, the same value as for a module that is switched off; only the
    // return code tells the two apart.
    mode = 0;
    bool on = false;
    CDV::MEC::MeasEngControllerC* engine = CorvoOrdexC::getMEController();
    if (engine == nullptr || engine->getBluetoothMode(on) != CPI::RC_OK) {
        return CODE_FAILED;
    }
    mode = on ? 1 : 0;
    return 0;
}

unsigned short COX_GetBluetoothAddress(char* address)
{
    return askBluetooth(address, &CDV::MEC::MeasEngControllerC::getBluetoothBDAdress);
}

unsigned short COX_GetBluetoothFwVersion(char* version)
{
    return askBluetooth(version, &CDV::MEC::MeasEngControllerC::getBluetoothFWVersion);
}

unsigned short COX_NotSupported()
{
    return CODE_NOT_IMPLEMENTED;
}

unsigned short COX_TestPowerBoardDevice(int32_t device)
{
    // The 1-Wire channel of each device of the power board.
    static const unsigned char CHANNELS[] = {8, 4, 5, 6, 7, 3, 2, 1, 2};
    BSS::HAL::HardwareControllerC* hardware = COM::OrdexControllerC::getCommonHwController();
    QSS::HAL::CorvoTestC* tests = QSS::HAL::CorvoTestC::getInstance();
    BSS::HAL::EFI_HW_TYPE board = 0;
    if (hardware == nullptr || tests == nullptr || hardware->getEFIController()->GetEFIType(&board) != CPI::RC_OK) {
        return CODE_NOT_AVAILABLE;
    }
    // The range check also guards the index into CHANNELS. Devices 6 and 8 share channel 2, and
    // the board type decides which of them exists: 6 only on type 0, 8 only on the others.
    if (device < 0 || device > 8 || (device == 6 && board != 0) || (device == 8 && board == 0)) {
        return CODE_NOT_AVAILABLE;
    }
    const long result = tests->checkOneWire(CHANNELS[device]);
    // The two failure results keep their own codes, 27 for RC_NA and 26 for RC_NOTOK; whatever
    // else comes back counts as passed.
    return result == CPI::RC_NA ? CODE_NOT_AVAILABLE : result == CPI::RC_NOTOK ? CODE_FAILED : 0;
}

unsigned short COX_TestEventLoop()
{
    QSC::CorvoSystemControllerC* system = CorvoOrdexC::getCorvoSystemController();
    QCF::CorvoConfiguratorC* configurator = CorvoOrdexC::getCorvoConfigurator();
    ODM::PositionC position;
    // The position itself is not used, it only has to exist. A successful read also proves that
    // system is not null, which the access to the event controller below relies on.
    if (configurator == nullptr || !readLastPosition(system, position)) {
        return CODE_NO_POSITION;
    }
    QCF::EventInOutConfigC events;
    QCF::PPSOutConfigC pulses;
    if (events.get() != CPI::RC_OK || pulses.get() != CPI::RC_OK) {
        return CODE_FAILED;
    }
    // The copies must be made before the settings are changed, as they are what gets restored at
    // the end.
    QCF::EventInOutConfigC keptEvents = events;
    QCF::PPSOutConfigC keptPulses = pulses;
    // At most two inputs are tested: a sensor type with three event ports gives 2, one with a
    // single port gives 1.
    const unsigned char inputs = configurator->getSensorTypeProperties()->getNumberEventPorts() > 1 ? 2 : 1;
    pulses.m_bPPSOn = true;
    pulses.m_ulPeriod = LOOP_PPS_PERIOD_MS;
    for (unsigned char input = 0; input < inputs; ++input) {
        events.m_aChannels[input].eventMode = LOOP_EVENT_MODE;
    }
    unsigned short code = CODE_FAILED;
    // If the pulses can't be switched on, the event settings are not activated at all; the restore
    // below runs in either case.
    if (pulses.activate(true) == CPI::RC_OK && events.activate(true) == CPI::RC_OK) {
        QSC::EVT::EventControllerC& counters = *system->getEventController();
        bool counted = loopEventsCounted(counters, inputs);
        if (!counted) {
            // A failed count gets one more try after a minute. The second round resets the
            // counters again, so pulses from the first don't help it. In the worst case the caller
            // is blocked for 11 + 60 + 11 = 82 seconds.
            BSS::TSK::TaskC::delay(LOOP_RETRY_WAIT_MS);
            counted = loopEventsCounted(counters, inputs);
        }
        code = counted ? 0 : CODE_FAILED;
    }
    // Settings of the test left in force fail it.
    const bool restored = keptPulses.activate(true) == CPI::RC_OK;
    if (keptEvents.activate(true) != CPI::RC_OK || !restored) {
        code = CODE_FAILED;
    }
    return code;
}

unsigned short COX_TestTestboxPorts(int32_t selection)
{
    BSS::HAL::HardwareControllerC* hardware = COM::OrdexControllerC::getCommonHwController();
    if (hardware == nullptr) {
        return CODE_FAILED;
    }
    BSS::HAL::EFIControllerC* efi = hardware->getEFIController();
    // The service test box is asked first, so its port sets apply if both boxes should report as
    // connected.
    if (efi->isServiceTestboxConnected()) {
        switch (selection) {
        case 1:
            // The first port in the list is the one under test, and the others are its partners;
            // selections 1 to 3 name that port.
            return ioLines({1, 4, 2, 3});
        case 2:
            return ioLines({2, 4, 1, 3});
        case 3:
            return ioLines({3, 4, 1, 2});
        default:
            return CODE_NOT_AVAILABLE;
        }
    }
    if (efi->isAssemblyTestboxConnected()) {
        switch (selection) {
        case 1:
            return ioLines({1, 0, 2});
        case 2:
            return ioLines({2, 0, 1});
        case 3:
            return ioLines({3, 4});
        case 4:
            // On this box selection 4 is answered as passed without reserving or testing a port.
            return 0;
        default:
            return CODE_NOT_AVAILABLE;
        }
    }
    // With no test box connected the call fails with 26 whatever the selection is, even one that a
    // box would reject with 27.
    return CODE_FAILED;
}

unsigned short COX_TestLeds()
{
    QSS::HAL::CorvoTestC* tests = QSS::HAL::CorvoTestC::getInstance();
    // An LED test that can't run because no receiver hardware is connected is also reported as 26,
    // not as 27.
    return tests != nullptr && tests->ledTest() == CPI::RC_OK ? 0 : CODE_FAILED;
}

unsigned short COX_TestPortLoop(int32_t port)
{
    // The remote-command port is turned away here, because getRS232Port would grant it only as
    // shared while the loop test wants a port to itself. The range is checked before the casts.
    if (port < 0 || port > 4 || CorvoOrdexC::isOrdexPort(static_cast<unsigned char>(port))) {
        return CODE_NOT_AVAILABLE;
    }
    QSS::HAL::CorvoTestC* tests = QSS::HAL::CorvoTestC::getInstance();
    const unsigned char number = static_cast<unsigned char>(port);
    // The test object is checked first, so no port is reserved on a path that returns without
    // releasing it.
    if (tests == nullptr || CorvoOrdexC::getRS232Port(number, true, true) == nullptr) {
        return CODE_FAILED;
    }
    const long result = tests->serialLoopTest(true);
    // The port is released before the result is looked at, so a failed test gives it back too.
    CorvoOrdexC::releaseRS232Port(number);
    return result == CPI::RC_OK ? 0 : CODE_FAILED;
}

unsigned short COX_SetCycleTest(int32_t id)
{
    TST::SEN::TestControllerC* test = TST::SEN::TestControllerC::getInstance();
    if (test == nullptr) {
        return CODE_FAILED;
    }
    long result = CPI::RC_OK;
    // One number carries both the command and its value. From 90 on, the start of the range is
    // subtracted: 95 selects log device 5, 104 a first on time of 4, 302 an off time of 2 and 402
    // two cycles. Numbers in the gaps, such as 100 to 103 or 400 and 401, stand for values below
    // the minimum and end in the last branch with 27.
    if (id == 0) {
        result = test->startTest();
    } else if (id == 1) {
        result = test->stopTest();
    } else if (id == 2) {
        result = test->getResult();
    } else if (id == 3) {
        result = test->deleteStateFile();
    } else if (id == 4) {
        result = test->deleteLogFile();
    } else if (id >= 90 && id <= 99) {
        result = test->setLogDevice(static_cast<uint32_t>(id - 90));
    } else if (id >= 104 && id <= 199) {
        result = test->setFirstOnTime(static_cast<uint8_t>(id - 100));
    } else if (id >= 204 && id <= 299) {
        result = test->setOnTime(static_cast<uint8_t>(id - 200));
    } else if (id >= 302 && id <= 399) {
        result = test->setOffTime(static_cast<uint8_t>(id - 300));
    } else if (id >= 402 && id <= 400 + 0xFFFF) {
        result = test->setNumberOfCycles(static_cast<uint16_t>(id - 400));
    } else {
        return CODE_NOT_AVAILABLE;
    }
    return result == CPI::RC_OK ? 0 : CODE_FAILED;
}

} // namespace REM::COX
