#pragma once
// One firmware file found on a memory device by the upload object.
#include "Cdt/CDT_FormatDevice.h"

#include <cstdint>

namespace LOD {

struct FileInfo {
    char szFileName[101] = {};
    char szObjectName[101] = {};
    uint32_t ulLogObjInfo = 0;
    uint16_t uiMajorVersion = 0;
    uint16_t uiMinorVersion = 0;
    uint8_t ucDay = 0;
    uint8_t ucMonth = 0;
    uint16_t uiYear = 0;
    uint32_t ulBodyLength = 0;
    uint16_t uiObjectType = 0;
    CDT::DeviceType device = CDT::DEVICE_NONE;
};

} // namespace LOD
