#pragma once
// The position engine as one firmware component: its life cycle sets up
// the engine's stores and creates, starts and tears down the three engine
// tasks (position calculation, orbits, ambiguity solver).
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

namespace POS {

class PositionEngineC : public BSS::TSK::SysComponentContainerC {
public:
    PositionEngineC() = default;
    ~PositionEngineC() override = default;
    PositionEngineC(const PositionEngineC&) = delete;
    PositionEngineC& operator=(const PositionEngineC&) = delete;

    void init(BSS::TSK::StartModeT mode) override;
    void cleanup(BSS::TSK::StopModeT mode) override;
};

} // namespace POS
