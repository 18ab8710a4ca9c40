/*
 * Keeps the last announced application number in one atomic, shared by every handler object and
 * thread.
 */
#include "appframe/ABL_AppLoadSyncHandler.h"

#include <atomic>

namespace ABL {

namespace {
std::atomic<unsigned long> g_startingApp{0};
}

void AppLoadSyncHandlerC::StartingApp(unsigned long appNo)
{
    g_startingApp = appNo;
}

unsigned long AppLoadSyncHandlerC::GetStartingApp()
{
    return g_startingApp;
}

} // namespace ABL
