#pragma once
// Phone of the US networks (TDMA with AMPS fall-back): the GSM phone's
// controller with its own initialisation, a phone lock in place of the SIM
// PIN, a service indicator in place of the registration status, and the
// identity and band settings that a user reads and writes.
#include "Cdv/Cdv_Com/CDV_COM_PhoneBase.h"

namespace CDV::COM {

class PhoneUSBaseC : public PhoneBaseC {
public:
    PhoneUSBaseC(InBetweenPortC* port, unsigned short portNumber);
    ~PhoneUSBaseC() override;

    // "^B", "^A" and "^T" insert the burst, AMPS and TDMA 800 classes.
    bool handleSpecialInsert(char code, char* text, long& length) override;
    long unblockDevice() override;
    long getRegistrationStatus(bool force) override;
    long getTANetOperator(char* text, unsigned short size) override;

    // A new class restarts a phone in SEARCHING or READY, so that the next
    // initialisation sends it.
    virtual void setBurstClass(unsigned char value);
    virtual void setAmpsClass(unsigned char value);
    virtual void setTdma800Class(unsigned char value);
    virtual unsigned char getBurstClass();
    virtual unsigned char getAmpsClass();
    virtual unsigned char getTdma800Class();

    virtual long getTAModelIdAndDesc(char* text, unsigned short size);
    virtual long getTAKRD(char* text, unsigned short size);
    virtual long getTAESN(char* text, unsigned short size);
    virtual long getTAMIN(char* text, unsigned short size);
    virtual long getTASID(char* text, unsigned short size);
    virtual long getTAAOLC(char* text, unsigned short size);
    virtual long getTABAND(char* text, unsigned short size);
    virtual long getTAIPCH(char* text, unsigned short size);
    virtual long getTASPCH(char* text, unsigned short size);
    virtual long getTASOC(char* text, unsigned short size);

    // The values are typed in by the user and sent, never stored; the
    // authentication key never appears in a trace.
    virtual long setTAAKEY(const char* value);
    virtual long setTAAOLC(const char* value);
    virtual long setTABAND(const char* value);
    virtual long setTAMIN(const char* value);
    virtual long setTAIPCH(const char* value);
    virtual long setTASID(const char* value);
    virtual long setTASOC(const char* value);
    virtual long setTASPCH(const char* value);

private:
    // One setting command made from `format` and the value.
    long sendSetting(const char* format, const char* value);
    void setClass(unsigned char& stored, unsigned char value);

    unsigned char m_burstClass = 4;
    unsigned char m_ampsClass = 4;
    unsigned char m_tdma800Class = 4;
};

} // namespace CDV::COM
