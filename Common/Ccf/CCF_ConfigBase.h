#pragma once
// The interface every configuration item implements, and its refinements.
// An item serialises itself behind two format bytes of its own and checks
// them when it reads itself back; the framework treats the bytes as opaque.
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"

namespace CCF {

class CommonConfigSetProxyC;
class CommonConfiguratorC;
namespace ITF {
class CommonInterfControllerC;
}
using ConfigSetProxyPtrT = BSS::UTI::SmartPtrC<CommonConfigSetProxyC>;

// Every item is serialised into a buffer of this size.
constexpr unsigned short CONFIG_BUFFER_SIZE = 4096;
// Event announcing that a whole configuration was activated.
constexpr unsigned short WHOLE_CONFIG_EVENT = 0xFFFE;

class ConfigBaseC {
public:
    [[nodiscard]] virtual long get(ConfigSetProxyPtrT proxy) = 0;
    [[nodiscard]] virtual long get() = 0;
    [[nodiscard]] virtual long activate(ConfigSetProxyPtrT proxy, bool notify) = 0;
    [[nodiscard]] virtual long activate(bool notify) = 0;
    // On entry `length` is the buffer's capacity, on success the bytes written.
    [[nodiscard]] virtual long serialize2Buffer(unsigned short& length, unsigned char* buffer) = 0;
    [[nodiscard]] virtual long deserializeFromBuffer(unsigned short length, const unsigned char* buffer) = 0;
    // 0xFFFF: the item has no identifier.
    virtual unsigned short getId() { return 0xFFFF; }
    virtual unsigned long IsPortUsed(unsigned char port);

protected:
    ConfigBaseC() = default;
    ConfigBaseC(const ConfigBaseC&) = default;
    ConfigBaseC& operator=(const ConfigBaseC&) = default;
    ~ConfigBaseC() = default;
};

class CommonConfigBaseC : public ConfigBaseC {
public:
    virtual void setDefault() {}

protected:
    CommonConfigBaseC() = default;
    CommonConfigBaseC(const CommonConfigBaseC&) = default;
    CommonConfigBaseC& operator=(const CommonConfigBaseC&) = default;
    ~CommonConfigBaseC() = default;
    // The configurator singleton; null before it exists.
    static CommonConfiguratorC* getCommonConfigurator();
    // The running configurator's interface controller. Items activate only
    // in a running system, so a missing configurator or controller is a
    // broken invariant: reported with the item's own texts, null returned.
    static ITF::CommonInterfControllerC* getInterfaceController(const char* noConfigurator,
                                                                const char* noController);
};

template <class Set>
class CommonConfigTemplBaseC : public CommonConfigBaseC {
public:
    [[nodiscard]] virtual long checkConsistency(Set* set);

protected:
    CommonConfigTemplBaseC() = default;
    CommonConfigTemplBaseC(const CommonConfigTemplBaseC&) = default;
    CommonConfigTemplBaseC& operator=(const CommonConfigTemplBaseC&) = default;
    ~CommonConfigTemplBaseC() = default;
};

template <class Set>
long CommonConfigTemplBaseC<Set>::checkConsistency(Set*)
{
    return 0;
}

} // namespace CCF
