#pragma once
// The framework's application task: the toolkit's application task with the
// framework's task row and the hooks a survey application base fills in
// when the task begins and ends.
//
// Decisions of this stand-in:
// - The task takes row TASK_ID of the task table ("tC_Application").
// - OnTaskStart runs on the task's own thread as it begins, OnTaskEnd on it
//   once the task has been stopped. Derived tasks call the base in the
//   middle of their own steps.
// - The framework's own part of the start is the relay of the
//   configuration's changes to GetConfigSubject (ABL_FrameworkSubjects.h),
//   when the system has a configurator; the end takes it down.
// - A task destroyed while it runs is stopped and waited for first; the
//   end hook then runs as the framework's.
#include "obs/OBS_Command.h"
#include "uikit/GUI_DesktopTask.h"

#include <memory>

namespace ABL {

class ConfigRelayC;

class ApplicationTaskC : public OBS::CommandC, public GUI::DesktopTaskC {
public:
    static constexpr unsigned char TASK_ID = 11;

    ApplicationTaskC();
    ~ApplicationTaskC() override;

    virtual void OnTaskStart();
    virtual void OnTaskEnd();

    void main() final;

private:
    std::unique_ptr<ConfigRelayC> m_configRelay;
};

} // namespace ABL
