#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"

#include <atomic>

namespace CDV::MEC {

namespace {

std::atomic<MeasEngControllerC*> g_instance{nullptr};

} // namespace

MeasEngControllerC::MeasEngControllerC()
{
    g_instance.store(this);
}

MeasEngControllerC::~MeasEngControllerC()
{
    MeasEngControllerC* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

MeasEngControllerC* MeasEngControllerC::getInstance()
{
    return g_instance.load();
}

} // namespace CDV::MEC
