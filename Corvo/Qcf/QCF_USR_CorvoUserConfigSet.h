#pragma once
// The receiver's user configuration set: the common user set with the
// receiver items behind it, in the same set file (record 100 holds the
// receiver part's version, each item lies in the record of its id less
// 2000), and the built-in default sets of the sensor type.
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_EventInOutConfig.h"
#include "Qcf/QCF_ExtOscillatorConfig.h"
#include "Qcf/QCF_HiddenPntConfig.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "Qcf/QCF_PPSOutConfig.h"
#include "Qcf/QCF_PowerConfig.h"
#include "Qcf/QCF_PositionConfig.h"
#include "Qcf/QCF_RawDataAutoLogConfig.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "Qcf/QCF_RawDataRingBufferConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/QCF_SatSettingsConfig.h"
#include "Qcf/QCF_USR_DefaultConfigSet.h"

namespace BSS::HAL {
class HardwareControllerC;
}
namespace DAT {
class DatManagerC;
}
namespace QSC {
class CorvoSystemControllerC;
}

namespace QCF::USR {

class CorvoUserConfigSetC : public CCF::USR::CommonUserConfigSetC {
public:
    // Record of the receiver part's version (0, 1).
    static constexpr unsigned short VERSION_RECORD = 100;
    static constexpr unsigned char CONFIG_CREATOR = 1;

    // One receiver item of the set and its id, in processing order.
    struct ItemEntryT {
        CorvoConfigTemplBaseC<CorvoUserConfigSetC>& (*item)(CorvoUserConfigSetC&);
        unsigned short id;
    };
    static const ItemEntryT ItemTable[];

    CorvoUserConfigSetC() = default;

    // The receiver items keep their values when record 100 is missing or
    // holds another version.
    [[nodiscard]] long load(const char* name) override;
    // An unnamed set is saved under the first free number.
    [[nodiscard]] long save() override;
    [[nodiscard]] long get() override;
    // Every receiver item is activated; RC_NOTOK when any of them failed.
    [[nodiscard]] long activate() override;
    unsigned long IsPortUsed(unsigned char port) override;
    unsigned char getConfigCreator() override { return CONFIG_CREATOR; }
    void activateInitConfig() override;
    [[nodiscard]] long checkConsistency() override;
    CCF::USR::DefaultConfigSetI* getDefaultConfigSet() override { return &m_oDefaultConfigSet; }

    // The running firmware's system controller: null for a set that is not
    // the current one, whose items then do not apply themselves.
    void setCorvoSystemController(QSC::CorvoSystemControllerC* controller) { m_poSystemController = controller; }
    QSC::CorvoSystemControllerC* getCorvoSystemController() { return m_poSystemController; }
    // The raw-data logging manager the logging items apply themselves to.
    void setDatManager(DAT::DatManagerC* manager) { m_poDatManager = manager; }
    DAT::DatManagerC* getDatManager() { return m_poDatManager; }
    // The hardware controller the power and correction output items use.
    void setHardwareController(BSS::HAL::HardwareControllerC* hardware) { m_poHardwareController = hardware; }
    BSS::HAL::HardwareControllerC* getHardwareController() { return m_poHardwareController; }
    // An entry of the real-time input (output) item is active.
    bool isRtmeInConfigured();
    bool isRtmeOutConfigured();

private:
    friend class QCF::AntennaConfigC;
    friend class QCF::PowerConfigC;
    friend class QCF::OccupationConfigC;
    friend class QCF::RtmeInConfigC;
    friend class QCF::RtmeOutConfigC;
    friend class QCF::ExtOscillatorConfigC;
    friend class QCF::HiddenPntConfigC;
    friend class QCF::PositionConfigC;
    friend class QCF::RawDataLogConfigC;
    friend class QCF::RawDataRingBufferConfigC;
    friend class QCF::RawDataAutoLogConfigC;
    friend class QCF::SatSettingsConfigC;
    friend class QCF::PPSOutConfigC;
    friend class QCF::EventInOutConfigC;
    friend class QCF::MeteoConfigC;
    friend class QCF::TiltConfigC;
    friend class QCF::NmeaOutConfigC;

    // The set file's path; false without Config directory or file name.
    bool setFilePath(char* path);

    AntennaConfigC m_oAntennaConfig;
    PowerConfigC m_oPowerConfig;
    OccupationConfigC m_oOccupationConfig;
    PositionConfigC m_oPositionConfig;
    RawDataLogConfigC m_oRawDataLogConfig;
    RawDataRingBufferConfigC m_oRawDataRingBufferConfig;
    RawDataAutoLogConfigC m_oRawDataAutoLogConfig;
    RtmeInConfigC m_oRtmeInConfig;
    RtmeOutConfigC m_oRtmeOutConfig;
    PPSOutConfigC m_oPPSOutConfig;
    SatSettingsConfigC m_oSatSettingsConfig;
    ExtOscillatorConfigC m_oExtOscillatorConfig;
    EventInOutConfigC m_oEventInOutConfig;
    MeteoConfigC m_oMeteoConfig;
    TiltConfigC m_oTiltConfig;
    HiddenPntConfigC m_oHiddenPntConfig;
    NmeaOutConfigC m_oNmeaOutConfig;
    QSC::CorvoSystemControllerC* m_poSystemController = nullptr;
    DAT::DatManagerC* m_poDatManager = nullptr;
    BSS::HAL::HardwareControllerC* m_poHardwareController = nullptr;
    DefaultConfigSetC m_oDefaultConfigSet;
};

} // namespace QCF::USR

// Developer entries: `storeConfig` saves a fresh receiver user set named
// "Test " as the set file "test1"; `loadConfig` loads that set and activates
// it. Each answers the result of the first step that failed.
extern "C" [[nodiscard]] long storeConfig();
extern "C" [[nodiscard]] long loadConfig();
