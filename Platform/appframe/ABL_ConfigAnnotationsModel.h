#pragma once
// The framework's view of how the measuring screens fill annotations 1 to
// 4: which take external input from the ASCII input (as
// ABL_ConfigASCIIInputModel.h decides) and whether seismic records are
// stored (the seismic switch: application 0 record 167 of the
// configuration set, version 1, then one bool).
//
// Decisions of this stand-in:
// - LoadConfigData answers the ASCII input's load; the switch is off when
//   the set has no record 167 of version 1 (the one version written).
// - The switch belongs to its own page; this model only reads it.
#include "appframe/ABL_ConfigASCIIInputModel.h"

namespace ABL {

class ConfigAnnotationsModelC : public ConfigASCIIInputModelC {
public:
    static constexpr unsigned long SEISMIC_RECORD_KEY = 167;

    using ConfigASCIIInputModelC::ConfigASCIIInputModelC;

    [[nodiscard]] bool LoadConfigData() override;
    bool IsSeismicRecordingEnabled() const { return m_seismic; }

private:
    bool m_seismic = false;
};

} // namespace ABL
