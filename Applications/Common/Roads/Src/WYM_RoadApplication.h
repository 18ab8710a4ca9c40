#pragma once
// The roads application: its persistent screens, the last-used projects
// (2011, the first active screen) and the sub-application menu (2009),
// and the navigation that decides, each time a screen closes, which
// screen comes next: projects -> sub-application menu (with more than one
// configuration) -> main menu (2006) -> stake or check set-out menu (2008,
// 2007) -> last-used tasks (2010) -> the set-out method's begin screen
// (2016).
//
// Decisions:
// - Close codes: 1 a choice, 2 back, 3 end the application (it closes
//   and nothing more opens; when it refuses, the closed screen is
//   activated again), 557 the
//   projects screen asks to go on with the project's last task; any other
//   code is no choice, except from the main menu, whose code is the id of
//   the screen chosen there.
// - Opening a screen as id N adds it and activates it; when either fails
//   the closed screen is activated again. Every application-level screen
//   but 2011 and 2009 is destroyed when the navigation leaves it.
// - The road model is model 1 of the registry while the application runs:
//   its destructor gives the slot back, so the next start has one. When
//   the slot is taken (an application built while another runs), the new
//   model stays the application's own and GetRoadModel still answers it.
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Model.h"

namespace WYM {

class RoadModelC;

class RoadApplicationBaseC : public GUI::ApplicationC, public GUI::ModelHandlerC {
public:
    static constexpr long ID_MAIN_MENU = 2006;
    static constexpr long ID_CHECK_MENU = 2007;
    static constexpr long ID_STAKE_MENU = 2008;
    static constexpr long ID_SUB_APPLICATION_MENU = 2009;
    static constexpr long ID_LAST_USED_TASKS = 2010;
    static constexpr long ID_LAST_USED_PROJECTS = 2011;
    static constexpr long ID_BEGIN = 2016;
    static constexpr long CODE_LAST_TASK = 557;
    // "Roads".
    static constexpr unsigned short CAPTION_TOKEN = 265;

    RoadApplicationBaseC();
    ~RoadApplicationBaseC() override;

    void OnActiveControllerClosed(long id, long code) override;
    void Run(bool show = true) override;

private:
    // Adds `controller` as `id`; deletes it when it cannot be added.
    [[nodiscard]] bool Adopt(long id, GUI::ControllerC* controller, bool show);
    // Adds `controller` as `id` and activates it; deletes it when it cannot
    // be added.
    [[nodiscard]] bool Open(long id, GUI::ControllerC* controller);
    // The project's last task: its method's begin screen, or message 529.
    [[nodiscard]] bool ContinueWithLastTask();
};

class RoadApplicationC : public RoadApplicationBaseC {
public:
    RoadApplicationC();
    ~RoadApplicationC() override;

    RoadModelC* GetRoadModel() const;

private:
    RoadModelC* m_roadModel = nullptr;
};

} // namespace WYM
