#pragma once
// The state of the system that screens and execute testers ask about.
//
// Decisions of this stand-in:
// - One instance for the process, made on first use and never destroyed.
// - Sensor activated and measurement running are set by the measuring
//   screens' sensor managers (ABL_SensorManager.h: a measuring screen
//   activates the sensor while it is shown; an occupation runs between
//   start and store). Both start false.
// - IsGuiInEditMode answers whether the focused line of the shown dialog is
//   being edited; it reads the screens, so it belongs to the presentation
//   task.
// - ShowBeginPanel: applications start on their begin panel unless that is
//   switched off (SetShowBeginPanel); the answer is the same for every
//   application, so the argument (null from the testers) is not looked at.
// - The application shut-down flag is raised around the screens'
//   preparation for a firmware stop; while it is up the default execute
//   tester refuses every command.
// - Every flag but the edit mode may be read and set from any thread.
#include <atomic>

namespace GUI {
class ApplicationC;
}

namespace ABL {

class SystemStateC {
public:
    static SystemStateC* Instance();

    bool IsSensorActivated() const { return m_sensorActivated; }
    void SetSensorActivated(bool activated) { m_sensorActivated = activated; }
    bool IsMeasurementRunning() const { return m_measurementRunning; }
    void SetMeasurementRunning(bool running) { m_measurementRunning = running; }
    bool IsGuiInEditMode() const;
    bool ShowBeginPanel(GUI::ApplicationC* app) const;
    void SetShowBeginPanel(bool show) { m_showBeginPanel = show; }
    void SetApplShutDownActive(bool active) { m_shutDownActive = active; }
    bool IsApplShutDownActive() const { return m_shutDownActive; }

private:
    SystemStateC() = default;

    std::atomic<bool> m_sensorActivated{false};
    std::atomic<bool> m_measurementRunning{false};
    std::atomic<bool> m_showBeginPanel{true};
    std::atomic<bool> m_shutDownActive{false};
};

} // namespace ABL
