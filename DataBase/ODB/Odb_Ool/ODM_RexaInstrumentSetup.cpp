/*
 * Manages a persistent set-up record made of plain values and four references to other objects. A
 * record is filled by the loading constructor, by copying or by single setters, and assignment
 * replaces everything in one step. The four references recur together in assignment, release and
 * id synchronisation, so those three places have to stay in agreement.
 */
#include "ODB/Odb_Ool/ODM_RexaInstrumentSetup.h"

namespace ODM {

namespace {

constexpr const char* kRexaInstrumentSetupSource = "DataBase/ODB/Odb_Ool/ODM_RexaInstrumentSetup";

}  // namespace

// References pass through keptForCopy here, whereas the loading constructor stores the ones it is
// given directly.
RexaInstrumentSetupC::RexaInstrumentSetupC(const RexaInstrumentSetupC& other)
    : PersistentObjectT(other),
      m_data(other.m_data),
      m_modificationTime(other.m_modificationTime),
      m_station(keptForCopy(other.m_station)),
      m_sourceStation(keptForCopy(other.m_sourceStation)),
      m_backSide(keptForCopy(other.m_backSide)),
      m_instrumentInfo(keptForCopy(other.m_instrumentInfo))
{
}

RexaInstrumentSetupC::RexaInstrumentSetupC(const ObjectIdC& storedId, const RexaSetupDataC& data,
                                           double modificationTime, const d_RefC<TechnicalPointC>& station,
                                           const d_RefC<TechnicalPointC>& sourceStation,
                                           const d_RefC<TechnicalPointC>& backSide,
                                           const d_RefC<InstrumentInfoC>& instrumentInfo)
    : PersistentObjectT(storedId),
      m_data(data),
      m_modificationTime(modificationTime),
      m_station(station),
      m_sourceStation(sourceStation),
      m_backSide(backSide),
      m_instrumentInfo(instrumentInfo)
{
}

RexaInstrumentSetupC& RexaInstrumentSetupC::operator=(const RexaInstrumentSetupC& other)
{
    if (&other != this) {
        // All four references go in together, ahead of the first write. If the fourth one is
        // refused, the first three have not been stored yet, so the target never ends up with a
        // mixture of old and new points.
        beginAssignment({&other.m_station, &other.m_sourceStation, &other.m_backSide, &other.m_instrumentInfo},
                        kRexaInstrumentSetupSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_data = other.m_data;
        m_modificationTime = other.m_modificationTime;
        m_station = other.m_station;
        m_sourceStation = other.m_sourceStation;
        m_backSide = other.m_backSide;
        m_instrumentInfo = other.m_instrumentInfo;
    }
    return *this;
}

// The before-image has to be recorded while the derived members are alive, hence the call in this
// body and not in a base destructor.
RexaInstrumentSetupC::~RexaInstrumentSetupC()
{
    record_before_image();
}

void RexaInstrumentSetupC::setRexaSetupData(const RexaSetupDataC& data)
{
    assignValue(m_data, data);
}

void RexaInstrumentSetupC::setModificationTime(double time)
{
    assignValue(m_modificationTime, time);
}

void RexaInstrumentSetupC::setStationTechPoint(const d_RefC<TechnicalPointC>& point)
{
    assignReference(m_station, point, "", kRexaInstrumentSetupSource, __LINE__);
}

void RexaInstrumentSetupC::setSourceStationTechPoint(const d_RefC<TechnicalPointC>& point)
{
    assignReference(m_sourceStation, point, "", kRexaInstrumentSetupSource, __LINE__);
}

void RexaInstrumentSetupC::setBackSideTechPoint(const d_RefC<TechnicalPointC>& point)
{
    assignReference(m_backSide, point, "", kRexaInstrumentSetupSource, __LINE__);
}

void RexaInstrumentSetupC::setInstrumentInfo(const d_RefC<InstrumentInfoC>& instrumentInfo)
{
    assignReference(m_instrumentInfo, instrumentInfo, "", kRexaInstrumentSetupSource, __LINE__);
}

// Clears only this object's references; the values and the modification time stay. A newly added
// reference member needs a line here too.
void RexaInstrumentSetupC::release_owned_parts()
{
    m_station.clear();
    m_sourceStation.clear();
    m_backSide.clear();
    m_instrumentInfo.clear();
}

bool RexaInstrumentSetupC::sync_references()
{
    // One call covers the four references and its result is returned as it is. A reference left
    // out of the list would not be synchronised by this object.
    return d_Ref_AnyC::sync_object_ids({&m_station, &m_sourceStation, &m_backSide, &m_instrumentInfo});
}

}  // namespace ODM
