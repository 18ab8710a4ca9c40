// Receiver settings requests: each copies the configuration items it
// changes out of the current user set, changes fields and activates them
// (checked, stored in the set and made effective), and answers with the
// result of that.
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_AsciiInputConfig.h"
#include "Ccf/CCF_InstIdConfig.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/CCF_TimeConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Dat/DAT_DatManager.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_ObservationOptions.h"
#include "Owi/OWI_Processor.h"
#include "Owi/OWI_SettingsItems.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_PositionConfig.h"
#include "Qcf/QCF_PowerConfig.h"
#include "Qcf/QCF_RawDataAutoLogConfig.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "Qcf/QCF_RawDataRingBufferConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/QCF_SatSettingsConfig.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaData.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxy.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyIterator.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoNvRamController.h"
#include "SDI_Position.h"

#include <algorithm>
#include <cstdio>

namespace OWI {

namespace {

// NV-RAM user-data blocks of one byte that the observation options keep.
// Preprocessing modes below this one smooth the observations.
constexpr unsigned char FIRST_UNSMOOTHED_MODE = 2;

constexpr unsigned char RING_BUFFER_CLEAR = 100;
constexpr unsigned char RING_BUFFER_FORMAT_FLAGGED = 2;

constexpr unsigned long MINUTE_MS = 60000;
constexpr unsigned long HOUR_MS = 60 * MINUTE_MS;
constexpr unsigned long DAY_MS = 24 * HOUR_MS;

BSS::TIM::GpsC span(unsigned long ms) { return BSS::TIM::GpsC(0, ms); }

} // namespace

// The observation preprocessing mode kept in NV-RAM; a block that is missing
// or of another length is rewritten with 0 first. Without NV-RAM the
// observations are smoothed (mode 0).
unsigned char ProcessorC::preprocessingMode() const
{
    return userDataByte(m_subController->getContainer().getNvRamController(), PREPROCESSING_BLOCK, 0);
}

int ProcessorC::carryOutCUT(const CutRequestT& r, const RequestKindT&)
{
    constexpr unsigned char SATELLITE_LIST = 0x01;
    constexpr unsigned char CUT_OFF = 0x04;
    constexpr unsigned char MODE = 0x20;
    constexpr unsigned char CUT_OFF_UNCHANGED = 255;

    QCF::SatSettingsConfigC item;
    readItem(item);
    if (r.flags & MODE) {
        item.setTrackingMode(r.mode);
    }
    if ((r.flags & CUT_OFF) && r.cutOff != CUT_OFF_UNCHANGED) {
        item.setElevationMask(static_cast<uint8_t>(r.cutOff >> 1));
    }
    if (r.flags & SATELLITE_LIST) {
        for (unsigned prn = 1; prn <= QCF::SatSettingsConfigC::SATELLITES; ++prn) {
            item.setSatelliteHealth(prn, r.satellites[prn - 1]);
        }
        item.setHealthOverrideOn(true);
    }
    return activated(item) ? RESULT_DONE : RESULT_REFUSED;
}

int ProcessorC::carryOutAHT(const AhtRequestT& r, const RequestKindT&)
{
    QCF::AntennaConfigC item;
    readItem(item);
    item.setStaticHeight({r.height, r.heightKind == 0});
    return activated(item) ? RESULT_DONE : RESULT_NOT_AVAILABLE;
}

// The answer leaves at the old settings: it is sent before anything changes,
// and a change that follows is answered a second time.
int ProcessorC::carryOutPRT(const PrtRequestT& r, const RequestKindT& kind)
{
    unsigned char port = 0;
    if (!requestedPortNumber(*m_subController, r.port, port)) {
        return RESULT_OUT_OF_RANGE;
    }
    CCF::PortDeviceConfigC item;
    readItem(item);
    CCF::ITF::RS232PortSettingsT old;
    if (item.getPortSettings(port, old) != CPI::RC_OK) {
        return RESULT_OUT_OF_RANGE;
    }
    CCF::ITF::RS232PortSettingsT settings = old;
    settings.baudRate = static_cast<unsigned long>(decodeBaudRate(r.baudCode));
    settings.dataBits = r.dataBits;
    settings.twoStopBits = r.stopBits == 2;
    settings.local = r.handshake == 0;
    settings.parityEnabled = r.parity != 0;
    if (r.parity != 0) {
        settings.parityOdd = r.parity == 2;
    }
    acknowledge(r.binary, kind, RESULT_DONE);
    if (settings.baudRate == old.baudRate && settings.dataBits == old.dataBits &&
        settings.twoStopBits == old.twoStopBits && settings.local == old.local &&
        settings.parityEnabled == old.parityEnabled && settings.parityOdd == old.parityOdd) {
        return NO_ACKNOWLEDGEMENT;
    }
    if (item.setPortSettings(port, settings) != CPI::RC_OK) {
        return RESULT_REFUSED;
    }
    return activated(item) ? RESULT_DONE : RESULT_REFUSED;
}

// Switching off and restarting are answered first: the receiver may be gone
// when they complete.
int ProcessorC::carryOutPWR(const PwrRequestT& r, const RequestKindT& kind)
{
    enum : unsigned char { SHUT_DOWN, SAVE_OFF, SAVE_ON, SHUT_DOWN_LATER, REBOOT, REBOOT_LATER };
    if (r.mode == SAVE_OFF || r.mode == SAVE_ON) {
        QCF::PowerConfigC item;
        readItem(item);
        item.m_ucExtPowerFailureRecovery = r.mode == SAVE_ON ? 1 : 0;
        return activated(item) ? RESULT_DONE : RESULT_NOT_AVAILABLE;
    }
    BSS::HAL::HardwareControllerC* hardware = m_subController->getContainer().getHardwareController();
    if (hardware == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    acknowledge(r.binary, kind, RESULT_DONE);
    const unsigned short delay = (r.mode == SHUT_DOWN_LATER || r.mode == REBOOT_LATER) ? r.delay : 0;
    if (r.mode == REBOOT || r.mode == REBOOT_LATER) {
        hardware->requestReboot(delay, 0);
    } else {
        hardware->requestShutdown(delay);
    }
    return NO_ACKNOWLEDGEMENT;
}

int ProcessorC::carryOutPUR(const PurRequestT& r, const RequestKindT&)
{
    QCF::PositionConfigC item;
    readItem(item);
    item.setPositionRate(decodeOutputRate(r.rate));
    return activated(item) ? RESULT_DONE : RESULT_REFUSED;
}

int ProcessorC::carryOutOPC(const OpcRequestT& r, const RequestKindT&)
{
    constexpr unsigned char PREPROCESSING = 0x01;
    constexpr unsigned char OUTPUT_OPTION = 0x02;
    QSS::HAL::CorvoNvRamControllerC* nvRam = m_subController->getContainer().getNvRamController();
    // An option that NV-RAM did not keep is not in effect: refused.
    if (r.flags & PREPROCESSING) {
        if (nvRam != nullptr && nvRam->writeUserDefData(PREPROCESSING_BLOCK, &r.mode, sizeof r.mode) != CPI::RC_OK) {
            return RESULT_REFUSED;
        }
        const bool smoothed = r.mode < FIRST_UNSMOOTHED_MODE;
        QCF::RawDataRingBufferConfigC buffers;
        readItem(buffers);
        bool changed = false;
        for (unsigned i = 0; i < QCF::RawDataRingBufferConfigC::BUFFERS; ++i) {
            QCF::RawDataRingBufferConfigC::RingBuffConfigDataT buffer = buffers.getBuffer(i);
            if (!buffer.on && buffer.obsSmoothing != smoothed) {
                buffer.obsSmoothing = smoothed;
                buffers.setBuffer(i, buffer);
                changed = true;
            }
        }
        if (changed && !activated(buffers)) {
            return RESULT_REFUSED;
        }
        QCF::RawDataLogConfigC log;
        readItem(log);
        if (log.getData().obsSmoothing != smoothed) {
            QCF::RawDataLogConfigC::DataT data = log.getData();
            data.obsSmoothing = smoothed;
            log.setData(data);
            if (!activated(log)) {
                return RESULT_REFUSED;
            }
        }
    }
    if ((r.flags & OUTPUT_OPTION) && nvRam != nullptr &&
        nvRam->writeUserDefData(OUTPUT_OPTION_BLOCK, &r.outputOption, sizeof r.outputOption) != CPI::RC_OK) {
        return RESULT_REFUSED;
    }
    return RESULT_DONE;
}

int ProcessorC::carryOutRBF(const RbfRequestT& r, const RequestKindT&)
{
    constexpr unsigned char TIMED = 0x01;
    if ((r.kind & TIMED) == 0) {
        return RESULT_DONE;
    }
    QCF::RawDataRingBufferConfigC item;
    readItem(item);
    for (unsigned i = 0; i < QCF::RawDataRingBufferConfigC::BUFFERS; ++i) {
        QCF::RawDataRingBufferConfigC::RingBuffConfigDataT buffer = item.getBuffer(i);
        if (buffer.number != r.id) {
            continue;
        }
        // A buffer that is logging is in use: its settings stay.
        if (buffer.on || r.state > 1) {
            return RESULT_OUT_OF_RANGE;
        }
        const unsigned long interval = decodeOutputRate(r.rate);
        buffer.on = r.state == 1;
        buffer.dynamicMode = r.format == RING_BUFFER_FORMAT_FLAGGED;
        buffer.staticRate = interval;
        buffer.kinematicRate = interval;
        buffer.dataIntervalTime = span(r.span * 1000ul);
        buffer.obsSmoothing = preprocessingMode() < FIRST_UNSMOOTHED_MODE;
        item.setBuffer(i, buffer);
        return activated(item) ? RESULT_DONE : RESULT_REFUSED;
    }
    return RESULT_OUT_OF_RANGE;
}

int ProcessorC::carryOutRBC(const RbcRequestT& r, const RequestKindT&)
{
    QCF::RawDataRingBufferConfigC item;
    readItem(item);
    for (unsigned i = 0; i < QCF::RawDataRingBufferConfigC::BUFFERS; ++i) {
        QCF::RawDataRingBufferConfigC::RingBuffConfigDataT buffer = item.getBuffer(i);
        if (buffer.number != r.id) {
            continue;
        }
        if (r.action == RING_BUFFER_CLEAR) {
            DAT::DatManagerC* logging = m_subController->getContainer().getDatManager();
            if (logging == nullptr) {
                return RESULT_NOT_AVAILABLE;
            }
            return logging->getMultiMDBControl()->deleteRingBufferFiles(buffer.number) == CPI::RC_OK
                       ? RESULT_DONE
                       : RESULT_REFUSED;
        }
        const bool on = r.action == 1;
        if (buffer.on == on) {
            return RESULT_DONE;
        }
        buffer.on = on;
        item.setBuffer(i, buffer);
        return activated(item) ? RESULT_DONE : RESULT_REFUSED;
    }
    return RESULT_OUT_OF_RANGE;
}

int ProcessorC::carryOutCMD(const CmdRequestT& r, const RequestKindT&)
{
    QCF::RawDataLogConfigC item;
    readItem(item, "oLogCfg.get() == RC_OK:%lx, %lx");
    QCF::RawDataLogConfigC::DataT data = item.getData();
    data.splitFiles = r.splitOn != 0;
    data.deleteFiles = r.deletionOn != 0;
    if (r.splitOn != 0) {
        data.fileSplitTime = span(decodeSplitInterval(r.splitInterval));
        data.splitTracks = r.splitOption != 0;
    }
    if (r.deletionOn != 0) {
        data.deleteFilesAfter = span(decodeDeletionAge(r.deletionAge));
    }
    data.rinexFormat = r.options[0] != 0;
    item.setData(data);
    return activated(item) ? RESULT_DONE : RESULT_NOT_AVAILABLE;
}

namespace {

// The first sensor of the meteo or tilt item takes the rate (code 0: 0 ms)
// and the flag; an empty list gets a sensor with the defaults.
template <class Item>
bool setSensorRate(unsigned char rateCode, unsigned char flag)
{
    Item item;
    readItem(item);
    if (item.m_vecItems.empty()) {
        item.m_vecItems.emplace_back();
        item.m_vecItems.back().setDefault();
    }
    QCF::MeteoTiltCfgItemC& sensor = item.m_vecItems.front();
    sensor.m_ulRate = rateCode == 0 ? 0 : decodeOutputRate(rateCode);
    sensor.m_bFlag = flag != 0;
    return activated(item);
}

} // namespace

int ProcessorC::carryOutCFG(const CfgRequestT& r, const RequestKindT&)
{
    constexpr uint32_t METEO = 0x02;
    constexpr uint32_t TILT = 0x04;
    constexpr uint32_t SATELLITES = 0x10;
    constexpr uint32_t ASCII_INPUT = 0x20;
    // The ASCII input's trigger for request modes 0, 1 and 2.
    constexpr unsigned char ASCII_TRIGGERS[] = {1, 2, 0};

    if ((r.flags & METEO) && !setSensorRate<QCF::MeteoConfigC>(r.meteoRate, r.meteoFlag)) {
        return RESULT_REFUSED;
    }
    if ((r.flags & TILT) && !setSensorRate<QCF::TiltConfigC>(r.tiltRate, r.tiltFlag)) {
        return RESULT_REFUSED;
    }
    if (r.flags & SATELLITES) {
        QCF::SatSettingsConfigC item;
        readItem(item);
        item.setTrackingMode(r.satelliteOption != 0 ? QCF::SatSettingsConfigC::TRACKING_MAXIMUM
                                                    : QCF::SatSettingsConfigC::TRACKING_NORMAL);
        if (!activated(item)) {
            return RESULT_REFUSED;
        }
    }
    if (r.flags & ASCII_INPUT) {
        CCF::AsciiInputConfigC item;
        readItem(item);
        item.setTrigger(ASCII_TRIGGERS[r.asciiMode]);
        if (!activated(item)) {
            return RESULT_REFUSED;
        }
    }
    return RESULT_DONE;
}

namespace {

// An INI request's time in the given time base made the clock's time.
bool setClock(const IniRequestT& r, BSS::TIM::TimeBaseT base)
{
    BSS::TIM::YmdhmsC time;
    time.setTimeBase(base);
    time.year = static_cast<uint16_t>(2000 + r.year);
    time.month = r.month;
    time.day = r.day;
    time.hour = r.hour;
    time.minute = r.minute;
    time.second = r.second;
    time.hundredths = r.subSecond;
    return time.makeToCurrentTime() == CPI::RC_OK;
}

// The time zone item takes the request's zone (half hours in the low byte).
bool setTimeZone(const IniRequestT& r)
{
    CCF::TimeConfigC item;
    readItem(item);
    item.setTimeZone(encodeTimeZone(static_cast<signed char>(r.timeSetting & 0xFF)));
    return activated(item);
}

bool setInitialCoordinates(const SubControllerC& port, const IniRequestT& r)
{
    CSC::CommonStatusControllerC* status = port.getContainer().getStatusController();
    if (status == nullptr) {
        return false;
    }
    ODM::CoordinatePointC coordinates(r.initialPosition[0], r.initialPosition[1], r.initialPosition[2]);
    return status->setInitCoords(coordinates) == CPI::RC_OK;
}

} // namespace

// A binary request sets the time in GPS time, a text request in UTC; the
// flags of the two forms are read differently.
int ProcessorC::carryOutINI(const IniRequestT& r, const RequestKindT&)
{
    constexpr unsigned char TIME = 0x01;
    constexpr unsigned char POSITION = 0x02;
    constexpr unsigned char INSTRUMENT_OR_ZONE = 0x04;
    if (r.binary != 0) {
        if (r.flags & TIME) {
            if (!setClock(r, BSS::TIM::TB_GPS)) {
                return RESULT_REFUSED;
            }
            if (!setTimeZone(r)) {
                return RESULT_OUT_OF_RANGE;
            }
        }
        if ((r.flags & POSITION) && !setInitialCoordinates(*m_subController, r)) {
            return RESULT_OUT_OF_RANGE;
        }
        if (r.flags & INSTRUMENT_OR_ZONE) {
            CCF::InstIdConfigC item;
            readItem(item);
            item.setInstrumentId(r.instrumentId);
            if (!activated(item)) {
                return RESULT_OUT_OF_RANGE;
            }
        }
        return RESULT_DONE;
    }
    if ((r.flags & TIME) && !setClock(r, BSS::TIM::TB_UTC)) {
        return RESULT_REFUSED;
    }
    if ((r.flags & INSTRUMENT_OR_ZONE) && !setTimeZone(r)) {
        return RESULT_OUT_OF_RANGE;
    }
    if ((r.flags & POSITION) && !setInitialCoordinates(*m_subController, r)) {
        return RESULT_OUT_OF_RANGE;
    }
    return RESULT_DONE;
}

// An antenna that is not in the list is made from the list's first one.
int ProcessorC::carryOutANT(const AntRequestT& r, const RequestKindT&)
{
    QCF::CorvoConfiguratorC* configurator = m_subController->getContainer().getConfigurator();
    QCF::ANT::AntennaProxyCollectionC* antennas =
        configurator != nullptr ? configurator->getAntennaProxyCollection() : nullptr;
    if (antennas == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    char16_t name[CDT::FIL::ANTENNA_NAME_LENGTH] = {};
    BSS_UTI_AsciiToWChar(name, r.name, CDT::FIL::ANTENNA_NAME_LENGTH - 1);
    if (!antennas->findByName(name)) {
        const QCF::ANT::AntennaProxyPtrT first = QCF::ANT::AntennaProxyIteratorC(antennas).first();
        if (!first) {
            return RESULT_REFUSED;
        }
        QCF::ANT::AntennaProxyPtrT made = antennas->clone(first);
        QCF::ANT::AntennaDataC* data = made ? made->getData() : nullptr;
        if (data == nullptr) {
            return RESULT_REFUSED;
        }
        CDT::FIL::AntennaT& record = *data->getRecord();
        constexpr uint8_t REQUESTED_ANTENNA = 2;
        record.header.type = REQUESTED_ANTENNA;
        BSS_UTI_wcsncpy(record.header.name, name, CDT::FIL::ANTENNA_NAME_LENGTH);
        std::snprintf(record.header.text, sizeof record.header.text, "%s", r.name);
        std::snprintf(record.header.text2, sizeof record.header.text2, "%s", r.secondName);
        record.offset.height1 = r.values[0];
        record.offset.height2 = r.values[1];
        record.phaseCenter.flags = CDT::FIL::AntennaPhaseCenterT::CONST_OFFSET;
        std::copy(r.values + 2, r.values + 8, record.phaseCenter.constOffset.offset);
        if (antennas->insert(made) != CPI::RC_OK) {
            return RESULT_REFUSED;
        }
    }
    if (r.target == 0) {
        QCF::AntennaConfigC item;
        readItem(item);
        item.setRoverAntennaName(name);
        return activated(item) ? RESULT_DONE : RESULT_NOT_AVAILABLE;
    }
    QCF::RtmeInConfigC input;
    readItem(input);
    if (input.m_vecItems.empty()) {
        return RESULT_NOT_AVAILABLE;
    }
    BSS_UTI_wcsncpy(input.m_vecItems.front().m_wszRefAntennaName, name, QCF::RtmeInConfigItemC::NAME_SIZE);
    return activated(input) ? RESULT_DONE : RESULT_NOT_AVAILABLE;
}

namespace {

// A session length in seconds rounded up to the next file-split interval.
unsigned long splitIntervalFor(unsigned long seconds)
{
    struct StepT {
        unsigned long upTo;
        unsigned long intervalMs;
    };
    constexpr StepT STEPS[] = {{60, MINUTE_MS},          {300, 5 * MINUTE_MS}, {600, 10 * MINUTE_MS},
                               {1800, 30 * MINUTE_MS},   {3600, HOUR_MS},      {7200, 2 * HOUR_MS},
                               {14400, 4 * HOUR_MS},     {21600, 6 * HOUR_MS}, {43200, 12 * HOUR_MS}};
    for (const StepT& step : STEPS) {
        if (seconds <= step.upTo) {
            return step.intervalMs;
        }
    }
    return DAY_MS;
}

// Block 7: the survey information of the last logging session.
constexpr unsigned char PROCESSOR_SETTINGS_SURVEY_INFO_BLOCK = 7;
// Database action that looks a job up.
constexpr unsigned char JOB_QUERY = 4;

} // namespace

// A raw-data logging session: rates, automatic logging, file splitting and
// the survey information; the items are activated only when the logging
// manager took the survey information.
int ProcessorC::carryOutLOG(const LogRequestT& r, const RequestKindT&)
{
    QCF::AntennaConfigC antenna;
    readItem(antenna, "oAntCfg.get() == RC_OK:%lx, %lx");
    QCF::RawDataLogConfigC log;
    readItem(log, "oLogCfg.get() == RC_OK:%lx, %lx");
    QCF::RawDataAutoLogConfigC autoLog;
    readItem(autoLog, "oAutoLogCfg.get() == RC_OK:%lx, %lx");
    CCF::InstIdConfigC instrument;
    readItem(instrument, "oInstIdCfg.get() == RC_OK:%lx, %lx");

    QCF::RawDataLogConfigC::DataT data = log.getData();
    if (r.rate1 != 0) {
        data.staticRate = decodeOutputRate(r.rate1);
        data.kinematicRate = r.rate2 != 0 ? decodeOutputRate(r.rate2) : data.staticRate;
    }
    data.obsSmoothing = preprocessingMode() < FIRST_UNSMOOTHED_MODE;
    data.storageMedium = r.memDevice;
    data.splitFiles = r.sessionLength != 0;
    if (r.sessionLength != 0) {
        data.fileSplitTime = span(splitIntervalFor(r.sessionLength));
    }
    data.rinexFormat = true;
    log.setData(data);
    QCF::RawDataAutoLogConfigC::DataT automatic = autoLog.getData();
    automatic.autoLoggingOn = false;
    automatic.criteriaTime = span(decodeOutputRate(r.autoRate));
    autoLog.setData(automatic);

    const SubControllerContainerC& container = m_subController->getContainer();
    DAT::DatManagerC* logging = container.getDatManager();
    if (logging == nullptr) {
        return RESULT_REFUSED;
    }
    DAT::MDB::SurveyInfoDataT survey;
    logging->getMultiMDBControl()->getSurveyInfoData(survey);
    std::snprintf(survey.jobName, sizeof survey.jobName, "%s", r.jobName);
    if (CSC::AXC::AblExchangeControllerC* exchange = container.getExchangeController()) {
        CSC::AXC::ExchangeDatabaseActionC query;
        query.setAction(JOB_QUERY);
        query.setDevice(r.memDevice);
        query.setName(0, r.jobName);
        if (exchange->requestDatabaseAction(query) == CPI::RC_OK && query.getResultByte() == 0) {
            std::snprintf(survey.description, sizeof survey.description, "%s", query.getResultName(0));
            std::snprintf(survey.creator, sizeof survey.creator, "%s", query.getResultName(1));
            std::snprintf(survey.agency, sizeof survey.agency, "%s", query.getResultName(2));
        }
    }
    if (logging->getMultiMDBControl()->setSurveyInfoData(survey) != CPI::RC_OK) {
        return RESULT_REFUSED;
    }
    // The survey information of an interrupted session comes back from
    // NV-RAM: a session it could not keep is refused before the items change.
    QSS::HAL::CorvoNvRamControllerC* nvRam = container.getNvRamController();
    if (nvRam != nullptr && nvRam->writeUserDefData(PROCESSOR_SETTINGS_SURVEY_INFO_BLOCK, &survey, sizeof survey) != CPI::RC_OK) {
        return RESULT_REFUSED;
    }
    instrument.setInstrumentId(r.instrumentId);
    antenna.setStaticHeight({r.antennaHeight, r.heightKind == 0});
    CCF::ConfigBaseC* const inOrder[] = {&log, &autoLog, &antenna, &instrument};
    for (CCF::ConfigBaseC* item : inOrder) {
        if (!activated(*item)) {
            return RESULT_REFUSED;
        }
    }
    return RESULT_DONE;
}

namespace {

// The meteo or tilt sensor switched off or put on a port with the device
// of that index in the list (read only when switching on). False when any
// step failed.
template <class Item>
bool switchSensor(QCF::CorvoConfiguratorC& configurator, unsigned short deviceType, uint8_t on, uint8_t port,
                  const char16_t* const (&deviceNames)[2], uint8_t deviceIndex)
{
    Item item;
    readItem(item);
    CCF::PortDeviceConfigC ports;
    readItem(ports);
    if (on == 0) {
        if (item.m_vecItems.empty()) {
            return true;
        }
        QCF::MeteoTiltCfgItemC& sensor = item.m_vecItems.front();
        sensor.setActive(false);
        if (!activated(item)) {
            return false;
        }
        CCF::PortDeviceConfigC::DeviceProxyPtrT device = ports.getDeviceOnPort(sensor.getPort());
        if (!device || device->getDeviceType() != deviceType) {
            return true;
        }
        return ports.setDeviceInactive(device) == CPI::RC_OK && activated(ports);
    }
    if (item.m_vecItems.empty()) {
        item.m_vecItems.emplace_back();
        item.m_vecItems.back().setDefault();
    }
    QCF::MeteoTiltCfgItemC& sensor = item.m_vecItems.front();
    sensor.setActive(true);
    sensor.setPort(port);
    if (!activated(item)) {
        return false;
    }
    CCF::ITF::CommonInterfControllerC* interfaces = configurator.getCommonInterfaceController();
    CCF::PortDeviceConfigC::DeviceProxyPtrT device =
        interfaces != nullptr ? interfaces->getDeviceProxyCollection()->findByName(deviceNames[deviceIndex]) : nullptr;
    return device && ports.setDeviceActiveOnPort(device, port) == CPI::RC_OK && activated(ports);
}

} // namespace

// Every flagged part runs, also after an earlier one failed.
int ProcessorC::carryOutCTL(const CtlRequestT& r, const RequestKindT&)
{
    constexpr uint32_t METEO = 0x02;
    constexpr uint32_t TILT = 0x04;
    constexpr uint32_t ASCII_INPUT = 0x20;
    constexpr uint32_t RTME_INPUT = 0x40;
    constexpr unsigned short METEO_SENSOR = 1015;
    constexpr unsigned short TILT_SENSOR = 1016;
    static const char16_t* const METEO_DEVICES[] = {u"Meteo Met3", u"Meteo Met3A"};
    static const char16_t* const TILT_DEVICES[] = {u"Tilt MD900-T", u"Tilt MD900-T"};

    QCF::CorvoConfiguratorC* configurator = m_subController->getContainer().getConfigurator();
    if (configurator == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    bool failed = false;
    if (r.flags & METEO) {
        failed |= !switchSensor<QCF::MeteoConfigC>(*configurator, METEO_SENSOR, r.meteoOn, r.meteoPort, METEO_DEVICES,
                                                  r.meteoDevice);
    }
    if (r.flags & TILT) {
        failed |= !switchSensor<QCF::TiltConfigC>(*configurator, TILT_SENSOR, r.tiltOn, r.tiltPort, TILT_DEVICES,
                                                 r.tiltDevice);
    }
    if (r.flags & ASCII_INPUT) {
        CCF::AsciiInputConfigC item;
        readItem(item);
        item.setEnabled(r.asciiOn != 0);
        item.setPort(r.asciiParameter);
        failed |= !activated(item);
    }
    if (r.flags & RTME_INPUT) {
        QCF::RtmeInConfigC item;
        readItem(item);
        if (item.m_vecItems.empty()) {
            item.m_vecItems.emplace_back();
        }
        // The engine's options of the input: 2 the height filter, 1 prediction.
        item.m_vecItems.front().m_ucEngineFlags = r.rtmeOption == 1 ? 2 : 1;
        failed |= !activated(item);
    }
    return failed ? RESULT_NOT_AVAILABLE : RESULT_DONE;
}

} // namespace OWI
