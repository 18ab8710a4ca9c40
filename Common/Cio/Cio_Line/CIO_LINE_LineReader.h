#pragma once
// Hands lines to the consumers attached to it, first attached first.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

namespace CIO::LINE {

class LineConsumerC;

class LineReaderC {
public:
    void attach(LineConsumerC* consumer);
    // Not from inside a delivery of this reader: use detachWhileInCallback.
    void detach(LineConsumerC* consumer);
    void detachWhileInCallback(LineConsumerC* consumer);

protected:
    void provideLine(const unsigned char* bytes, unsigned short length);

private:
    BSS::TSK::ListC m_consumers;
};

} // namespace CIO::LINE
