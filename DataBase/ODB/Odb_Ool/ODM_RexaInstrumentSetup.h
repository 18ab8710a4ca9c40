#pragma once
// Where a total station stood and how it was oriented: the set-up values
// and their modification time, the station, source-station and back-side
// technical points and the instrument used. The references are not tested
// against each other: one point may be station and back side at once.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "SDI_RexaData.h"

namespace ODM {

class RexaInstrumentSetupC : public PersistentObjectT<RexaInstrumentSetupC> {
public:
    RexaInstrumentSetupC() = default;
    RexaInstrumentSetupC(const RexaInstrumentSetupC& other);
    // As the mapper loads it.
    RexaInstrumentSetupC(const ObjectIdC& storedId, const RexaSetupDataC& data, double modificationTime,
                         const d_RefC<TechnicalPointC>& station, const d_RefC<TechnicalPointC>& sourceStation,
                         const d_RefC<TechnicalPointC>& backSide, const d_RefC<InstrumentInfoC>& instrumentInfo);
    // Marks a stored target modified; 20015 for a reference into another job.
    RexaInstrumentSetupC& operator=(const RexaInstrumentSetupC& other);
    ~RexaInstrumentSetupC() override;

    RexaSetupDataC getRexaSetupData() const { return m_data; }
    void setRexaSetupData(const RexaSetupDataC& data);
    double getModificationTime() const { return m_modificationTime; }
    void setModificationTime(double time);
    d_RefC<TechnicalPointC> getStationTechPoint() const { return m_station; }
    void setStationTechPoint(const d_RefC<TechnicalPointC>& point);
    d_RefC<TechnicalPointC> getSourceStationTechPoint() const { return m_sourceStation; }
    void setSourceStationTechPoint(const d_RefC<TechnicalPointC>& point);
    d_RefC<TechnicalPointC> getBackSideTechPoint() const { return m_backSide; }
    void setBackSideTechPoint(const d_RefC<TechnicalPointC>& point);
    d_RefC<InstrumentInfoC> getInstrumentInfo() const { return m_instrumentInfo; }
    void setInstrumentInfo(const d_RefC<InstrumentInfoC>& instrumentInfo);

    void release_owned_parts() override;
    bool sync_references() override;

private:
    RexaSetupDataC m_data;
    double m_modificationTime = 0.0;
    d_RefC<TechnicalPointC> m_station;
    d_RefC<TechnicalPointC> m_sourceStation;
    d_RefC<TechnicalPointC> m_backSide;
    d_RefC<InstrumentInfoC> m_instrumentInfo;
};

}  // namespace ODM
