#pragma once
// The atmospheric and projection corrections a total station applied to
// its measurements, with their modification time. It refers to nothing.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"

#include "SDI_RexaData.h"

namespace ODM {

class RexaCorrectionC : public PersistentObjectT<RexaCorrectionC> {
public:
    RexaCorrectionC() = default;
    RexaCorrectionC(const RexaCorrectionC& other) = default;
    // As the mapper loads it.
    RexaCorrectionC(const ObjectIdC& storedId, const RexaCorrectionDataC& data, double modificationTime);
    // Marks a stored target modified.
    RexaCorrectionC& operator=(const RexaCorrectionC& other);
    ~RexaCorrectionC() override;

    RexaCorrectionDataC getRexaCorrectionData() const { return m_data; }
    void setRexaCorrectionData(const RexaCorrectionDataC& data);
    double getModificationTime() const { return m_modificationTime; }
    void setModificationTime(double time);

    bool sync_references() override { return true; }

private:
    RexaCorrectionDataC m_data;
    double m_modificationTime = 0.0;
};

}  // namespace ODM
