#pragma once
// An observer that turns every notification into a command posted to a
// command task, so the reaction runs on that task's thread.
#include "Bss/Bss_Tsk/BSS_TSK_CommandGenerator.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"

namespace BSS::TSK {

class ObserverCmdGenC : public ObserverC {
public:
    ObserverCmdGenC() = default;
    ObserverCmdGenC(Param0T param0, CommandTaskC* task, CommandC* receiver) : m_generator(param0, task, receiver) {}
    explicit ObserverCmdGenC(const CommandGeneratorC* generator) : m_generator(*generator) {}

    void setProperties(Param0T param0, CommandTaskC* task, CommandC* receiver)
    {
        m_generator.setProperties(param0, task, receiver);
    }
    // A refused post is dropped: the notifying thread cannot wait for room.
    void update(unsigned short event, unsigned long param) override { (void)m_generator.generate(event, param); }

private:
    CommandGeneratorC m_generator;
};

} // namespace BSS::TSK
