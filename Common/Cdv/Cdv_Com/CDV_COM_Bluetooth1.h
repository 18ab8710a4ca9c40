#pragma once
// The serial Bluetooth module that links the receiver to one remote device:
// it connects by itself to the configured address and goes to data mode, so
// that the port carries the remote device's data, and it can search for
// remote devices. The module's own parameters are written elsewhere.
#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"

#include <vector>

namespace CDV::COM {

class Bluetooth1C : public CDDeviceBaseC {
public:
    static constexpr unsigned long STEP_INTERVAL_MS = 3000;
    static constexpr unsigned long SEARCH_TIMEOUT_MS = 210000;
    static constexpr unsigned short SEARCH_REPLY_SIZE = 2048;

    Bluetooth1C(InBetweenPortC* port, unsigned short portNumber);
    ~Bluetooth1C() override;

    // "OK" ends a request once every announced device arrived, "ERROR"
    // fails it; the search lines fill the list of a running search.
    [[nodiscard]] long handleReplyLine(char* line, unsigned short length) override;
    // Searches (up to 210 s) and lists the devices received, also those
    // received before a time-out. RC_NOTOK in DETECTION or after stop; a
    // module in data mode is taken out of it for the search and back, and
    // a refusal to go back is the result of a search that succeeded.
    [[nodiscard]] long getRemoteDevices(std::vector<DevNameAddressPairT>& devices) override;
    // Data mode counts as READY while the carrier line is checked and no
    // carrier was seen.
    PhoneStatusT getState() override;

private:
    [[nodiscard]] long judgeSearchCount(const char* text);
    [[nodiscard]] long judgeSearchEntry(const char* text);

    std::vector<DevNameAddressPairT>* m_searchResults = nullptr;
    unsigned short m_devicesExpected = 0;
};

} // namespace CDV::COM
