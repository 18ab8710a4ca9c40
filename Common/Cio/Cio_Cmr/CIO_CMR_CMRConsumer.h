#pragma once
// Receives each CMR packet with a correct checksum; valid during the call only.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

namespace CIO::CMR {

class CMRConsumerC : public BSS::TSK::NodeC {
public:
    virtual void procCMR(const unsigned char* packet) = 0;
};

} // namespace CIO::CMR
