#pragma once
// The stored user sets of a device, one set information item each.
#include "Ccf/CCF_InfoConfig.h"

#include <cstddef>
#include <vector>

namespace CCF {

class ConfigSetListC {
public:
    ConfigSetListC() = default;
    ConfigSetListC(const ConfigSetListC&) = default;
    ConfigSetListC& operator=(const ConfigSetListC&) = default;
    virtual ~ConfigSetListC() = default;

    // Ascending by wide name (InfoConfigC::operator<); always RC_OK.
    virtual long sort();

    void append(const InfoConfigC& info) { m_entries.push_back(info); }
    size_t size() const { return m_entries.size(); }
    const InfoConfigC& operator[](size_t index) const { return m_entries[index]; }
    void clear() { m_entries.clear(); }

private:
    std::vector<InfoConfigC> m_entries;
};

} // namespace CCF
