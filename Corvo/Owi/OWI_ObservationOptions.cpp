/*
 * Reads a one-byte option from NV-RAM user data and repairs a block that cannot be used.
 */
#include "Owi/OWI_ObservationOptions.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoNvRamController.h"

#include <cstdio>

namespace OWI {

uint8_t userDataByte(QSS::HAL::CorvoNvRamControllerC* nvram, unsigned char block, uint8_t fallback)
{
    if (nvram == nullptr) {
        return fallback;
    }
    uint8_t value = 0;
    // Holds the room in value before the call and is compared afterwards, so a block of another
    // length is not taken for an option.
    unsigned short size = sizeof value;
    if (nvram->readUserDefData(block, &value, &size) == CPI::RC_OK && size == sizeof value) {
        return value;
    }
    if (const long rc = nvram->writeUserDefData(block, &fallback, sizeof fallback); rc != CPI::RC_OK) {
        std::fprintf(stderr, "owi> NV-RAM user block %u not written back with its default: %lx\n",
                     static_cast<unsigned>(block), static_cast<unsigned long>(rc));
    }
    return fallback;
}

} // namespace OWI
