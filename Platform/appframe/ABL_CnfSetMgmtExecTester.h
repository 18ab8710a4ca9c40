#pragma once
// The execute tester of the configuration-set management.
//
// Decision of this stand-in: the sets are not managed while an occupation
// runs (it measures with the active set): refused with message 955.
// Otherwise the default check decides.
#include "appframe/ABL_DefaultExecuteTester.h"

namespace ABL {

class CnfSetMgmtExecTesterC : public DefaultExecuteTesterC {
public:
    bool CanExecute() override;
};

} // namespace ABL
