#pragma once
// A stored post: the command, its target task and its receiver.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"

namespace BSS::TSK {

class CommandTaskC;

class CommandGeneratorC {
public:
    CommandGeneratorC() = default;
    CommandGeneratorC(Param0T param0, CommandTaskC* task, CommandC* receiver);

    void setProperties(Param0T param0, CommandTaskC* task, CommandC* receiver);
    // Posts the command; the result of the post (RC_NOTOK when it was
    // refused, also when no target task is set).
    [[nodiscard]] long generate(unsigned short event, unsigned long param);

private:
    Param0T m_param0;
    CommandTaskC* m_task = nullptr;
    CommandC* m_receiver = nullptr;
};

} // namespace BSS::TSK
