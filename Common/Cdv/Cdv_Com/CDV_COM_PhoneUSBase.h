#pragma once
// US cellular (CDMA/TDMA) phone controller.
#include "Cdv/Cdv_Com/CDV_COM_PhoneBase.h"

namespace CDV::COM {

class PhoneUSBaseC : public PhoneBaseC {
public:
    using PhoneBaseC::PhoneBaseC;

    virtual void setBurstClass(unsigned char value) = 0;
    virtual void setAmpsClass(unsigned char value) = 0;
    virtual void setTdma800Class(unsigned char value) = 0;
    virtual unsigned char getBurstClass() = 0;
    virtual unsigned char getAmpsClass() = 0;
    virtual unsigned char getTdma800Class() = 0;

    virtual long getTAModelIdAndDesc(char* buffer, unsigned short size) = 0;
    virtual long getTAKRD(char* buffer, unsigned short size) = 0;
    virtual long getTAESN(char* buffer, unsigned short size) = 0;
    virtual long getTAMIN(char* buffer, unsigned short size) = 0;
    virtual long getTASID(char* buffer, unsigned short size) = 0;
    virtual long getTAAOLC(char* buffer, unsigned short size) = 0;
    virtual long getTABAND(char* buffer, unsigned short size) = 0;
    virtual long getTAIPCH(char* buffer, unsigned short size) = 0;
    virtual long getTASPCH(char* buffer, unsigned short size) = 0;
    virtual long getTASOC(char* buffer, unsigned short size) = 0;

    // The authentication key is entered by the user and passed on, never
    // stored.
    virtual long setTAAKEY(const char* value) = 0;
    virtual long setTAAOLC(const char* value) = 0;
    virtual long setTABAND(const char* value) = 0;
    virtual long setTAMIN(const char* value) = 0;
    virtual long setTAIPCH(const char* value) = 0;
    virtual long setTASID(const char* value) = 0;
    virtual long setTASOC(const char* value) = 0;
    virtual long setTASPCH(const char* value) = 0;
};

} // namespace CDV::COM
