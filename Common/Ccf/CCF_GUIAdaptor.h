#pragma once
// A screen adaptor: shows or mirrors the controller's screens on a device
// attached to one of the firmware's ports. It receives the device's screen
// messages and sends its own through the writer it is given.
#include "Cpi/CPI_ResultCodes.h"

namespace BSS::BIO {
class WriterC;
}

namespace CCF {

class GUIAdaptorI {
public:
    // A screen message from the device, without its sequence byte.
    virtual void procMsg(const unsigned char* data, unsigned short length) = 0;
    // Null when the adaptor is detached.
    virtual void setWriter(BSS::BIO::WriterC* writer) = 0;
    // The version of the screen message set the adaptor speaks.
    [[nodiscard]] virtual long getGUIMsgVersion(unsigned long& version)
    {
        (void)version;
        return CPI::RC_NA;
    }

protected:
    ~GUIAdaptorI() = default;
};

} // namespace CCF
