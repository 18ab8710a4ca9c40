/*
 * Provides the directories and the configurator that configuration items need in order to run in a
 * test. The root points the static path map at a temporary directory and clears it again at the
 * end, so only one root may be in use at a time and it has to exist before anything asks for a
 * path. The configurator hands out its own two sets as the current ones, directly or wrapped in a
 * proxy, so tests can read the outcome from its public members.
 */
#pragma once
// Test double of the receiver's configurator: owns one current system set
// and one current user set, on a fresh drive root with the configuration
// directories made.
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_SYS_CommonSystemConfigSet.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"

#include "TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace CCF::TEST {

class TestRootT {
public:
    TestRootT() : m_dir(m_temp.slashed())
    {
        BSS::HAL::PathMapC::setRootPath(m_dir.c_str());
        BSS::HAL::PathMapC::setCFCardPath((m_dir + "ata0a/").c_str());
        for (const char* sub : {"System/Temp", "Config/Temp", "Config/Default"}) {
            // The path is derived from the root set above, so the directories can only be made
            // after that.
            std::filesystem::create_directories(std::string(BSS::HAL::PathMapC::getRamDiskPath()) + sub);
        }
        std::filesystem::create_directories(std::string(BSS::HAL::PathMapC::getCFCardPath()) + "Config");
    }
    ~TestRootT()
    {
        // This body runs before the members are destroyed, so the map stops naming the directory
        // while m_temp still exists.
        BSS::HAL::PathMapC::setCFCardPath("");
        BSS::HAL::PathMapC::setRootPath("");
    }
    std::string ramDisk(const char* sub) const { return std::string(BSS::HAL::PathMapC::getRamDiskPath()) + sub; }

private:
    // Has to stay ahead of m_dir, which is initialised from it.
    TestSupport::TempDir m_temp{"ccfroot"};
    std::string m_dir;
};

class TestConfiguratorC : public CommonConfiguratorC {
public:
    ITF::CommonInterfControllerC* getCommonInterfaceController() override { return nullptr; }
    void getCommonConfigSet(USR::CommonUserConfigSetC*& set) override { set = &m_user; }
    void getCommonConfigSet(SYS::CommonSystemConfigSetC*& set) override { set = &m_system; }
    long getActiveConfigSetProxy(ConfigSetProxyPtrT& proxy) override
    {
        // Wraps the member sets themselves, so a change made through this proxy is a change to the
        // current configuration.
        proxy = new CommonConfigSetProxyC(&m_system, &m_user, true);
        return 0;
    }
    long createConfigSetProxy(ConfigSetProxyPtrT& proxy) override
    {
        // Wraps two new sets, so work on this proxy leaves m_system and m_user as they are.
        proxy = new CommonConfigSetProxyC(new SYS::CommonSystemConfigSetC, new USR::CommonUserConfigSetC, false);
        return 0;
    }
    long setInstrumentId(char16_t* id) override
    {
        // Copies up to the terminator, so id must not be null.
        instrumentId = id;
        return 0;
    }

    std::u16string instrumentId;
    SYS::CommonSystemConfigSetC m_system;
    USR::CommonUserConfigSetC m_user;
};

// Records every (event, param) it hears.
class RecorderC : public BSS::TSK::ObserverC {
public:
    void update(unsigned short event, unsigned long param) override { events.emplace_back(event, param); }
    std::vector<std::pair<unsigned short, unsigned long>> events;
};

} // namespace CCF::TEST
