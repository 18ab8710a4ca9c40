#pragma once
// The settings record of the reference line application's records in the
// job ("RefLineApplSettings", in the settings of an application record):
// the task, the reference (a stored line or arc by name, or its points) with
// its offset, shift, height shift and rotation. InitDefaults writes every
// key in the order of the keys below: texts empty, numbers 0.
#include "Api/ODM_DbGenericResultAccessor.h"

// Every key of the record, in the record's order: X(attribute, kind). The
// key is "_" followed by the attribute; the kind is how its value is held
// (Ascii text, Wide text or a Double).
#define REF_APPL_SETTINGS_KEYS(X)                                                                                  \
    X(Method, Ascii)                                                                                               \
    X(RefLineID, Wide)                                                                                             \
    X(RefLineType, Ascii)                                                                                          \
    X(RefOffset, Double)                                                                                           \
    X(RefShift, Double)                                                                                            \
    X(RefHtOffset, Double)                                                                                         \
    X(RefRotate, Double)                                                                                           \
    X(LineStartPtID, Wide)                                                                                         \
    X(LineStartEast, Double)                                                                                       \
    X(LineStartNorth, Double)                                                                                      \
    X(LineStartOrtHt, Double)                                                                                      \
    X(LineStartEllHt, Double)                                                                                      \
    X(LineEndPtID, Wide)                                                                                           \
    X(LineEndEast, Double)                                                                                         \
    X(LineEndNorth, Double)                                                                                        \
    X(LineEndOrtHt, Double)                                                                                        \
    X(LineEndEllHt, Double)                                                                                        \
    X(LineLength, Double)                                                                                          \
    X(LineAzimuth, Double)                                                                                         \
    X(LineGrade, Double)                                                                                           \
    X(ArcPt1ID, Wide)                                                                                              \
    X(ArcPt1East, Double)                                                                                          \
    X(ArcPt1North, Double)                                                                                         \
    X(ArcPt1OrtHt, Double)                                                                                         \
    X(ArcPt1EllHt, Double)                                                                                         \
    X(ArcPt2ID, Wide)                                                                                              \
    X(ArcPt2East, Double)                                                                                          \
    X(ArcPt2North, Double)                                                                                         \
    X(ArcPt2OrtHt, Double)                                                                                         \
    X(ArcPt2EllHt, Double)                                                                                         \
    X(ArcPt3ID, Wide)                                                                                              \
    X(ArcPt3East, Double)                                                                                          \
    X(ArcPt3North, Double)                                                                                         \
    X(ArcPt3OrtHt, Double)                                                                                         \
    X(ArcPt3EllHt, Double)                                                                                         \
    X(ArcRadius, Double)

namespace REF {

class DbApplSettingsAccessorC : public ODM::DbGenericResultAccessorC {
public:
    // The value each kind of key takes.
    using AsciiT = const char*;
    using WideT = const char16_t*;
    using DoubleT = double;

    explicit DbApplSettingsAccessorC(ODM::DbGenericResultC* block = nullptr) : ODM::DbGenericResultAccessorC(block) {}

    // "RefLineApplSettings".
    const char* GetAccessorName() const override;
    void InitDefaults() override;

    // 0 when the key is absent.
    [[nodiscard]] double GetRefOffset() const;

    // One setter per key. A text longer than 255 characters raises 20022
    // and leaves the key as it was.
#define REF_DECLARE_SETTER(Attribute, Kind) void Set##Attribute(Kind##T value);
    REF_APPL_SETTINGS_KEYS(REF_DECLARE_SETTER)
#undef REF_DECLARE_SETTER

private:
    void putValue(const char* key, AsciiT text);
    void putValue(const char* key, WideT text);
    void putValue(const char* key, DoubleT value);
};

} // namespace REF
