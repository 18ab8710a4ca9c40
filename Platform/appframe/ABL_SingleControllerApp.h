#pragma once
// The framework's application of one controller: the toolkit's
// (GUI_AppBase.h), whose closing also tells what its controller's work came
// to. A page that runs a chooser (the device list) as an application of its
// own hears the choice this way.
//
// Decisions of this stand-in:
// - GetOnApplicationClosedSubject of this class notifies once when the
//   application closes: event = the close code, parameter = the result its
//   controller set (SetResult; 0 unless set). The device list sets 1 after a
//   choice. The toolkit's subject of the same name, reached through a
//   GUI::SingleControllerAppC pointer, still tells the application's type.
#include "obs/OBS_Subject.h"
#include "uikit/GUI_AppBase.h"

namespace ABL {

class SingleControllerAppC : public GUI::SingleControllerAppC {
public:
    void SetResult(unsigned long result) { m_result = result; }
    unsigned long GetResult() const { return m_result; }
    OBS::SubjectC* GetOnApplicationClosedSubject() { return &m_closedSubject; }

    [[nodiscard]] bool Close(long code, bool ask) override;

private:
    OBS::SubjectC m_closedSubject;
    unsigned long m_result = 0;
};

} // namespace ABL
