#pragma once
// The units screen: the units page over a units model (the survey application
// base registers it; nothing does yet),
// CONT (F1) stores what was changed and closes with EC_KEY_CONT.
//
// Decisions of this stand-in:
// - Without a model given (SetModel) the screen makes one over the active
//   configuration set when it first opens.
// - The model is loaded when the screen first opens (ConfigControllerC).
// - CONT stores only a changed model; a store that fails leaves the screen
//   open with the values entered and shows framework message
//   MSG_NOT_STORED on the message line.
#include "appframe/ABL_ConfigController.h"

namespace ABL {

class UnitsFormatsPageC;

class UnitsFormatsControllerC : public ConfigControllerC {
public:
    static constexpr unsigned short MSG_NOT_STORED = 7024;
    static constexpr long PAGE_ID = 1;

    void OnF1Pressed() override;

protected:
    void OnFirstShow() override;
    void OnInitController() override;

private:
    UnitsFormatsPageC* m_page = nullptr;
};

} // namespace ABL
