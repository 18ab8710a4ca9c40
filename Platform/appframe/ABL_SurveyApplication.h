#pragma once
// The survey as the program menu starts it: the framework's survey
// application (type APPLICATION_TYPE, application number
// APPLICATION_NUMBER), which opens the begin panel and, once the panel is
// left with CONT, the survey screen. Both screens, and the survey's settings
// screen, belong to the survey application base; the framework makes them by
// their controller ids.
//
// Decisions of this stand-in:
// - Slots: the begin panel is controller SLOT_BEGIN_PANEL (the single
//   controller of SurveyC), the survey screen SLOT_SURVEY_SCREEN, where the
//   hidden-point application looks for it.
// - The begin panel shows the measurement job and the configuration set
//   (no data job or terrain-model job: the survey measures into its job
//   only); its title is the survey's. Its F2 (CONF) opens the settings
//   screen SETTINGS_CONTROLLER, made with the panel while this application
//   is active (the settings carry the application's number) and loaded at
//   once; its model is the application's settings model (SurveyC), which
//   the survey screen takes over.
// - Without a begin panel (SystemStateC::ShowBeginPanel) the survey screen
//   opens at once.
// - The survey screen left with ESC (EC_KEY_BACK) goes, and the begin panel
//   shows again; a new survey screen is made at the next CONT. Every other
//   close of the screen, and any close of the panel but CONT, closes the
//   application.
// - IsPresent: the begin panel's and the survey screen's controllers are
//   registered; without them the program menu offers no survey. When a
//   screen cannot be made all the same the application closes (EC_KEY_BACK)
//   and what was shown before comes back.
#include "appframe/ABL_Survey.h"

namespace ABL {

class SurveyApplicationC : public SurveyC {
public:
    static constexpr long APPLICATION_TYPE = 10000;
    static constexpr long APPLICATION_NUMBER = 10001;
    static constexpr long BEGIN_PANEL_CONTROLLER = 100;
    static constexpr long SURVEY_SCREEN_CONTROLLER = 114;
    static constexpr long SETTINGS_CONTROLLER = 115;
    static constexpr long SLOT_BEGIN_PANEL = CONTROLLER_ID;
    static constexpr long SLOT_SURVEY_SCREEN = 3;
    // "Survey": the application's caption and its line in the program menu.
    static constexpr unsigned short TOK_SURVEY = 8460;

    SurveyApplicationC();

    static bool IsPresent();

    void OnInitApplication() override;
    void OnActiveControllerClosed(long id, long code) override;

private:
    // False when the begin panel could not be made.
    bool OpenBeginPanel();
    // False when the survey screen could not be made or shown.
    bool OpenSurveyScreen();
};

} // namespace ABL
