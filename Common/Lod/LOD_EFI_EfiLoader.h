#pragma once
// Hands a power-board object to the EFI controller, which reads the body
// from the load file itself; the body is therefore vetoed.
#include "Lod/LOD_LSY_FirmwaresLoader.h"

namespace LOD::EFI {

class EfiLoaderC : public LSY::FirmwaresLoaderC {
public:
    long startLoader(const unsigned char*& header) override;
    bool isVeto() override { return true; }
    long loadData(unsigned char* data, unsigned long length) override;
    long finishPhyObjLoad() override;
};

} // namespace LOD::EFI
