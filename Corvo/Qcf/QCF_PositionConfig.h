/*
 * Holds the position engine's settings as one item of the user configuration, with getters and
 * setters for callers. fields() passes the values through a record archive, setDefault() resets
 * them and activateInSystem() is the hook that applies them to the system. The setters change this
 * object alone; they do not touch the engine.
 */
#pragma once
// Receiver item 2113: the user position rate and the quality-control mode
// of the position engine.
#include "Qcf/QCF_CorvoConfig.h"

#include <cstdint>

namespace QCF {
namespace USR {
class CorvoUserConfigSetC;
}

class PositionConfigC : public CorvoConfigC<USR::CorvoUserConfigSetC, PositionConfigC> {
public:
    static constexpr unsigned short ID = 2113;
    static constexpr unsigned short RECORD_SIZE = 20;
    static constexpr unsigned short MIN_ROOM = 48;
    // Modes above this count as 0 (off).
    static constexpr uint8_t MAX_ENGINE_MODE = 5;

    PositionConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override;
    static const REC::ItemFormatT RECORD_FORMAT;
    void fields(CCF::RecordArchiveC& archive);

    uint32_t getPositionRate() const { return m_ulPositionRate; }
    void setPositionRate(uint32_t ms) { m_ulPositionRate = ms; }
    uint8_t getEngineMode() const { return m_ucEngineMode; }
    // Takes the mode unchecked: 7 is stored and returned as 7, although it lies above
    // MAX_ENGINE_MODE.
    void setEngineMode(uint8_t mode) { m_ucEngineMode = mode; }
    float getModeThreshold() const { return m_fModeThreshold; }
    void setModeThreshold(float threshold) { m_fModeThreshold = threshold; }
    bool getEngineFlag() const { return m_bEngineFlag; }
    void setEngineFlag(bool flag) { m_bEngineFlag = flag; }
    double getValue() const { return m_dValue; }
    void setValue(double value) { m_dValue = value; }

protected:
    [[nodiscard]] long activateInSystem(USR::CorvoUserConfigSetC* set) override;

private:
    uint32_t m_ulPositionRate = 1000;
    uint8_t m_ucEngineMode = 0;
    float m_fModeThreshold = 20.0f;
    bool m_bEngineFlag = true;
    double m_dValue = 0.0;
};

// Keeps including files from instantiating the base themselves; one source file has to hold the
// matching explicit instantiation.
extern template class CorvoConfigC<USR::CorvoUserConfigSetC, PositionConfigC>;

} // namespace QCF
