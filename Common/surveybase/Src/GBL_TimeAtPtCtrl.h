#pragma once
// Info line 212, the time at the point: the occupation time; with a timed
// automatic occupation before it runs the start time (which the user may
// change), then the time still to wait for the start. On a reference
// station (a real-time output configured) always the occupation time.
#include "GBL_InfoLineCtrl.h"

namespace GUI {
class EditTimeCtrlC;
}

namespace GBL {

class TimeAtPtCtrlC : public InfoLineCtrlC {
public:
    static constexpr long COMBO_LINE_ID = 212;
    static constexpr unsigned short TOK_START_TIME = 6077;
    static constexpr unsigned short TOK_TIME_TO_WAIT = 6076;
    static constexpr unsigned short TOK_OCCUPATION_TIME = 6980;
    // The time input's other confirmation event.
    static constexpr unsigned short EV_TIME_TAKEN = 3;

    TimeAtPtCtrlC();
    void ModelMessage(unsigned short event, unsigned long param) override;
    void GuiCtrlMessage(unsigned short event, unsigned long param) override;

protected:
    void Bind(SurveyModelC& model) override;

private:
    GUI::EditTimeCtrlC& Time() const;
    void Present(unsigned short label, CtrlStateT state);
};

} // namespace GBL
