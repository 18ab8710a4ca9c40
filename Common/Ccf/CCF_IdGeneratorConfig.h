#pragma once
// User set item 2011: which stored identifier template each category uses,
// by the template's unique generator id (all zero: the built-in templates).
#include "Ccf/CCF_CommonConfig.h"

#include <cstdint>

namespace CCF {

class RecordArchiveC;

namespace USR {
class CommonUserConfigSetC;
}

class IdGeneratorConfigC : public CommonConfigC<USR::CommonUserConfigSetC, IdGeneratorConfigC> {
public:
    static constexpr unsigned short ID = 2011;
    static constexpr unsigned short SERIAL_SIZE = 2 + 5 * 2 * 4;
    static constexpr unsigned short MIN_ROOM = 64;

    using UniqueIdT = unsigned long[2];

    IdGeneratorConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override;
    [[nodiscard]] long serialize2Buffer(unsigned short& length, unsigned char* buffer) override;
    [[nodiscard]] long deserializeFromBuffer(unsigned short length, const unsigned char* buffer) override;
    void fields(RecordArchiveC& archive);

    void SetUniqueIdSurveyPoint(const UniqueIdT& id) { setUniqueId(0, id); }
    void SetUniqueIdAutoPoint(const UniqueIdT& id) { setUniqueId(1, id); }
    void SetUniqueIdAuxilPoint(const UniqueIdT& id) { setUniqueId(2, id); }
    void SetUniqueIdLines(const UniqueIdT& id) { setUniqueId(3, id); }
    void SetUniqueIdAreas(const UniqueIdT& id) { setUniqueId(4, id); }
    void GetUniqueIdSurveyPoint(UniqueIdT& id) const { getUniqueId(0, id); }
    void GetUniqueIdAutoPoint(UniqueIdT& id) const { getUniqueId(1, id); }
    void GetUniqueIdAuxilPoint(UniqueIdT& id) const { getUniqueId(2, id); }
    void GetUniqueIdLines(UniqueIdT& id) const { getUniqueId(3, id); }
    void GetUniqueIdAreas(UniqueIdT& id) const { getUniqueId(4, id); }

protected:
    // Makes the remembered templates current; a template no longer stored
    // gives way to the built-in one of its category.
    [[nodiscard]] long activateInSystem(USR::CommonUserConfigSetC* set) override;

private:
    static constexpr int CATEGORY_COUNT = 5; // survey, auto, auxiliary points, lines, areas

    void setUniqueId(int category, const UniqueIdT& id);
    void getUniqueId(int category, UniqueIdT& id) const;

    uint32_t m_uniqueIds[CATEGORY_COUNT][2] = {};
};

extern template class CommonConfigC<USR::CommonUserConfigSetC, IdGeneratorConfigC>;

} // namespace CCF
