#pragma once
// The settings record of the reference line application's records in the
// job ("RefLineApplSettings", in the settings of an application record):
// the task, the reference (a stored line or arc by name, or its points) with
// its offset, shift, height shift and rotation. InitDefaults writes every
// key in the order of the keys below: texts empty, numbers 0.
#include "Api/ODM_DbGenericResultAccessor.h"

namespace REF {

class DbApplSettingsAccessorC : public ODM::DbGenericResultAccessorC {
public:
    // How a key's value is held: ASCII text, wide text or a number.
    enum KeyKindT : int { KK_ASCII = 0, KK_WIDE = 1, KK_DOUBLE = 2 };
    struct KeyT {
        const char* key;
        KeyKindT kind;
    };
    // Every key, in the record's order.
    static const KeyT KEYS[36];

    explicit DbApplSettingsAccessorC(ODM::DbGenericResultC* block = nullptr) : ODM::DbGenericResultAccessorC(block) {}

    // "RefLineApplSettings".
    const char* GetAccessorName() const override;
    void InitDefaults() override;

    // 0 when the key is absent.
    [[nodiscard]] double GetRefOffset() const;

    void SetMethod(const char* text);
    void SetRefLineID(const char16_t* text);
    void SetRefLineType(const char* text);
    void SetRefOffset(double value);
    void SetRefShift(double value);
    void SetRefHtOffset(double value);
    void SetRefRotate(double value);
    void SetLineStartPtID(const char16_t* text);
    void SetLineStartEast(double value);
    void SetLineStartNorth(double value);
    void SetLineStartOrtHt(double value);
    void SetLineStartEllHt(double value);
    void SetLineEndPtID(const char16_t* text);
    void SetLineEndEast(double value);
    void SetLineEndNorth(double value);
    void SetLineEndOrtHt(double value);
    void SetLineEndEllHt(double value);
    void SetLineLength(double value);
    void SetLineAzimuth(double value);
    void SetLineGrade(double value);
    void SetArcPt1ID(const char16_t* text);
    void SetArcPt1East(double value);
    void SetArcPt1North(double value);
    void SetArcPt1OrtHt(double value);
    void SetArcPt1EllHt(double value);
    void SetArcPt2ID(const char16_t* text);
    void SetArcPt2East(double value);
    void SetArcPt2North(double value);
    void SetArcPt2OrtHt(double value);
    void SetArcPt2EllHt(double value);
    void SetArcPt3ID(const char16_t* text);
    void SetArcPt3East(double value);
    void SetArcPt3North(double value);
    void SetArcPt3OrtHt(double value);
    void SetArcPt3EllHt(double value);
    void SetArcRadius(double value);
};

} // namespace REF
