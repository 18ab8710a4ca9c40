#pragma once
// The survey application base's presentation task: the screens with their
// controllers, and the observers of two survey events, attached once the
// task runs and kept until the task goes.
//
// Starting the task returns once its loop has begun (the desktop fresh, the
// observers attached; GUI_SubSystem.h), so that the tasks started after it
// find the screens ready: what the application task puts on the desktop is
// not wiped by the desktop's start.
#include "GBL_EventProcess.h"

#include "appframe/ABL_PresentationMgrTask.h"

namespace GBL {

class GblPresentationMgrTaskC : public ABL::PresentationMgrTaskC {
public:
    GblPresentationMgrTaskC() = default;
    ~GblPresentationMgrTaskC() override;
    GblPresentationMgrTaskC(const GblPresentationMgrTaskC&) = delete;
    GblPresentationMgrTaskC& operator=(const GblPresentationMgrTaskC&) = delete;

    void OnTaskStart() override;

private:
    GblSystemEventProcessC m_systemEvents;
};

} // namespace GBL
