/*
 * Answers the lock question from the sensor state first and the survey application's active
 * controller second; when that application does not exist, the sensor state alone decides.
 */
#include "GBL_ConfigReadOnlyRule.h"

#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_AppMgnt.h"

namespace GBL {

namespace {

constexpr long SURVEY_APPLICATION = 10000;
constexpr long SURVEY_MEASURING_CONTROLLER = 2;

} // namespace

bool IsRealTimeConfigLocked()
{
    if (ABL::SystemStateC::Instance()->IsSensorActivated()) {
        return true;
    }
    const GUI::ApplicationC* survey = GUI::AppMgntC::Instance()->GetApplication(SURVEY_APPLICATION);
    return survey != nullptr && survey->GetActiveControllerID() == SURVEY_MEASURING_CONTROLLER;
}

} // namespace GBL
