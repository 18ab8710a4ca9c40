#pragma once
// Command 958: 1 when the rover of the configuration set the command is
// given (the current set when none) uses RTK prediction, else 0. Receivers
// whose sensor type has no prediction (1 and 2) answer 0 whatever the set
// says. The measuring screens decide a function key by it, asking it
// through the command container (IsPredicting: false while command 958 is
// not registered).
#include "appframe/ABL_ConfigWizardCmd.h"

namespace GBL {

class RealTimePredictionCheckCmdC : public ABL::ConfigWizardCmdC {
public:
    static constexpr long ID = 958;

    long Execute() override;

    [[nodiscard]] static bool IsPredicting();
};

} // namespace GBL
