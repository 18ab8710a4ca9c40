#pragma once
// The description of an instrument a job's measurements were taken with:
// its identification data and its instrument group. Applications and
// instrument set-ups refer to it.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"

#include "SDI_InstrumentInfo.h"
#include "SDI_Position.h"

namespace ODM {

class InstrumentInfoC : public PersistentObjectT<InstrumentInfoC> {
public:
    using InstrumentGroupKindT = SDI::PositionC::InstrumentGroupKindT;
    // The storage keeps instrument infos in unique-id order only.
    static constexpr int32_t c_sortKeyCount = 1;

    InstrumentInfoC() = default;
    InstrumentInfoC(const InstrumentInfoC& other);
    // As the mapper loads it.
    InstrumentInfoC(const ObjectIdC& storedId, const InstrumentInfoDataC& data, InstrumentGroupKindT group);
    // Marks a stored target modified; id and state stay the target's.
    InstrumentInfoC& operator=(const InstrumentInfoC& other);
    ~InstrumentInfoC() override;

    InstrumentInfoDataC getInstrumentInfoData() const { return m_data; }
    void setInstrumentInfoData(const InstrumentInfoDataC& data);
    InstrumentGroupKindT getInstrumentGroup() const { return m_group; }
    void setInstrumentGroup(InstrumentGroupKindT group);

    bool sync_references() override { return true; }

private:
    InstrumentInfoDataC m_data;
    InstrumentGroupKindT m_group = InstrumentGroupKindT{0};
};

}  // namespace ODM
