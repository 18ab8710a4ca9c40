/*
 * Gives the firmware loaders their fixed answers: each step reports success or does nothing, and
 * startLoader leaves the header pointer where it was.
 */
#include "Lod/LOD_LSY_FirmwaresLoader.h"

#include "Cpi/CPI_ResultCodes.h"

namespace LOD::LSY {

long FirmwaresLoaderC::startLoader(const unsigned char*&)
{
    return CPI::RC_OK;
}

long SensorFwLoaderC::loadData(unsigned char*, unsigned long)
{
    return CPI::RC_OK;
}

long SensorFwLoaderC::finishPhyObjLoad()
{
    return CPI::RC_OK;
}

long SensorFwLoaderC::getAddrEntries()
{
    return CPI::RC_OK;
}

// Both references keep the caller's values despite the success code, so the caller must initialise
// them.
long SensorFwLoaderC::getEraseSectors(unsigned short&, unsigned short&)
{
    return CPI::RC_OK;
}

long SensorFwLoaderC::writeHeaders()
{
    return CPI::RC_OK;
}

void SensorFwLoaderC::setFlashController(BSS::HAL::FlashControllerC*) {}

BSS::HAL::FlashControllerC* SensorFwLoaderC::getFlashController()
{
    return nullptr;
}

void MiniBootLoaderC::setRealEndAddr(unsigned long) {}

} // namespace LOD::LSY
