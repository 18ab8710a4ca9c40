/*
 * Holds a command with its target so that it can be posted repeatedly, with a new event and
 * argument each time; task and receiver are not owned.
 */
#include "Bss/Bss_Tsk/BSS_TSK_CommandGenerator.h"

#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Cpi/CPI_ResultCodes.h"

namespace BSS::TSK {

CommandGeneratorC::CommandGeneratorC(Param0T param0, CommandTaskC* task, CommandC* receiver)
    : m_param0(param0), m_task(task), m_receiver(receiver)
{
}

void CommandGeneratorC::setProperties(Param0T param0, CommandTaskC* task, CommandC* receiver)
{
    m_param0 = param0;
    m_task = task;
    m_receiver = receiver;
}

long CommandGeneratorC::generate(unsigned short event, unsigned long param)
{
    // A full queue gives the same code.
    if (m_task == nullptr) {
        return CPI::RC_NOTOK;
    }
    return m_task->requestExecution(m_param0, m_receiver, event, param);
}

} // namespace BSS::TSK
