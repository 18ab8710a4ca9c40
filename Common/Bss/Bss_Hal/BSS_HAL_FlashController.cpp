/*
 * Copies the board number; out needs room for 17 bytes.
 */
#include "Bss/Bss_Hal/BSS_HAL_FlashController.h"

#include <cstring>

namespace BSS::HAL {

void FlashControllerC::getProcBoardNo(char* out)
{
    std::strcpy(out, PROC_BOARD_NUMBER);
}

} // namespace BSS::HAL
