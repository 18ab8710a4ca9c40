/*
 * Supplies default phases that merely record the state reached, plus stopWithin(), which chains
 * stop, waitForStop and kill. A derived class that overrides a phase has to keep the state up to
 * date, through setState() or the base version, since stopWithin() decides by it.
 */
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"

#include "Bss/Bss_Tsk/BSS_TSK_ComponentLog.h"
#include "Cpi/CPI_ResultCodes.h"

namespace BSS::TSK {

void SysComponentC::init(StartModeT)
{
    m_state = STATE_INITIALISED;
}

void SysComponentC::start(StartModeT)
{
    m_state = STATE_STARTED;
}

void SysComponentC::stop(StopModeT)
{
    m_state = STATE_INITIALISED;
}

bool SysComponentC::waitForStop(long)
{
    // The default has nothing to wait for, so stopWithin() reaches its kill only when a derived
    // class overrides this.
    return true;
}

void SysComponentC::kill(StopModeT)
{
    m_state = STATE_INITIALISED;
}

void SysComponentC::cleanup(StopModeT)
{
    m_state = STATE_CLEAN;
}

long SysComponentC::test(TestModeT)
{
    return CPI::RC_OK;
}

bool SysComponentC::stopWithin(long milliseconds)
{
    if (m_state == STATE_STARTED) {
        stop(StopModeT{});
    }
    if (waitForStop(milliseconds)) {
        return false;
    }
    logKillAfterTimeOut(milliseconds);
    kill(StopModeT{});
    return true;
}

void SysComponentC::logKillAfterTimeOut(long milliseconds)
{
    BSS::DBG::DbgLogFileC& log = componentLog();
    if (log.isLogging()) {
        log.logPrintf("%08lX\tnot stopped within %ld ms: killed\t%s\r\n", traceAddress(this), milliseconds,
                      typeid(*this).name());
    }
}

} // namespace BSS::TSK
