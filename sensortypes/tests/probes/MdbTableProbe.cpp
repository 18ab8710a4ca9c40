// A small shared library that reaches the raw-data callback table, built
// twice under two names so a test can load both and compare what they see.
#include "SDI_NexoMdbInterface.h"

extern "C" __attribute__((visibility("default"))) SDI::NexoMdbInterface* probeMdbTable()
{
    return SDI::NexoMdbInterface::getNexoMdbInterface();
}
