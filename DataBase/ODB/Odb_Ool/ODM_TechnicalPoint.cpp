/*
 * Changes a point's values while tracking two things for the storage: whether the position
 * changed, and whether the point left the abstract point that shares its id. Setters and
 * assignment raise these flags, and mark_clean lowers them once the point is stored. GNSS data
 * sits in a container that newContainer makes on demand, of a kind that depends on the job the
 * point's id belongs to. Assignment and setGPSMeasData build a needed container before they mark
 * the point modified.
 */
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"

#include "ODB/Odb_Ool/ODM_DatabaseRegistryEntry.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"

#include "API_CompareTolerant.h"

namespace ODM {

namespace {

constexpr const char* kTechnicalPointSource = "DataBase/ODB/Odb_Ool/ODM_TechnicalPoint";

}  // namespace

// m_positionChanged is not carried over: the copy starts with no position change noted, even when
// the source has one.
TechnicalPointC::TechnicalPointC(const TechnicalPointC& other)
    : PersistentObjectT(other),
      OwnedGenericResultsT(other),
      m_timeStamp(other.m_timeStamp),
      m_status(other.m_status),
      m_averagingStatus(other.m_averagingStatus),
      m_abstractPoint(keptForCopy(other.m_abstractPoint)),
      m_creatorApplication(keptForCopy(other.m_creatorApplication)),
      m_position(other.m_position),
      m_moved(other.m_moved)
{
    // The base part is built by now, so newContainer sees the copy's own id. A source container
    // without data still gives the copy a container, only an empty one.
    if (other.m_container) {
        SDI::GPSMeasDataImplC data;
        const bool hasData = other.m_container->getGPSMeasData(&data);
        m_container = newContainer(hasData ? &data : nullptr);
    }
}

TechnicalPointC::TechnicalPointC(const ObjectIdC& storedId, const d_RefC<AbstractPointC>& abstractPoint,
                                 const PositionC& position, double timeStamp,
                                 const d_RefC<ApplicationC>& creatorApplication, uint32_t status,
                                 uint32_t averagingStatus, GenericResultC* block, GPSMeasDataContainerC* container)
    : PersistentObjectT(storedId),
      m_timeStamp(timeStamp),
      m_status(status),
      m_averagingStatus(averagingStatus),
      m_abstractPoint(abstractPoint),
      m_creatorApplication(creatorApplication),
      m_position(position),
      m_container(container)
{
    replaceBlock(std::unique_ptr<GenericResultC>(block));
}

TechnicalPointC& TechnicalPointC::operator=(const TechnicalPointC& other)
{
    if (&other == this) {
        return *this;
    }
    // Everything that can fail comes before the first change.
    std::unique_ptr<GenericResultC> block = copyOfBlock(other);
    SDI::GPSMeasDataImplC data;
    const bool sourceHasData = other.getGPSMeasData(&data);
    // When neither side has data, the target's container is left alone.
    const bool writeData = sourceHasData || hasGPSMeasData();
    std::unique_ptr<GPSMeasDataContainerC> container;
    if (writeData && !m_container) {
        container = newContainer(nullptr);
    }
    beginAssignment({&other.m_abstractPoint, &other.m_creatorApplication}, kTechnicalPointSource, __LINE__);
    // Must run before m_abstractPoint is overwritten below, because it compares and keeps the old
    // reference.
    noteMove();
    PersistentObjectT::operator=(other);
    m_abstractPoint = other.m_abstractPoint;
    m_position = other.m_position;
    m_timeStamp = other.m_timeStamp;
    m_creatorApplication = other.m_creatorApplication;
    m_status = other.m_status;
    m_averagingStatus = other.m_averagingStatus;
    m_positionChanged = true;
    if (writeData) {
        if (container) {
            m_container = std::move(container);
        }
        // Without data in the source this writes an empty record over the
        // target's, so the stored data goes too.
        m_container->setGPSMeasData(data);
    }
    replaceBlock(std::move(block));
    return *this;
}

TechnicalPointC::~TechnicalPointC()
{
    record_before_image();
}

void TechnicalPointC::setAbstractPoint(const d_Ref_AnyC& abstractPoint)
{
    // Conversion and job check come first, so an abstract point of a wrong class or job leaves the
    // point unmarked and its reference as it was.
    const d_RefC<AbstractPointC> typed(abstractPoint);
    checkReferenceDatabase(*this, typed, "", kTechnicalPointSource, __LINE__);
    mark_modified();
    noteMove();
    m_abstractPoint = typed;
}

void TechnicalPointC::noteMove()
{
    // A stored point 57 on abstract point 57 that is given 80 passes this test, and 57 is kept as
    // the one left. Given 90 next, it hangs on 80, which is not 57, so the kept reference stays
    // 57.
    if (get_state() != New && !get_object_id().is_transient()
        && m_abstractPoint.get_object_id().get_unique_id() == get_unique_id()) {
        m_moved = true;
        m_previousAbstractPoint = m_abstractPoint;
    }
}

void TechnicalPointC::setPosition(const PositionC& position)
{
    assignValue(m_position, position);
    // Raised without comparing, so setting an equal position counts as a change too.
    m_positionChanged = true;
}

void TechnicalPointC::setCoordinateClass(CoordinateClassEnumT coordinateClass)
{
    mark_modified();
    // The class is part of the position and is changed in place, so it raises the same flag as a
    // new position.
    m_position.setCoordinateClass(coordinateClass);
    m_positionChanged = true;
}

void TechnicalPointC::setTimeStamp(double timeStamp)
{
    assignValue(m_timeStamp, timeStamp);
}

void TechnicalPointC::setCreatorApplication(const d_RefC<ApplicationC>& application)
{
    assignReference(m_creatorApplication, application, "", kTechnicalPointSource, __LINE__);
}

void TechnicalPointC::modifyStatus(uint32_t set, uint32_t clear)
{
    modifyStatusWord(m_status, set, clear);
}

void TechnicalPointC::modifyAveragingStatus(uint16_t set, uint16_t clear)
{
    // The 16-bit masks widen with zeros, so a clear of 0xFFFF becomes 0x0000FFFF and names none of
    // the higher bits a stored word may carry.
    modifyStatusWord<uint32_t>(m_averagingStatus, set, clear);
}

void TechnicalPointC::setGPSMeasData(const SDI::GPSMeasDataImplC& data)
{
    // Made before the point is marked, so a failure here leaves the point unmarked and without a
    // half-made container.
    std::unique_ptr<GPSMeasDataContainerC> container = m_container ? nullptr : newContainer(nullptr);
    mark_modified();
    if (container) {
        m_container = std::move(container);
    }
    m_container->setGPSMeasData(data);
}

bool TechnicalPointC::hasGPSMeasData() const
{
    // A container alone does not mean data: it may have been made empty or overwritten with an
    // empty record.
    return m_container && m_container->hasGPSMeasData();
}

bool TechnicalPointC::getGPSMeasData(SDI::GPSMeasDataImplC* out) const
{
    return m_container && m_container->getGPSMeasData(out);
}

void TechnicalPointC::setGPSMeasDataContainer(GPSMeasDataContainerC* container)
{
    // Resetting to the pointer already held would delete the container and keep a dangling pointer
    // to it.
    if (container != m_container.get()) {
        m_container.reset(container);
    }
}

// Picks the container's kind from the point's id: the job's storage is asked only when the id is
// not transient and its database is open and present. In the other cases, or when the storage
// returns null, a plain container is made, so the result is never null.
std::unique_ptr<GPSMeasDataContainerC> TechnicalPointC::newContainer(const SDI::GPSMeasDataImplC* data) const
{
    std::unique_ptr<GPSMeasDataContainerC> container;
    const ObjectIdC id = get_object_id();
    if (!id.is_transient()) {
        const DatabaseRefC database = id.get_database_ref();
        if (database.get_state() == DatabaseRegistryEntryC::Open && database.get_database() != nullptr) {
            container.reset(database.get_database()->create_gps_meas_data_container(nullptr));
        }
    }
    if (!container) {
        container = std::make_unique<GPSMeasDataContainerC>();
    }
    if (data != nullptr) {
        container->setGPSMeasData(*data);
    }
    return container;
}

bool TechnicalPointC::isEqual(const TechnicalPointC& other, bool compareReferences) const
{
    // Status words and references must match exactly. They are compared first, so time stamp and
    // position are looked at only when those agree.
    return m_status == other.m_status && m_averagingStatus == other.m_averagingStatus
           && (!compareReferences
               || (m_abstractPoint == other.m_abstractPoint && m_creatorApplication == other.m_creatorApplication))
           && API::equalTolerant(m_timeStamp, other.m_timeStamp) && m_position.isEqual(other.m_position);
}

// Lets go of the references, among them the abstract point left behind, and of the container and
// blocks. Position, time stamp, status words and both change flags keep their values.
void TechnicalPointC::release_owned_parts()
{
    m_abstractPoint.clear();
    m_creatorApplication.clear();
    m_previousAbstractPoint.clear();
    m_container.reset();
    releaseBlocks();
}

void TechnicalPointC::mark_clean()
{
    // Stored: the move is written and the abstract point left has its own
    // record, so a later change moves nothing again.
    m_moved = false;
    m_previousAbstractPoint.clear();
    // isPositionChanged now answers false until the next setPosition, setCoordinateClass or
    // assignment.
    m_positionChanged = false;
    clearBlocksModified();
    PersistentObjectT::mark_clean();
}

bool TechnicalPointC::sync_references()
{
    bool numbered = d_Ref_AnyC::sync_object_ids({&m_abstractPoint, &m_creatorApplication});
    // Runs even when the references above could not all be numbered, so one failure does not keep
    // the block's references from being tried; either failure makes the answer false.
    if (!syncBlockReferences()) {
        numbered = false;
    }
    return numbered;
}

}  // namespace ODM
