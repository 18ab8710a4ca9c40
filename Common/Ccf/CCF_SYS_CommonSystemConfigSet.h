#pragma once
// The system configuration set: what belongs to the instrument. Stored as
// "system.ffg" in the RAM disk's System directory.
#include "Ccf/CCF_ConfigSetBase.h"
#include "Ccf/CCF_ConfigSetConfig.h"
#include "Ccf/CCF_ConfigSetFile.h"
#include "Ccf/CCF_EthernetConfig.h"
#include "Ccf/CCF_InstIdConfig.h"
#include "Ccf/CCF_NetConfig.h"
#include "Ccf/CCF_TimeConfig.h"

namespace BSS {
class BasicSysServiceControllerC;
}
namespace BSS::HAL {
class HardwareControllerC;
}
namespace BSS::TIM {
class TimeZoneC;
}

namespace CCF::SYS {

class CommonSystemConfigSetC : public ConfigSetBaseC {
public:
    static constexpr const char* FILE_NAME = "system.ffg";
    static constexpr const char* SET_NAME = "system";

    CommonSystemConfigSetC() = default;

    // A set file of another version is a failed load (RC_IVVERSION), items unchanged.
    [[nodiscard]] long load(const char* name) override;
    [[nodiscard]] long get() override;
    [[nodiscard]] long activate() override;
    // Any record that cannot be written fails the save.
    [[nodiscard]] long save() override;
    [[nodiscard]] long getPath(char* path) override;
    void getFileName(char* name) override;
    unsigned short getBaseId() override { return 0; }
    virtual void createDefaultConfig() {}
    // The hardware controller of the basic system services; null without them.
    virtual BSS::HAL::HardwareControllerC* getHardwareController();

    // Null disconnects.
    void setBasicSysServiceController(BSS::BasicSysServiceControllerC* controller) { m_poBasicSysService = controller; }
    BSS::BasicSysServiceControllerC* getBasicSysServiceController() { return m_poBasicSysService; }

    void getActiveConfigSetName(char16_t* name);
    BSS::TIM::TimeZoneC* getSystemTimeZone();

    static const ConfigSetTableEntryT<CommonSystemConfigSetC> ConfigSetTable[];

private:
    friend class CCF::TimeConfigC;
    friend class CCF::ConfigSetConfigC;
    friend class CCF::InstIdConfigC;
    friend class CCF::NetConfigC;
    friend class CCF::EthernetConfigC;

    TimeConfigC m_oTimeConfig;
    InstIdConfigC m_oInstIdConfig;
    ConfigSetConfigC m_oConfigSetConfig;
    NetConfigC m_oNetConfig;
    EthernetConfigC m_oEthernetConfig;
    BSS::BasicSysServiceControllerC* m_poBasicSysService = nullptr;
};

} // namespace CCF::SYS
