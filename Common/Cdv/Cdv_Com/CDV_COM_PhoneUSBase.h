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
    [[nodiscard]] long unblockDevice() override;
    [[nodiscard]] long getRegistrationStatus(bool force) override;
    [[nodiscard]] long getTANetOperator(char* text, unsigned short size) override;

    // A new class restarts a phone in SEARCHING or READY, so that the next
    // initialisation sends it.
    virtual void setBurstClass(unsigned char value);
    virtual void setAmpsClass(unsigned char value);
    virtual void setTdma800Class(unsigned char value);
    virtual unsigned char getBurstClass();
    virtual unsigned char getAmpsClass();
    virtual unsigned char getTdma800Class();

    [[nodiscard]] virtual long getTAModelIdAndDesc(char* text, unsigned short size);
    [[nodiscard]] virtual long getTAKRD(char* text, unsigned short size);
    [[nodiscard]] virtual long getTAESN(char* text, unsigned short size);
    [[nodiscard]] virtual long getTAMIN(char* text, unsigned short size);
    [[nodiscard]] virtual long getTASID(char* text, unsigned short size);
    [[nodiscard]] virtual long getTAAOLC(char* text, unsigned short size);
    [[nodiscard]] virtual long getTABAND(char* text, unsigned short size);
    [[nodiscard]] virtual long getTAIPCH(char* text, unsigned short size);
    [[nodiscard]] virtual long getTASPCH(char* text, unsigned short size);
    [[nodiscard]] virtual long getTASOC(char* text, unsigned short size);

    // The values are typed in by the user and sent, never stored; the
    // authentication key never appears in a trace.
    [[nodiscard]] virtual long setTAAKEY(const char* value);
    [[nodiscard]] virtual long setTAAOLC(const char* value);
    [[nodiscard]] virtual long setTABAND(const char* value);
    [[nodiscard]] virtual long setTAMIN(const char* value);
    [[nodiscard]] virtual long setTAIPCH(const char* value);
    [[nodiscard]] virtual long setTASID(const char* value);
    [[nodiscard]] virtual long setTASOC(const char* value);
    [[nodiscard]] virtual long setTASPCH(const char* value);

private:
    // One setting command made from `format` and the value.
    [[nodiscard]] long sendSetting(const char* format, const char* value);
    void setClass(unsigned char& stored, unsigned char value);

    unsigned char m_burstClass = 4;
    unsigned char m_ampsClass = 4;
    unsigned char m_tdma800Class = 4;
};

} // namespace CDV::COM
