#pragma once
// The port on which jobs are sent to another maker's instrument.
#include "Ccf/CCF_InterfConfigItem.h"

namespace CCF {

class ExportJobConfigItemC : public InterfConfigItemC {
public:
    ExportJobConfigItemC() = default;
};

} // namespace CCF
