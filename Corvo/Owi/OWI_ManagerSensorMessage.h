#pragma once
// The device and load messages of one port that live longer than one
// call: the device port list of each encoding (kept between its paging
// requests), and the start of firmware, application and language loads.
// Called under the port's sub-controller lock.
#include "Owi/OWI_Types.h"

#include <memory>

namespace OWI {

class MsgDevicePortManagerC;
class SubControllerC;

class ManagerSensorMessageC {
public:
    explicit ManagerSensorMessageC(SubControllerC& subController);
    ~ManagerSensorMessageC();
    ManagerSensorMessageC(const ManagerSensorMessageC&) = delete;
    ManagerSensorMessageC& operator=(const ManagerSensorMessageC&) = delete;

    // Device port list requests (250/171: usage code, list kind, request
    // type); others are not this manager's and answer 0 untouched. The stop
    // request (type 3) ends the list of its encoding and is acknowledged
    // here. Result of OWI::ResultT.
    unsigned char handleOutputRequest(const MsgRequestT& request);

    // Load kinds 1 and 5 firmware, 2 an application, 4 a language; 3 for
    // any other kind.
    unsigned char startDownload(unsigned char device, unsigned char kind, const char* fileName);

private:
    SubControllerC& m_subController;
    // Binary and text port lists.
    std::unique_ptr<MsgDevicePortManagerC> m_portList[2];
};

} // namespace OWI
