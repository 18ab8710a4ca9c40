// The roads plug-in as the system loads it: this program is not linked
// with the library and opens it with dlopen. Loading registers the road
// and project settings screens and the check and stake set-out menus with
// the framework and sets up the roads configuration with the project,
// road settings and task wizard models; closing withdraws the screens and
// unmaps the library with its configuration container and model registry;
// loading again sets everything up anew.
//
// The library's own objects are reached through its exported functions
// (dlsym): a member function is called as a function taking the object
// first, as the platform's C++ calling convention has it.
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_AppBase.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace WymPluginLoadTests {

constexpr const char* MODULE = ROADSAPP_MODULE;
const std::vector<long> SCREENS = {2001, 2002, 2007, 2008};

// An exported function of the open library, as the type given.
template <class F>
F exported(void* library, const char* name)
{
    void* symbol = dlsym(library, name);
    EXPECT_NE(symbol, nullptr) << name << ": " << dlerror();
    return reinterpret_cast<F>(symbol);
}

// Model `id` of the library's registry.
void* modelOf(void* library, unsigned long id)
{
    const auto instance = exported<void* (*)()>(library, "_ZN3WYM13ModelManagerC8InstanceEv");
    const auto getModel = exported<void* (*)(void*, unsigned long)>(library, "_ZNK3WYM13ModelManagerC8GetModelEm");
    return instance != nullptr && getModel != nullptr ? getModel(instance(), id) : nullptr;
}

int configCount(void* library)
{
    const auto instance = exported<void* (*)()>(library, "_ZN3WYM16ConfigContainerC8InstanceEv");
    const auto count = exported<int (*)(void*)>(library, "_ZNK3WYM16ConfigContainerC14GetConfigCountEv");
    return instance != nullptr && count != nullptr ? count(instance()) : -1;
}

std::vector<long> registeredScreens()
{
    std::vector<long> ids;
    for (long id : SCREENS) {
        if (ABL::ControllerFactoryContainerC::Instance()->GetFactory(id) != nullptr) {
            ids.push_back(id);
        }
    }
    return ids;
}

TEST(PluginLoad, LoadingSetsUpTheScreensAndModelsAndClosingTakesThemAway)
{
    ASSERT_EQ(nullptr, dlopen(MODULE, RTLD_NOW | RTLD_NOLOAD)) << "not loaded before the test";
    EXPECT_TRUE(registeredScreens().empty());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        void* library = dlopen(MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        EXPECT_EQ(SCREENS, registeredScreens());
        EXPECT_EQ(1, configCount(library)) << "the roads configuration";
        for (unsigned long id : {2ul, 3ul, 4ul}) {
            EXPECT_NE(nullptr, modelOf(library, id)) << "model " << id;
        }
        EXPECT_EQ(nullptr, modelOf(library, 1)) << "the road model comes with the application";
        for (long id : SCREENS) {
            GUI::ControllerC* screen = ABL::ControllerFactoryContainerC::Instance()->CreateController(id);
            EXPECT_NE(screen, nullptr) << id;
            delete screen; // made, never shown
        }
        ASSERT_EQ(0, dlclose(library)) << dlerror();
        EXPECT_TRUE(registeredScreens().empty()) << "withdrawn as the library went";
        EXPECT_EQ(nullptr, dlopen(MODULE, RTLD_NOW | RTLD_NOLOAD))
            << "unmapped: its configuration container and model registry are gone with it";
    }
}

} // namespace WymPluginLoadTests
