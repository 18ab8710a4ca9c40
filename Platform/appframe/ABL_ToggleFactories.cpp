#include "appframe/ABL_ToggleFactories.h"

#include "appframe/ABL_ConfLightsBeepModel.h"
#include "uikit/GUI_Config.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_TOUCH_SCREEN_ON = 7672;
constexpr unsigned short TOK_TOUCH_SCREEN_OFF = 7673;
constexpr unsigned short TOK_ILLUMINATION_ON = 7674;
constexpr unsigned short TOK_ILLUMINATION_OFF = 7675;

// The stored lights with one of them switched against what the toolkit
// shows now.
void toggle(void (ConfLightsBeepModelC::*set)(bool), bool now)
{
    auto* model = new ConfLightsBeepModelC;
    model->AddRef();
    static_cast<void>(model->LoadConfigData()); // none stored: the defaults
    (model->*set)(!now);
    if (!model->StoreConfigData()) {
        model->ApplyToDisplay(); // for this run only
    }
    model->Release();
}

} // namespace

void ToggleTouchScreen()
{
    toggle(&ConfLightsBeepModelC::SetTouchScreenOn, GUI::SettingsC::IsTouchScreenOn());
}

void ToggleScreenIllumination()
{
    toggle(&ConfLightsBeepModelC::SetScreenIlluminationOn, GUI::SettingsC::IsScreenIlluminationOn());
}

unsigned short ToggleTouchScreenFactoryC::GetMenuTok() const
{
    return GUI::SettingsC::IsTouchScreenOn() ? TOK_TOUCH_SCREEN_OFF : TOK_TOUCH_SCREEN_ON;
}

unsigned short ToggleScreenIllumFactoryC::GetMenuTok() const
{
    return GUI::SettingsC::IsScreenIlluminationOn() ? TOK_ILLUMINATION_OFF : TOK_ILLUMINATION_ON;
}

} // namespace ABL
