#pragma once
// Hands remote-command packets to the consumers attached to it.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

namespace CIO::COM {

class RawConsumerC;

class RawReaderC {
public:
    void attach(RawConsumerC* consumer);
    // Not from inside a delivery of this reader: use detachWhileInCallback.
    void detach(RawConsumerC* consumer);
    void detachWhileInCallback(RawConsumerC* consumer);

protected:
    void provideRequest(const unsigned char* bytes, unsigned short length);

private:
    BSS::TSK::ListC m_consumers;
};

} // namespace CIO::COM
