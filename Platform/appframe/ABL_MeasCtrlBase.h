#pragma once
// The base of the info lines of the measuring screens: a line hears one
// subject of its model (ModelMessage) and the subject of its own input
// (GuiCtrlMessage), each notification with its event and parameter.
//
// Decisions of this stand-in:
// - Each Attach moves its observer: a second AttachModel leaves the first
//   subject. The observers detach when the line goes.
// - The model a line works on is the one its model handler holds (the line
//   derives GUI::ModelHandlerC beside this base); this base keeps none.
#include "obs/OBS_Observer.h"

namespace ABL {

class MeasCtrlBaseC : public OBS::CommandC {
public:
    MeasCtrlBaseC();
    MeasCtrlBaseC(const MeasCtrlBaseC&) = delete;
    MeasCtrlBaseC& operator=(const MeasCtrlBaseC&) = delete;

    virtual void ModelMessage(unsigned short /*event*/, unsigned long /*param*/) {}
    virtual void GuiCtrlMessage(unsigned short /*event*/, unsigned long /*param*/) {}

protected:
    void AttachModel(OBS::SubjectC* subject) { m_modelObserver.Attach(subject); }
    void AttachGuiCtrl(OBS::SubjectC* subject) { m_guiObserver.Attach(subject); }

private:
    OBS::ObserverC m_modelObserver;
    OBS::ObserverC m_guiObserver;
};

} // namespace ABL
