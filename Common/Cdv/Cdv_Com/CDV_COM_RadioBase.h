#pragma once
// Base of the radio modem controllers.
#include "Cdv/Cdv_Com/CDV_COM_RS232Controller.h"

namespace CDV::COM {

class RadioBaseC : public RS232ControllerC {
public:
    virtual long setChannel(short channel) = 0;
    // RC_NA when the radio cannot say.
    virtual long getChannel(short& channel) = 0;
};

// The radio kinds the radio proxies tell apart.
class PacCrestControllerC : public RadioBaseC {
public:
    virtual long getSignalStrength(short& strength) = 0;
};

class Sat3ASControllerC : public RadioBaseC {
public:
    virtual long getChanFreq(double& frequency) = 0;
    virtual long getCenterFreq(double& frequency) = 0;
    virtual long getVersion(char* buffer, unsigned short size) = 0;
};

class Sat2ASControllerC : public RadioBaseC {};
class PacCrRFMControllerC : public RadioBaseC {};
class ATRXM500ControllerC : public RadioBaseC {};

} // namespace CDV::COM
