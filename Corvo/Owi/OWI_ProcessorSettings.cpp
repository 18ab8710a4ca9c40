// Receiver settings requests: each copies the configuration items it
// changes out of the current user set, changes fields and activates them
// (checked, stored in the set and made effective), and answers with the
// result of that.
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_AsciiInputConfig.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Dat/DAT_DatManager.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_Processor.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_PositionConfig.h"
#include "Qcf/QCF_PowerConfig.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "Qcf/QCF_RawDataRingBufferConfig.h"
#include "Qcf/QCF_SatSettingsConfig.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoNvRamController.h"

namespace OWI {

namespace {

// NV-RAM user-data blocks of one byte that the observation options keep.
constexpr unsigned char OUTPUT_OPTION_BLOCK = 0;
constexpr unsigned char PREPROCESSING_BLOCK = 1;
// Preprocessing modes below this one smooth the observations.
constexpr unsigned char FIRST_UNSMOOTHED_MODE = 2;

constexpr unsigned char RING_BUFFER_CLEAR = 100;
constexpr unsigned char RING_BUFFER_FORMAT_FLAGGED = 2;

// File-split intervals and deletion ages of the raw-data log, by index.
constexpr unsigned long MINUTE_MS = 60000;
constexpr unsigned long HOUR_MS = 60 * MINUTE_MS;
constexpr unsigned long DAY_MS = 24 * HOUR_MS;
constexpr unsigned long SPLIT_INTERVALS_MS[] = {0,          10 * MINUTE_MS, 30 * MINUTE_MS, HOUR_MS,
                                                2 * HOUR_MS, 3 * HOUR_MS,   6 * HOUR_MS,    12 * HOUR_MS,
                                                DAY_MS,      MINUTE_MS,     5 * MINUTE_MS};
constexpr unsigned long DELETION_AGES_MS[] = {0, DAY_MS, 2 * DAY_MS, 7 * DAY_MS, 30 * DAY_MS};

// Copies the item out of the current user set; an item that cannot be read
// is a broken invariant.
template <class Item>
void readItem(Item& item, const char* panicText = "rc == RC_OK:%lx, %lx")
{
    if (const long rc = item.get(); rc != CPI::RC_OK) {
        SYS_PANIC(panicText, rc, Item::ID);
    }
}

bool activated(CCF::ConfigBaseC& item) { return item.activate(true) == CPI::RC_OK; }

BSS::TIM::GpsC span(unsigned long ms) { return BSS::TIM::GpsC(0, ms); }

} // namespace

// The observation preprocessing mode kept in NV-RAM; a block that is missing
// or of another length is rewritten with 0 first. Without NV-RAM the
// observations are smoothed (mode 0).
unsigned char ProcessorC::preprocessingMode() const
{
    QSS::HAL::CorvoNvRamControllerC* nvRam = m_subController->getContainer().getNvRamController();
    unsigned char mode = 0;
    if (nvRam == nullptr) {
        return mode;
    }
    unsigned short size = sizeof mode;
    if (nvRam->readUserDefData(PREPROCESSING_BLOCK, &mode, &size) != CPI::RC_OK || size != sizeof mode) {
        mode = 0;
        nvRam->writeUserDefData(PREPROCESSING_BLOCK, &mode, sizeof mode);
    }
    return mode;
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
    const short port = r.port == 0 ? m_subController->getPortIndex() : r.port;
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
    if (r.flags & PREPROCESSING) {
        if (nvRam != nullptr) {
            nvRam->writeUserDefData(PREPROCESSING_BLOCK, &r.mode, sizeof r.mode);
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
    if ((r.flags & OUTPUT_OPTION) && nvRam != nullptr) {
        nvRam->writeUserDefData(OUTPUT_OPTION_BLOCK, &r.outputOption, sizeof r.outputOption);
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
        data.fileSplitTime = span(SPLIT_INTERVALS_MS[r.splitInterval]);
        data.splitTracks = r.splitOption != 0;
    }
    if (r.deletionOn != 0) {
        data.deleteFilesAfter = span(DELETION_AGES_MS[r.deletionAge]);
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

} // namespace OWI
