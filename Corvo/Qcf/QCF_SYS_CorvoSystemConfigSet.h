#pragma once
// The receiver's system configuration set: the common system set, which
// writes the built-in system set when none can be loaded at start.
#include "Ccf/CCF_SYS_CommonSystemConfigSet.h"

#include <vector>

namespace QCF::SYS {

class CorvoSystemConfigSetC : public CCF::SYS::CommonSystemConfigSetC {
public:
    // The user set the built-in system set makes active.
    static constexpr const char16_t* DEFAULT_ACTIVE_SET = u"PP Static(5 sec)";

    CorvoSystemConfigSetC() = default;

    // Writes system.ffg and system.afg into the System directory when it
    // exists; the common configurator then loads the set again.
    void createDefaultConfig() override;

    // The built-in system set file image.
    static const std::vector<unsigned char>& getDefaultSetImage();
};

} // namespace QCF::SYS
