#pragma once
// Hands a power-board object to the EFI controller, which reads the body
// from the load file itself; the body is therefore vetoed.
#include "Lod/LOD_LSY_FirmwaresLoader.h"

namespace LOD::EFI {

class EfiLoaderC : public LSY::FirmwaresLoaderC {
public:
    [[nodiscard]] long startLoader(const unsigned char*& header) override;
    bool isVeto() override { return true; }
    [[nodiscard]] long loadData(unsigned char* data, unsigned long length) override;
    [[nodiscard]] long finishPhyObjLoad() override;
};

} // namespace LOD::EFI
