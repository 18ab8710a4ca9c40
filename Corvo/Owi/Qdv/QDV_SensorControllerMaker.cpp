#include "Owi/Qdv/QDV_SensorControllers.h"

#include <atomic>

namespace QDV {

namespace {
std::atomic<SensorControllerMakerI*> g_maker{nullptr};
}

void SensorControllerMakerI::install(SensorControllerMakerI* maker)
{
    g_maker = maker;
}

SensorControllerMakerI* SensorControllerMakerI::get()
{
    return g_maker;
}

} // namespace QDV
