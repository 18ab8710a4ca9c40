#pragma once
// Receiver item 2120: an external oscillator for the measurement engine
// and the coefficients of its model.
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngTypes.h"
#include "Qcf/QCF_CorvoConfig.h"

#include <cstdint>

namespace QCF {
namespace USR {
class CorvoUserConfigSetC;
}

class ExtOscillatorConfigC : public CorvoConfigC<USR::CorvoUserConfigSetC, ExtOscillatorConfigC> {
public:
    static constexpr unsigned short ID = 2120;
    static constexpr unsigned short RECORD_SIZE = 30;
    static constexpr unsigned short MIN_ROOM = 64;

    ExtOscillatorConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override;
    static const REC::ItemFormatT RECORD_FORMAT;
    void fields(CCF::RecordArchiveC& archive);
    // The measurement engine's oscillator component for these settings.
    CDV::MEC::MeQX2ComponentConfigT componentConfig() const;

    uint8_t m_ucValueA = 1;
    uint8_t m_ucExtOscillator = 0; // 0 none, 1 to 5 the kind
    uint8_t m_ucValueB = 1;
    double m_adCoefficients[3] = {1e-21, 1e-20, 1e-20};
    uint8_t m_ucValueC = 1;

protected:
    // An external oscillator needs a sensor type that offers one.
    [[nodiscard]] long checkDataConsistency(USR::CorvoUserConfigSetC* set) override;
    // On a linked set the measurement engine's answer to the oscillator
    // component; without a measurement-engine controller RC_NA.
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC* set) override;
};

extern template class CorvoConfigC<USR::CorvoUserConfigSetC, ExtOscillatorConfigC>;

} // namespace QCF
