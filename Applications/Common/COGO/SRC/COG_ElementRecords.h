#pragma once
// The generic results the line, arc and segmentation runs keep on their
// application record ("COGO", types 10024 and 10025): the element, the
// inputs, the results and the points, as "CogoLineCalcsApplResults",
// "CogoArcCalcsApplResults" and "CogoSegmentationApplResults". Texts are
// wide texts, numbers doubles (lengths and angles with their quantity
// kinds, counts as plain numbers). A getter answers an empty text or 0 for
// an absent key; a setter on an accessor attached to nothing throws the job
// database's error 20003. A value that was not computed is not written:
// readers ask Has. A run's record starts with its task alone (InitDefaults
// writes the defaults for a caller that wants them).
//
// Points are written as local grid coordinates of the active system
// (WritePosition): easting, northing and the height under the key of its
// kind (orthometric for kinds 0 and 2, ellipsoidal for 1, none for others
// or a plane position). A position the system cannot convert writes none
// of its keys.
#include "Api/ODM_DbGenericResultAccessor.h"
#include "SDI_Position.h"
#include "utilkit/String.h"

namespace COG {

// The keys of one point of a record.
struct RecordPointKeysT {
    const char* id;
    const char* east;
    const char* north;
    const char* orthoHt;
    const char* ellHt;
};

class ElementRecordC : public ODM::DbGenericResultAccessorC {
public:
    explicit ElementRecordC(ODM::DbGenericResultC* block = nullptr) : ODM::DbGenericResultAccessorC(block) {}

    [[nodiscard]] bool Has(const char* key) const;
    [[nodiscard]] double GetNumber(const char* key) const;
    [[nodiscard]] StringC GetText(const char* key) const;
    void SetLength(const char* key, double value);
    void SetAngle(const char* key, double value);
    void SetTime(const char* key, double value);
    void SetCount(const char* key, long value);
    void SetText(const char* key, const StringC& text);
    // The point's id (when `id` is not empty) and its local grid position.
    void WritePoint(const RecordPointKeysT& keys, const StringC& id, const SDI::PositionC& position);
    void WritePosition(const RecordPointKeysT& keys, const SDI::PositionC& position);

    // Every key of the table, in table order, with its default.
    struct DefaultT {
        const char* key;
        bool text;
    };

protected:
    void WriteDefaults(const DefaultT* first, const DefaultT* last);
};

class CogoLineCalcsApplResults : public ElementRecordC {
public:
    static constexpr const char* c_szACCESSOR_NAME = "CogoLineCalcsApplResults";
    static constexpr const char* c_szKEY_TASK = "_Task";
    static constexpr const char* c_szKEY_SUB_TASK = "_SubTask";
    static constexpr const char* c_szKEY_METHOD = "_Method";
    static constexpr const char* c_szKEY_LINE_LENGTH = "_LineLength";
    static constexpr const char* c_szKEY_LINE_AZIMUTH = "_LineAzimuth";
    static constexpr const char* c_szKEY_DELTA_LINE = "_DeltaLine";
    static constexpr const char* c_szKEY_DELTA_OFFSET = "_DeltaOffset";
    static constexpr const char* c_szKEY_NEW_POINT_DATETIME = "_NewPtDateTime";
    static constexpr RecordPointKeysT c_START = {"_LineStartPtID", "_LineStartEast", "_LineStartNorth",
                                                 "_LineStartOrtHt", "_LineStartEllHt"};
    static constexpr RecordPointKeysT c_END = {"_LineEndPtID", "_LineEndEast", "_LineEndNorth", "_LineEndOrtHt",
                                               "_LineEndEllHt"};
    static constexpr RecordPointKeysT c_BASE = {"_BasePtID", "_BasePtEast", "_BasePtNorth", "_BasePtOrtHt",
                                                "_BasePtEllHt"};
    static constexpr RecordPointKeysT c_OFFSET = {"_OffsetPtID", "_OffsetPtEast", "_OffsetPtNorth", "_OffsetPtOrtHt",
                                                  "_OffsetPtEllHt"};
    static constexpr const char* c_szKEY_OFFSET_PT_BEARING = "_OffsetPtBrng";

    using ElementRecordC::ElementRecordC;
    const char* GetAccessorName() const override { return c_szACCESSOR_NAME; }
    // Every key but "_OffsetPtBrng", in table order.
    void InitDefaults() override;
};

class CogoArcCalcsApplResults : public ElementRecordC {
public:
    static constexpr const char* c_szACCESSOR_NAME = "CogoArcCalcsApplResults";
    static constexpr const char* c_szKEY_TASK = "_Task";
    static constexpr const char* c_szKEY_SUB_TASK = "_SubTask";
    static constexpr const char* c_szKEY_METHOD = "_Method";
    static constexpr const char* c_szKEY_ARC_LENGTH = "_ArcLength";
    static constexpr const char* c_szKEY_ARC_RADIUS = "_ArcRadius";
    static constexpr const char* c_szKEY_DELTA_ARC = "_DeltaArc";
    static constexpr const char* c_szKEY_DELTA_OFFSET = "_DeltaOffset";
    static constexpr const char* c_szKEY_NEW_POINT_DATETIME = "_NewPtDateTime";
    static constexpr RecordPointKeysT c_START = {"_ArcStartPtID", "_ArcStartEast", "_ArcStartNorth", "_ArcStartOrtHt",
                                                 "_ArcStartEllHt"};
    static constexpr RecordPointKeysT c_SECOND = {"_ArcSecondPtID", "_ArcSecondEast", "_ArcSecondNorth",
                                                  "_ArcSecondOrtHt", "_ArcSecondEllHt"};
    static constexpr RecordPointKeysT c_END = {"_ArcEndPtID", "_ArcEndEast", "_ArcEndNorth", "_ArcEndOrtHt",
                                               "_ArcEndEllHt"};
    static constexpr RecordPointKeysT c_BASE = {"_BasePtID", "_BasePtEast", "_BasePtNorth", "_BasePtOrtHt",
                                                "_BasePtEllHt"};
    static constexpr RecordPointKeysT c_OFFSET = {"_OffsetPtID", "_OffsetPtEast", "_OffsetPtNorth", "_OffsetPtOrtHt",
                                                  "_OffsetPtEllHt"};
    static constexpr RecordPointKeysT c_CENTER = {"_CenterPtID", "_CenterPtEast", "_CenterPtNorth", "_CenterPtOrtHt",
                                                  "_CenterPtEllHt"};
    static constexpr const char* c_szKEY_OFFSET_PT_BEARING = "_OffsetPtBrng";

    using ElementRecordC::ElementRecordC;
    const char* GetAccessorName() const override { return c_szACCESSOR_NAME; }
    // Every key but "_OffsetPtBrng" (written only where a bearing was
    // computed), in table order.
    void InitDefaults() override;
};

class CogoSegmentationApplResults : public ElementRecordC {
public:
    static constexpr const char* c_szACCESSOR_NAME = "CogoSegmentationApplResults";
    static constexpr const char* c_szKEY_TASK = "_Task";
    static constexpr const char* c_szKEY_SUB_TASK = "_SubTask";
    static constexpr const char* c_szKEY_METHOD = "_Method";
    static constexpr const char* c_szKEY_SEGMENT_LENGTH = "_SegmentLength";
    static constexpr const char* c_szKEY_NUMBER_OF_SEGMENTS = "_NbOfSegments";
    static constexpr const char* c_szKEY_NUMBER_OF_POINTS_CREATED = "_NbOfPtsCreated";

    using ElementRecordC::ElementRecordC;
    const char* GetAccessorName() const override { return c_szACCESSOR_NAME; }
    void InitDefaults() override;
};

} // namespace COG
