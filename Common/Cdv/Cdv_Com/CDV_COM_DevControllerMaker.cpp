/*
 * Keeps one process-wide pointer to the installed maker; it is atomic, so one thread may read it
 * while another installs a maker.
 */
#include "Cdv/Cdv_Com/CDV_COM_DevControllerMaker.h"

#include <atomic>

namespace CDV::COM {

namespace {
std::atomic<DevControllerMakerI*> g_maker{nullptr};
}

void DevControllerMakerI::install(DevControllerMakerI* maker)
{
    g_maker = maker;
}

DevControllerMakerI* DevControllerMakerI::get()
{
    return g_maker;
}

} // namespace CDV::COM
