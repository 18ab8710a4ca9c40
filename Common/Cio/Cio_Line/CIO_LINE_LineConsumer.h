#pragma once
// Receives each line, terminator included; valid during the call only.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

namespace CIO::LINE {

class LineConsumerC : public BSS::TSK::NodeC {
public:
    virtual void procLine(const unsigned char* bytes, unsigned short length) = 0;
};

} // namespace CIO::LINE
