#pragma once
// The framework's reference status commands: the battery and the memory
// state that a rover's reference station reports over the correction link.
// The system derives the commands that ask the receiver (Execute) and fills
// the results held here; whoever runs a command reads them afterwards.
//
// Decisions of this stand-in:
// - The results are plain fields with getters; the framework shows nothing
//   by itself. They keep what Execute last wrote.
// - Battery results: the data format, the maker's report (one 32-bit value
//   and three 8-bit values) and the CMR report (one 8-bit value). Memory
//   results: the data format, the maker's report (one 8-bit value and two
//   16-bit values) and the CMR report (one 8-bit value).
#include <array>
#include <cstdint>

namespace ABL {

class RefBatteryStatusCmdC {
public:
    virtual ~RefBatteryStatusCmdC() = default;

    int32_t GetDataFormat() const { return m_dataFormat; }
    uint32_t GetArvenaValue() const { return m_arvenaValue; }
    const std::array<uint8_t, 3>& GetArvenaLevels() const { return m_arvenaLevels; }
    uint8_t GetCmrValue() const { return m_cmrValue; }

protected:
    int32_t m_dataFormat = 0;
    uint32_t m_arvenaValue = 0;
    std::array<uint8_t, 3> m_arvenaLevels{};
    uint8_t m_cmrValue = 0;
};

class RefMemoryStatusCmdC {
public:
    virtual ~RefMemoryStatusCmdC() = default;

    int32_t GetDataFormat() const { return m_dataFormat; }
    uint8_t GetArvenaValue() const { return m_arvenaValue; }
    const std::array<uint16_t, 2>& GetArvenaMinutes() const { return m_arvenaMinutes; }
    uint8_t GetCmrValue() const { return m_cmrValue; }

protected:
    int32_t m_dataFormat = 0;
    uint8_t m_arvenaValue = 0;
    std::array<uint16_t, 2> m_arvenaMinutes{};
    uint8_t m_cmrValue = 0;
};

} // namespace ABL
