#pragma once
// A measuring screen's hold on the sensor: the screen activates it while it
// measures and tells it whether an occupation runs (measurement state 1:
// occupying or stopped and not yet stored; 0 otherwise). The system state
// the testers and pages read (SystemStateC) follows the managers.
//
// Decisions of this stand-in:
// - The sensor counts as activated while any manager is active, and a
//   measurement as running while any manager reports state 1; so a screen
//   that measures above another does not end the other's hold.
// - Deactivate also ends the manager's measurement; a manager that goes
//   (its screen closed without deactivating) releases what it holds.
// - Activating twice, or deactivating an inactive manager, changes
//   nothing. Every state other than 1 counts as 0.
// - Managers live on the presentation task; the system state may be read
//   from any thread.
namespace ABL {

class SensorManagerC {
public:
    enum MeasurementStateT : long { MS_IDLE = 0, MS_MEASURING = 1 };

    SensorManagerC() = default;
    ~SensorManagerC();
    SensorManagerC(const SensorManagerC&) = delete;
    SensorManagerC& operator=(const SensorManagerC&) = delete;

    void Activate();
    void Deactivate();
    bool IsActivated() const { return m_active; }
    void SetMeasurementState(long state);
    long GetMeasurementState() const { return m_measuring ? MS_MEASURING : MS_IDLE; }

private:
    bool m_active = false;
    bool m_measuring = false;
};

} // namespace ABL
