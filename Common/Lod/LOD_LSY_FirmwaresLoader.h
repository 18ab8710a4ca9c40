#pragma once
// Base of the firmware loaders and of the application loaders: its
// startLoader decodes nothing.
#include "Lod/Lod_Lge/LOD_LGE_BaseLoader.h"

namespace BSS::HAL {
class FlashControllerC;
}

namespace LOD::LSY {

class FirmwaresLoaderC : public LGE::LoaderC {
public:
    [[nodiscard]] long startLoader(const unsigned char*& header) override;
};

// Sensor firmware: a build for hardware programs the flash here; in this
// system every step accepts and programs nothing.
class SensorFwLoaderC : public FirmwaresLoaderC {
public:
    [[nodiscard]] long loadData(unsigned char* data, unsigned long length) override;
    [[nodiscard]] long finishPhyObjLoad() override;
    [[nodiscard]] virtual long getAddrEntries();
    [[nodiscard]] virtual long getEraseSectors(unsigned short& first, unsigned short& last);
    [[nodiscard]] virtual long writeHeaders();

    // Keeps nothing: there is no flash to program.
    static void setFlashController(BSS::HAL::FlashControllerC* controller);
    static BSS::HAL::FlashControllerC* getFlashController();
};

class MiniBootLoaderC : public SensorFwLoaderC {
public:
    void setRealEndAddr(unsigned long address);
};

} // namespace LOD::LSY
