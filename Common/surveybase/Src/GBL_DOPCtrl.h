#pragma once
// Info lines 203, 204, 206 and 213: GDOP, HDOP, PDOP and VDOP of the survey
// model's measurement data, empty while the data carries no DOPs.
#include "GBL_InfoLineCtrl.h"

namespace GBL {

class DOPCtrlBaseC : public InfoLineCtrlC {
public:
    void ModelMessage(unsigned short event, unsigned long param) override;

protected:
    DOPCtrlBaseC(long id, unsigned short label, double (SDI::GPSDOPsC::*dop)() const);
    void Bind(SurveyModelC& model) override;

private:
    double (SDI::GPSDOPsC::*m_dop)() const;
};

class GDOPCtrlC : public DOPCtrlBaseC {
public:
    static constexpr long COMBO_LINE_ID = 203;
    GDOPCtrlC() : DOPCtrlBaseC(COMBO_LINE_ID, 6885, &SDI::GPSDOPsC::GetGDOP) {}
};

class HDOPCtrlC : public DOPCtrlBaseC {
public:
    static constexpr long COMBO_LINE_ID = 204;
    HDOPCtrlC() : DOPCtrlBaseC(COMBO_LINE_ID, 6886, &SDI::GPSDOPsC::GetHDOP) {}
};

class PDOPCtrlC : public DOPCtrlBaseC {
public:
    static constexpr long COMBO_LINE_ID = 206;
    PDOPCtrlC() : DOPCtrlBaseC(COMBO_LINE_ID, 6890, &SDI::GPSDOPsC::GetPDOP) {}
};

class VDOPCtrlC : public DOPCtrlBaseC {
public:
    static constexpr long COMBO_LINE_ID = 213;
    VDOPCtrlC() : DOPCtrlBaseC(COMBO_LINE_ID, 6889, &SDI::GPSDOPsC::GetVDOP) {}
};

} // namespace GBL
