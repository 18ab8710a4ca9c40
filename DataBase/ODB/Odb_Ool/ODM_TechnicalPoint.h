#pragma once
// One stored position of a point: every measured, computed or imported
// coordinate is a technical point, and all technical points of one point
// id hang on one abstract point. It carries the position (its coordinate
// class is the position's), a time stamp, a status word (bit 0: deleted),
// 16-bit averaging flags, the application that created it, optional GNSS
// measurement data and an optional generic result block of at most 15000
// bytes.
//
// Moving a stored point: a stored point shares its unique id with the
// abstract point it was first stored with. When it is given another
// abstract point while it still hangs on that one, it notes the move and
// the abstract point it left, so the storage can give that abstract point a
// number of its own. A second move keeps the first abstract point left (the
// point no longer hangs on the one with its own id).
//
// GNSS data: a point in an open job keeps it in a container its job's
// storage makes (which may leave the data in its record until it is read);
// a transient point, or one whose storage makes none, in a plain one.
#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_GPSMeasDataContainer.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_OwnedGenericResult.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_PointLinks.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "ODM_Position.h"
#include "SDI_GPSMeasData.h"

#include <cstdint>
#include <memory>

namespace ODM {

class TechnicalPointC : public PersistentObjectT<TechnicalPointC>, public OwnedGenericResultsT<TechnicalPointC>, public TechnicalPointLinksI {
public:
    // 0 unique id, 1 point id, 2 time stamp, 3 creator application and time
    // stamp, 4 spatial.
    static constexpr int32_t c_sortKeyCount = 5;
    static constexpr uint32_t c_blockCapacity = GenericResultC::kDefaultCapacity;
    // Status bit 0: the point is deleted.
    static constexpr uint32_t c_deleted = 0x1;

    using CoordinateClassEnumT = PositionC::CoordinateClassEnumT;

    TechnicalPointC() = default;
    // Every value and both references (cleared when they point into another
    // job than the copy's); the block is copied, the GNSS data copied into a
    // container of the copy's own (its job's kind); the moved flag is kept,
    // the abstract point left behind is not.
    TechnicalPointC(const TechnicalPointC& other);
    // As the mapper loads it: stored and clean, nothing moved; the point
    // takes `block` and `container` (either may be null) over.
    TechnicalPointC(const ObjectIdC& storedId, const d_RefC<AbstractPointC>& abstractPoint, const PositionC& position,
                    double timeStamp, const d_RefC<ApplicationC>& creatorApplication, uint32_t status,
                    uint32_t averagingStatus, GenericResultC* block, GPSMeasDataContainerC* container);
    // Marks a stored target modified and follows the moved-point rule for
    // the source's abstract point; 20015 for a reference into another job
    // than the target's, 20020 for a block that does not fit; nothing
    // changed then. A target with GNSS data assigned from a source without
    // keeps an empty data record. Id and state stay the target's.
    TechnicalPointC& operator=(const TechnicalPointC& other);
    ~TechnicalPointC() override;

    // An abstract point of another class: 20005; of another job: 20015.
    void setAbstractPoint(const d_Ref_AnyC& abstractPoint) override;
    [[nodiscard]] d_Ref_AnyC getAbstractPoint() const override { return m_abstractPoint; }
    [[nodiscard]] d_Ref_AnyC getPreviousAbstractPoint() const override { return m_previousAbstractPoint; }
    [[nodiscard]] bool isAbstractPointChanged() const override { return m_moved; }
    // Since the last store, the position or the coordinate class changed.
    bool isPositionChanged() const { return m_positionChanged; }

    PositionC getPosition() const { return m_position; }
    void setPosition(const PositionC& position);
    CoordinateClassEnumT getCoordinateClass() const { return m_position.getCoordinateClass(); }
    void setCoordinateClass(CoordinateClassEnumT coordinateClass);
    double getTimeStamp() const { return m_timeStamp; }
    void setTimeStamp(double timeStamp);
    d_RefC<ApplicationC> getCreatorApplication() const { return m_creatorApplication; }
    void setCreatorApplication(const d_RefC<ApplicationC>& application);
    uint32_t getStatus() const { return m_status; }
    void modifyStatus(uint32_t set, uint32_t clear);
    uint16_t getAveragingStatus() const { return static_cast<uint16_t>(m_averagingStatus); }
    // The whole stored word (a record may carry bits above the 16 of the setter).
    uint32_t getAveragingStatusWord() const { return m_averagingStatus; }
    void modifyAveragingStatus(uint16_t set, uint16_t clear);

    // Without a container the point first gets one (see the header).
    void setGPSMeasData(const SDI::GPSMeasDataImplC& data);
    [[nodiscard]] bool hasGPSMeasData() const;
    // Copies the data to `out` (may be null) when there is some, and
    // answers whether there is.
    bool getGPSMeasData(SDI::GPSMeasDataImplC* out) const;
    // The mapper's: takes `container` over, the point not marked.
    void setGPSMeasDataContainer(GPSMeasDataContainerC* container);
    // The mapper's: the container (null when none), still the point's.
    [[nodiscard]] GPSMeasDataContainerC* peekGPSMeasDataContainer() const { return m_container.get(); }

    [[nodiscard]] GenericResultC* getGenericResult(const char* name) { return getBlock(name); }
    // 20020, nothing changed, for a capacity over 15000.
    void setGenericResult(GenericResultC* block) { setBlock(block); }
    GenericResultC* peekGenericResult() const { return peekBlock(); }

    // Status, averaging flags, with `compareReferences` the abstract point
    // and creator application, time stamp (tolerant), position. GNSS data
    // and block are not compared.
    [[nodiscard]] bool isEqual(const TechnicalPointC& other, bool compareReferences) const;

    void release_owned_parts() override;
    void mark_clean() override;
    bool sync_references() override;

private:
    // A container for `data` (null: none yet) of the point's kind.
    [[nodiscard]] std::unique_ptr<GPSMeasDataContainerC> newContainer(const SDI::GPSMeasDataImplC* data) const;
    // The moved-point rule for a new abstract point of a stored point.
    void noteMove();

    double m_timeStamp = 0.0;
    uint32_t m_status = 0;
    uint32_t m_averagingStatus = 0;
    d_RefC<AbstractPointC> m_abstractPoint;
    d_RefC<ApplicationC> m_creatorApplication;
    PositionC m_position;
    d_RefC<AbstractPointC> m_previousAbstractPoint;
    bool m_moved = false;
    bool m_positionChanged = false;
    std::unique_ptr<GPSMeasDataContainerC> m_container;
};

}  // namespace ODM
