#pragma once
// Info lines 200 and 201: the static and the moving antenna height of the
// survey model. An edit goes into the model at once and into the antenna
// item of the current user set, which is stored and applied; the height's
// measurement type stays as it was.
#include "GBL_InfoLineCtrl.h"

#include "Qcf/QCF_AntennaConfig.h"

namespace GBL {

class AntennaHeightCtrlBaseC : public InfoLineCtrlC {
public:
    void ModelMessage(unsigned short event, unsigned long param) override;
    void GuiCtrlMessage(unsigned short event, unsigned long param) override;

protected:
    // Which of the two heights: the model's and the antenna item's.
    struct HeightT {
        SDI::GPSAntHeightC (SurveyModelC::*get)() const;
        void (SurveyModelC::*set)(const SDI::GPSAntHeightC&);
        OBS::SubjectC* (SurveyModelC::*subject)();
        void (QCF::AntennaConfigC::*setConfigured)(const QCF::AntennaHeightT&);
    };

    AntennaHeightCtrlBaseC(long id, unsigned short label, const HeightT& height);
    void Bind(SurveyModelC& model) override;

private:
    void ShowHeight(const SurveyModelC& model);

    HeightT m_height;
};

class AntennaHtStatCtrlC : public AntennaHeightCtrlBaseC {
public:
    static constexpr long COMBO_LINE_ID = 200;
    AntennaHtStatCtrlC();
};

class AntennaHtMovCtrlC : public AntennaHeightCtrlBaseC {
public:
    static constexpr long COMBO_LINE_ID = 201;
    AntennaHtMovCtrlC();
};

} // namespace GBL
