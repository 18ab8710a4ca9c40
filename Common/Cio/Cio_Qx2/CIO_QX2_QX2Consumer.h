#pragma once
// Receives each good QX2 frame; the pointer is valid during the call only.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

namespace CIO::QX2 {

class QX2ConsumerC : public BSS::TSK::NodeC {
public:
    virtual void procQX2(const unsigned char* frame) = 0;
};

} // namespace CIO::QX2
