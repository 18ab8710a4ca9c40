#pragma once
// The station manager as an application of its own, on a borrowed model of
// the station to dial (the device page's).
#include "GBL_ConfigStnToDialMgntController.h"
#include "GBL_StnToDialModel.h"

#include "uikit/GUI_AppBase.h"

namespace GBL {

class StnToDialManagementAppC : public GUI::SingleControllerAppC {
public:
    explicit StnToDialManagementAppC(StnToDialModelC* model);

    ConfigStnToDialMgntControllerC* GetMgntController() const
    {
        return static_cast<ConfigStnToDialMgntControllerC*>(GetSingleController());
    }
};

} // namespace GBL
