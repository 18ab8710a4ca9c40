#pragma once
// Info lines of a running occupation: 205 the static real-time epochs
// counted, 207 how far the occupation is (by the stop criterion of the
// occupation item), 209 the observations logged in the current interval.
// Each is shown only while it means something: no instantaneous
// occupation, an occupation running, and its source configured.
#include "GBL_InfoLineCtrl.h"

namespace GBL {

class MeasuredRTKPosCtrlC : public InfoLineCtrlC {
public:
    static constexpr long COMBO_LINE_ID = 205;
    MeasuredRTKPosCtrlC();
    void ModelMessage(unsigned short event, unsigned long param) override;

protected:
    void Bind(SurveyModelC& model) override;
};

class PercComplCtrlC : public InfoLineCtrlC {
public:
    static constexpr long COMBO_LINE_ID = 207;
    PercComplCtrlC();
    void ModelMessage(unsigned short event, unsigned long param) override;

protected:
    void Bind(SurveyModelC& model) override;
};

class StaticObsCtrlC : public InfoLineCtrlC {
public:
    static constexpr long COMBO_LINE_ID = 209;
    StaticObsCtrlC();
    void ModelMessage(unsigned short event, unsigned long param) override;

protected:
    void Bind(SurveyModelC& model) override;
};

} // namespace GBL
