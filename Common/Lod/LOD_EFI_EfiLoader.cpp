#include "Lod/LOD_EFI_EfiLoader.h"

#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/LOD_CommonLoader.h"
#include "Lod/LOD_LoadFile.h"

#include <cstdio>
#include <unistd.h>

namespace LOD::EFI {

long EfiLoaderC::startLoader(const unsigned char*& header)
{
    // The base decodes nothing, so the header copy keeps its zeros.
    if (const long rc = FirmwaresLoaderC::startLoader(header); rc != CPI::RC_OK) {
        return rc;
    }
    // The controller reads the body from the load file being uploaded,
    // through a duplicate of its descriptor: the duplicate shares the file
    // offset with the upload's reader, so every body read seeks first.
    CommonLoaderC* loader = CommonLoaderC::getCommonLoaderInstance();
    const LoadFileC* load = loader ? loader->getLoadFile() : nullptr;
    const int fd = load ? ::dup(load->descriptor()) : -1;
    FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file) {
        if (fd >= 0) {
            ::close(fd);
        }
        return CPI::RC_NA;
    }
    long rc = CPI::RC_NOTOK;
    BSS::HAL::HardwareControllerC* hardware = BSS::HAL::HardwareControllerC::getInstance();
    if (std::fseek(file, static_cast<long>(m_CommonPhyHdr.ulBodyOffset), SEEK_SET) == 0 && hardware) {
        rc = hardware->getEFIController()->startLoader(file, m_CommonPhyHdr);
    }
    std::fclose(file);
    return rc;
}

long EfiLoaderC::loadData(unsigned char*, unsigned long)
{
    return CPI::RC_OK;
}

long EfiLoaderC::finishPhyObjLoad()
{
    return CPI::RC_OK;
}

} // namespace LOD::EFI
