#pragma once
// One measurement in an averaging list: the technical point, its averaging
// status as found and as being edited (bit 0 of the temporary status
// leaves the measurement out), its position as found, in the target
// reference system and in the frame distances are taken in, its time
// stamp, and what the last calculation left for it: the coordinate
// differences, the horizontal distance and height difference to the
// average, the result state (2 beyond the horizontal limit, 4 beyond the
// vertical one) and the internal state (2 outside the target system
// constraints, 4 not convertible into the target system, 8 not in the
// distance frame).
//
// An entry handed to a list belongs to the list from then on: the list
// destroys the entry's object, and with it this handle.
#include "Api/ODM_DbTechnicalPointRef.h"
#include "ODB/Odb_Ool/ODM_AveragePointListEntry.h"

#include "API_Base.h"
#include "SDI_Position.h"

namespace ODM {

class DbAveragePointListEntryC : public API::BaseC {
public:
    // A null point, statuses 0, default positions, all numbers 0.
    DbAveragePointListEntryC();
    // The point's reference, both statuses its averaging status, all three
    // positions its position and its time stamp; null gives the default.
    explicit DbAveragePointListEntryC(const DbTechnicalPointC* point);
    // Wraps `impl` and takes it over.
    explicit DbAveragePointListEntryC(API::ImplObjectC* impl);
    DbAveragePointListEntryC(const DbAveragePointListEntryC& other);
    DbAveragePointListEntryC& operator=(const DbAveragePointListEntryC&) = delete;
    ~DbAveragePointListEntryC() override = default;

    // 20003 without entry object.
    [[nodiscard]] AveragePointListEntryC* GetImpl() const;

    [[nodiscard]] bool DiffersTempStatusFromOrigStatus() const;

    [[nodiscard]] DbTechnicalPointRefC GetTechPoint() const;
    void SetTechPoint(DbTechnicalPointRefC& point);
    [[nodiscard]] unsigned short GetOrigAveragingStatus() const;
    void SetOrigAveragingStatus(unsigned short status);
    [[nodiscard]] unsigned short GetTempAveragingStatus() const;
    void SetTempAveragingStatus(unsigned short status);
    [[nodiscard]] SDI::PositionC GetOrigPosistion() const;
    void SetOrigPosistion(const SDI::PositionC& position);
    [[nodiscard]] SDI::PositionC GetHomoPosistion() const;
    void SetHomoPosistion(const SDI::PositionC& position);
    [[nodiscard]] SDI::PositionC GetCachePosistion() const;
    [[nodiscard]] double GetTimeStamp() const;
    void SetTimeStamp(double timeStamp);
    [[nodiscard]] double GetDiffOrd1() const;
    void SetDiffOrd1(double difference);
    [[nodiscard]] double GetDiffOrd2() const;
    void SetDiffOrd2(double difference);
    [[nodiscard]] double GetDiffOrd3() const;
    void SetDiffOrd3(double difference);
    [[nodiscard]] double GetDiffPos() const;
    void SetDiffPos(double distance);
    [[nodiscard]] double GetDiffHgt() const;
    void SetDiffHgt(double difference);
    [[nodiscard]] unsigned long GetAveragingResultState() const;
    void SetAveragingResultState(unsigned long state);
    [[nodiscard]] unsigned long GetAveragingInternalState() const;
    void SetAveragingInternalState(unsigned long state);
};

}  // namespace ODM
