/*
 * Gives typed access to the header and points records of the set-out types, whose values lie in an
 * ODM::DbGenericResultC block. Apart from the DTM header's road job name, a getter and its setter
 * name the same key and hand it to the base class, so the key text is what ties a stored value to
 * its reader. A setter for a number also names the quantity kind, while the getter returns a bare
 * double. InitDefaults belongs before the setters, since it would write the defaults over what
 * they stored.
 */
#pragma once
// The header and points records of each set-out type, on the common road
// records (WYM_DbRecordAccessors.h): each adds its fields (UTF-16 texts,
// doubles with their quantity kind) after the common ones, and a points
// record may switch common fields off (slope: the design point; layer:
// the chainage increment, defined chainage, deltas, design point, stake
// values and differences; DTM and second DTM: all but the centreline
// grade and height, cut/fill, the design heights and the current design
// point and guidance values). InitDefaults writes the common defaults and
// then the record's own.
//
// Decisions:
// - The DTM header keeps no road job name: its setter stores nothing and
//   its getter gives the empty text.
// - The DTM and second-DTM points records read the centreline height
//   back as they store it.
#include "WYM_DbRecordAccessors.h"

namespace WYM {

// Adds the line's name and a task text to the common header. The name goes under
// "_StringlineName", while the points record of the same set-out type uses "_StrlineName", so code
// that reads by key must know which of the two records it has.
class DbStringlineHeaderAccessorC : public DbHeaderAccessorC {
public:
    // The constructor is explicit, so a block pointer never turns into an accessor unnoticed in a
    // call. The default of nullptr lets an accessor be created before there is a block; the
    // pointer goes straight to the base class.
    explicit DbStringlineHeaderAccessorC(ODM::DbGenericResultC* block = nullptr) : DbHeaderAccessorC(block) {}
    const char* GetAccessorName() const override { return "WYMStringlineHeader"; }
    // This is not reached from construction: the constructor body is empty, and a virtual call
    // made in a base class constructor does not dispatch to a derived override. Whoever creates a
    // record has to call it to get the defaults of the fields below. The same holds for the other
    // records here.
    void InitDefaults() override;
    const char16_t* GetStringlineName() const { return WideText("_StringlineName"); }
    void SetStringlineName(const char16_t* text) { SetWideText("_StringlineName", text); }
    const char16_t* GetStringlineTask() const { return WideText("_StringlineTask"); }
    void SetStringlineTask(const char16_t* text) { SetWideText("_StringlineTask", text); }
};

// Names the two lines that bound the cross slope. The left and right keys differ in one letter,
// "_LStrlineName" and "_RStrlineName", and the crown and layer headers spell them the same way.
class DbXSlopeHeaderAccessorC : public DbHeaderAccessorC {
public:
    explicit DbXSlopeHeaderAccessorC(ODM::DbGenericResultC* block = nullptr) : DbHeaderAccessorC(block) {}
    const char* GetAccessorName() const override { return "WYMXSlopeHeader"; }
    void InitDefaults() override;
    const char16_t* GetLeftStringlineName() const { return WideText("_LStrlineName"); }
    void SetLeftStringlineName(const char16_t* text) { SetWideText("_LStrlineName", text); }
    const char16_t* GetRightStringlineName() const { return WideText("_RStrlineName"); }
    void SetRightStringlineName(const char16_t* text) { SetWideText("_RStrlineName", text); }
    const char16_t* GetCrossSlopeTask() const { return WideText("_XSlopeTask"); }
    void SetCrossSlopeTask(const char16_t* text) { SetWideText("_XSlopeTask", text); }
};

// Keeps the slope's second line, its hinge and its task as texts. The numbers that describe the
// hinge, such as its offset and height difference, are in DbSlopePointsAccessorC and so can differ
// from point to point.
class DbSlopeHeaderAccessorC : public DbHeaderAccessorC {
public:
    explicit DbSlopeHeaderAccessorC(ODM::DbGenericResultC* block = nullptr) : DbHeaderAccessorC(block) {}
    const char* GetAccessorName() const override { return "WYMSlopeHeader"; }
    void InitDefaults() override;
    // The three keys of this header are spelled alike in DbSlopePointsAccessorC. A changed
    // spelling has to be made in both classes, or header and points would carry the same value
    // under two names.
    const char16_t* GetSecondLineName() const { return WideText("_2ndLineName"); }
    void SetSecondLineName(const char16_t* text) { SetWideText("_2ndLineName", text); }
    const char16_t* GetHingeName() const { return WideText("_HingeName"); }
    void SetHingeName(const char16_t* text) { SetWideText("_HingeName", text); }
    const char16_t* GetSlopeTask() const { return WideText("_SlopeTask"); }
    void SetSlopeTask(const char16_t* text) { SetWideText("_SlopeTask", text); }
};

// Holds three line names where the cross slope header holds two: a crown has a middle line between
// its left and right cross slopes. The middle name has a key of its own, "_MStrlineName", and is
// not derived from the other two.
class DbCrownHeaderAccessorC : public DbHeaderAccessorC {
public:
    explicit DbCrownHeaderAccessorC(ODM::DbGenericResultC* block = nullptr) : DbHeaderAccessorC(block) {}
    const char* GetAccessorName() const override { return "WYMCrownHeader"; }
    void InitDefaults() override;
    const char16_t* GetLeftStringlineName() const { return WideText("_LStrlineName"); }
    void SetLeftStringlineName(const char16_t* text) { SetWideText("_LStrlineName", text); }
    const char16_t* GetRightStringlineName() const { return WideText("_RStrlineName"); }
    void SetRightStringlineName(const char16_t* text) { SetWideText("_RStrlineName", text); }
    const char16_t* GetMiddleStringlineName() const { return WideText("_MStrlineName"); }
    void SetMiddleStringlineName(const char16_t* text) { SetWideText("_MStrlineName", text); }
    const char16_t* GetCrownTask() const { return WideText("_CrownTask"); }
    void SetCrownTask(const char16_t* text) { SetWideText("_CrownTask", text); }
};

// Adds the layer's name and task, and the names of a left and a right line. The line names use the
// same keys as in the cross slope and crown headers, whereas the layer's own texts have keys that
// occur in this class only.
class DbLayerHeaderAccessorC : public DbHeaderAccessorC {
public:
    explicit DbLayerHeaderAccessorC(ODM::DbGenericResultC* block = nullptr) : DbHeaderAccessorC(block) {}
    const char* GetAccessorName() const override { return "WYMLayerHeader"; }
    void InitDefaults() override;
    const char16_t* GetLayerName() const { return WideText("_LayerName"); }
    void SetLayerName(const char16_t* text) { SetWideText("_LayerName", text); }
    const char16_t* GetLayerTask() const { return WideText("_LayerTask"); }
    void SetLayerTask(const char16_t* text) { SetWideText("_LayerTask", text); }
    const char16_t* GetLeftStringlineName() const { return WideText("_LStrlineName"); }
    void SetLeftStringlineName(const char16_t* text) { SetWideText("_LStrlineName", text); }
    const char16_t* GetRightStringlineName() const { return WideText("_RStrlineName"); }
    void SetRightStringlineName(const char16_t* text) { SetWideText("_RStrlineName", text); }
};

// Identifies the terrain model by the job that holds it and by a task. A DTM set-out needs no
// road, which is why the two road job functions of the common header are overridden here.
class DbDTMHeaderAccessorC : public DbHeaderAccessorC {
public:
    explicit DbDTMHeaderAccessorC(ODM::DbGenericResultC* block = nullptr) : DbHeaderAccessorC(block) {}
    const char* GetAccessorName() const override { return "WYMDTMHeader"; }
    void InitDefaults() override;
    // Returns a string literal, so the pointer is never null and stays valid for the whole run.
    // The function is virtual, so a caller that holds only a DbHeaderAccessorC gets the empty text
    // too.
    const char16_t* GetRoadJobName() const override { return u""; }
    // The parameter is left unnamed because it is ignored, so a null pointer does no harm here.
    // Code that sets a name and then reads it back gets the empty text, not what it passed.
    void SetRoadJobName(const char16_t*) override {}
    const char16_t* GetDTMJobName() const { return WideText("_DTMJobName"); }
    void SetDTMJobName(const char16_t* text) { SetWideText("_DTMJobName", text); }
    const char16_t* GetDTMTask() const { return WideText("_DTMTask"); }
    void SetDTMTask(const char16_t* text) { SetWideText("_DTMTask", text); }
};

// Adds the point's position relative to one line: a height difference, an offset and the line's
// name. It does not override UsesField, so the base class decides which common fields are in use.
class DbStringlinePointsAccessorC : public DbPointsAccessorC {
public:
    explicit DbStringlinePointsAccessorC(ODM::DbGenericResultC* block = nullptr) : DbPointsAccessorC(block) {}
    const char* GetAccessorName() const override { return "WYMStringlinePoints"; }
    void InitDefaults() override;
    double GetHeightDiffStringline() const { return Number("_HDiffStrline"); }
    // Stored as a length, like the offset below. The two are independent fields: writing one does
    // not recompute the other, so a caller with a new position has to set both.
    void SetHeightDiffStringline(double value) { SetNumber("_HDiffStrline", value, Q_LENGTH); }
    double GetOffsetStringline() const { return Number("_OffsetStrline"); }
    void SetOffsetStringline(double value) { SetNumber("_OffsetStrline", value, Q_LENGTH); }
    const char16_t* GetStringlineName() const { return WideText("_StrlineName"); }
    void SetStringlineName(const char16_t* text) { SetWideText("_StrlineName", text); }
};

// Describes a point against a cross slope and against three lines: left, right and reference. Each
// of the three has a name, an offset and a height difference under separate keys, and the cross
// slope adds its own differences, ratio and width.
class DbXSlopePointsAccessorC : public DbPointsAccessorC {
public:
    explicit DbXSlopePointsAccessorC(ODM::DbGenericResultC* block = nullptr) : DbPointsAccessorC(block) {}
    const char* GetAccessorName() const override { return "WYMXSlopePoints"; }
    void InitDefaults() override;
    double GetHeightDiffRefStringline() const { return Number("_HDiffRefStrline"); }
    // The reference line's values are stored in their own right and not looked up from the left or
    // right line. When another line becomes the reference, its name, offset and height difference
    // have to be written again together.
    void SetHeightDiffRefStringline(double value) { SetNumber("_HDiffRefStrline", value, Q_LENGTH); }
    double GetHeightDiffRightStringline() const { return Number("_HDiffRStrline"); }
    void SetHeightDiffRightStringline(double value) { SetNumber("_HDiffRStrline", value, Q_LENGTH); }
    double GetHeightDiffLeftStringline() const { return Number("_HDiffLStrline"); }
    void SetHeightDiffLeftStringline(double value) { SetNumber("_HDiffLStrline", value, Q_LENGTH); }
    double GetHeightDiffCrossSlope() const { return Number("_HDiffXSlope"); }
    void SetHeightDiffCrossSlope(double value) { SetNumber("_HDiffXSlope", value, Q_LENGTH); }
    double GetOffsetCrossSlope() const { return Number("_OffsetXSlope"); }
    void SetOffsetCrossSlope(double value) { SetNumber("_OffsetXSlope", value, Q_LENGTH); }
    const char16_t* GetRefStringlineName() const { return WideText("_RefStrlineName"); }
    void SetRefStringlineName(const char16_t* text) { SetWideText("_RefStrlineName", text); }
    const char16_t* GetCrossSlopeTask() const { return WideText("_XSlopeTask"); }
    void SetCrossSlopeTask(const char16_t* text) { SetWideText("_XSlopeTask", text); }
    double GetCrossSlopeRatio() const { return Number("_XSlopeRatio"); }
    // The ratio is written with Q_DIRECTION and not as a length, unlike the width after it. The
    // kind must fit the value, because it is the only thing stored here that tells a ratio from a
    // distance.
    void SetCrossSlopeRatio(double value) { SetNumber("_XSlopeRatio", value, Q_DIRECTION); }
    double GetCrossSlopeWidth() const { return Number("_XSlopeWidth"); }
    void SetCrossSlopeWidth(double value) { SetNumber("_XSlopeWidth", value, Q_LENGTH); }
    const char16_t* GetLeftStringlineName() const { return WideText("_LStrlineName"); }
    void SetLeftStringlineName(const char16_t* text) { SetWideText("_LStrlineName", text); }
    double GetOffsetLeftStringline() const { return Number("_OffsetLStrline"); }
    void SetOffsetLeftStringline(double value) { SetNumber("_OffsetLStrline", value, Q_LENGTH); }
    double GetOffsetRightStringline() const { return Number("_OffsetRStrline"); }
    void SetOffsetRightStringline(double value) { SetNumber("_OffsetRStrline", value, Q_LENGTH); }
    // The key shortens the reference to "Rf", while the name and the height difference use "Ref".
    // The key has 16 characters this way, the length of the longest keys in these records; with
    // "Ref" it would have 17.
    double GetOffsetRefStringline() const { return Number("_OffsetRfStrline"); }
    void SetOffsetRefStringline(double value) { SetNumber("_OffsetRfStrline", value, Q_LENGTH); }
    // The key here is "_RtStrlineName", not the "_RStrlineName" that the header and the crown and
    // layer points records use. A search for the shorter spelling does not find this field.
    const char16_t* GetRightStringlineName() const { return WideText("_RtStrlineName"); }
    void SetRightStringlineName(const char16_t* text) { SetWideText("_RtStrlineName", text); }
    // The slope and layer points records have a field with this same key and quantity kind.
    double GetSquareOffset() const { return Number("_SquareOffset"); }
    void SetSquareOffset(double value) { SetNumber("_SquareOffset", value, Q_LENGTH); }
};

// Holds the widest set of slope values: the point against the slope, against the second line and
// against the hinge, and the hinge's defined position. The fields do not depend on one another, so
// the code that fills the record has to keep them consistent.
class DbSlopePointsAccessorC : public DbPointsAccessorC {
public:
    explicit DbSlopePointsAccessorC(ODM::DbGenericResultC* block = nullptr) : DbPointsAccessorC(block) {}
    const char* GetAccessorName() const override { return "WYMSlopePoints"; }
    void InitDefaults() override;
    const char16_t* GetSecondLineName() const { return WideText("_2ndLineName"); }
    void SetSecondLineName(const char16_t* text) { SetWideText("_2ndLineName", text); }
    double GetCurrentRatio() const { return Number("_CurrentRatio"); }
    // This ratio and "_SlopeRatio" are separate fields with the same kind, Q_DIRECTION. Writing
    // one leaves the other alone, so a record can hold two different ratios for one point.
    void SetCurrentRatio(double value) { SetNumber("_CurrentRatio", value, Q_DIRECTION); }
    double GetHeightDiffSecondLine() const { return Number("_HDiff2ndLine"); }
    void SetHeightDiffSecondLine(double value) { SetNumber("_HDiff2ndLine", value, Q_LENGTH); }
    double GetHeightDiffSlope() const { return Number("_HDiffSlope"); }
    void SetHeightDiffSlope(double value) { SetNumber("_HDiffSlope", value, Q_LENGTH); }
    // These values relate the point to the hinge: height difference, offset and, further down, the
    // slope distance. The hinge's own position is in the three "_DefHng" fields near the end of
    // the class.
    double GetHingeHeightDiff() const { return Number("_HingeHDiff"); }
    void SetHingeHeightDiff(double value) { SetNumber("_HingeHDiff", value, Q_LENGTH); }
    const char16_t* GetHingeName() const { return WideText("_HingeName"); }
    void SetHingeName(const char16_t* text) { SetWideText("_HingeName", text); }
    double GetHingeOffset() const { return Number("_HingeOffset"); }
    void SetHingeOffset(double value) { SetNumber("_HingeOffset", value, Q_LENGTH); }
    double GetOffsetSlope() const { return Number("_OffsetSlope"); }
    void SetOffsetSlope(double value) { SetNumber("_OffsetSlope", value, Q_LENGTH); }
    double GetSlopeDistToHinge() const { return Number("_SlopeDist2Hinge"); }
    // The key writes "To" as the digit 2, "_SlopeDist2Hinge", so it cannot be guessed from the
    // function's name.
    void SetSlopeDistToHinge(double value) { SetNumber("_SlopeDist2Hinge", value, Q_LENGTH); }
    const char16_t* GetSlopeTask() const { return WideText("_SlopeTask"); }
    void SetSlopeTask(const char16_t* text) { SetWideText("_SlopeTask", text); }
    double GetSlopeRatio() const { return Number("_SlopeRatio"); }
    void SetSlopeRatio(double value) { SetNumber("_SlopeRatio", value, Q_DIRECTION); }
    double GetSquareOffset() const { return Number("_SquareOffset"); }
    void SetSquareOffset(double value) { SetNumber("_SquareOffset", value, Q_LENGTH); }
    double GetTravelerHeights() const { return Number("_TravelerHeights"); }
    // The name is plural, but the field is a single length: a second call replaces the first
    // value.
    void SetTravelerHeights(double value) { SetNumber("_TravelerHeights", value, Q_LENGTH); }
    double GetOffsetSecondLine() const { return Number("_Offset2ndLine"); }
    void SetOffsetSecondLine(double value) { SetNumber("_Offset2ndLine", value, Q_LENGTH); }
    double GetDefHingeAbsOffset() const { return Number("_DefHngAbsOff"); }
    // Together with the next two setters this gives the hinge as an absolute offset, an absolute
    // height and a relative height. No conversion takes place between the absolute and the
    // relative height, so a changed hinge means writing both.
    void SetDefHingeAbsOffset(double value) { SetNumber("_DefHngAbsOff", value, Q_LENGTH); }
    double GetDefHingeAbsHeight() const { return Number("_DefHngAbsHgt"); }
    void SetDefHingeAbsHeight(double value) { SetNumber("_DefHngAbsHgt", value, Q_LENGTH); }
    double GetDefHingeRelHeight() const { return Number("_DefHngRelHgt"); }
    void SetDefHingeRelHeight(double value) { SetNumber("_DefHngRelHgt", value, Q_LENGTH); }
    const char16_t* GetSlopeManual() const { return WideText("_SlpMan"); }
    // This is a text and not a flag, so a caller must not pass a number or a bool. Its key is
    // "_SlpMan".
    void SetSlopeManual(const char16_t* text) { SetWideText("_SlpMan", text); }

protected:
    // Answers for the common fields, which are named by FieldT. The slope fields above go by key
    // text and do not ask it, so a new field of this record needs no entry here.
    bool UsesField(FieldT field) const override;
};

// Holds a left and a right cross slope side by side, plus the values of the active one and of the
// three lines. The left and right values have the same set of keys with an L or R in front, so a
// field added for one side normally needs its twin.
class DbCrownPointsAccessorC : public DbPointsAccessorC {
public:
    explicit DbCrownPointsAccessorC(ODM::DbGenericResultC* block = nullptr) : DbPointsAccessorC(block) {}
    const char* GetAccessorName() const override { return "WYMCrownPoints"; }
    void InitDefaults() override;
    const char16_t* GetActiveCrossSlope() const { return WideText("_ActXSlope"); }
    // Names the active cross slope as a text. It does not select anything: the values of the
    // active side are not copied from the left or right fields, and the active ratio has to be set
    // separately.
    void SetActiveCrossSlope(const char16_t* text) { SetWideText("_ActXSlope", text); }
    double GetActiveCrossSlopeRatio() const { return Number("_ActXSlopeRatio"); }
    void SetActiveCrossSlopeRatio(double value) { SetNumber("_ActXSlopeRatio", value, Q_LENGTH); }
    double GetHeightDiffLeftStringline() const { return Number("_HDiffLStrline"); }
    void SetHeightDiffLeftStringline(double value) { SetNumber("_HDiffLStrline", value, Q_LENGTH); }
    double GetHeightDiffRightStringline() const { return Number("_HDiffRStrline"); }
    void SetHeightDiffRightStringline(double value) { SetNumber("_HDiffRStrline", value, Q_LENGTH); }
    // The middle line has the same three values as the outer two: a name, an offset and this
    // height difference. They differ from the left and right keys only in the letter M.
    double GetHeightDiffMiddleStringline() const { return Number("_HDiffMStrline"); }
    void SetHeightDiffMiddleStringline(double value) { SetNumber("_HDiffMStrline", value, Q_LENGTH); }
    // The height difference to the crown as a whole, kept apart from the differences to the single
    // lines. Its key spells out "HeightDiff", where the line keys use "HDiff".
    double GetHeightDiffCrown() const { return Number("_HeightDiffCrown"); }
    void SetHeightDiffCrown(double value) { SetNumber("_HeightDiffCrown", value, Q_LENGTH); }
    const char16_t* GetLeftStringlineName() const { return WideText("_LStrlineName"); }
    void SetLeftStringlineName(const char16_t* text) { SetWideText("_LStrlineName", text); }
    const char16_t* GetRightStringlineName() const { return WideText("_RStrlineName"); }
    void SetRightStringlineName(const char16_t* text) { SetWideText("_RStrlineName", text); }
    const char16_t* GetMiddleStringlineName() const { return WideText("_MStrlineName"); }
    void SetMiddleStringlineName(const char16_t* text) { SetWideText("_MStrlineName", text); }
    // Begins the values of the two cross slopes: height difference, ratio and width for the left,
    // then for the right. They describe the point against a slope, whereas the "Strline" keys
    // describe it against a line.
    double GetLeftCrossSlopeHeightDiff() const { return Number("_LXSlopeHDiff"); }
    void SetLeftCrossSlopeHeightDiff(double value) { SetNumber("_LXSlopeHDiff", value, Q_LENGTH); }
    double GetLeftCrossSlopeRatio() const { return Number("_LXSlopeRatio"); }
    void SetLeftCrossSlopeRatio(double value) { SetNumber("_LXSlopeRatio", value, Q_LENGTH); }
    double GetLeftCrossSlopeWidth() const { return Number("_LXSlopeWidth"); }
    void SetLeftCrossSlopeWidth(double value) { SetNumber("_LXSlopeWidth", value, Q_LENGTH); }
    double GetRightCrossSlopeHeightDiff() const { return Number("_RXSlopeHDiff"); }
    void SetRightCrossSlopeHeightDiff(double value) { SetNumber("_RXSlopeHDiff", value, Q_LENGTH); }
    double GetRightCrossSlopeRatio() const { return Number("_RXSlopeRatio"); }
    void SetRightCrossSlopeRatio(double value) { SetNumber("_RXSlopeRatio", value, Q_LENGTH); }
    double GetRightCrossSlopeWidth() const { return Number("_RXSlopeWidth"); }
    void SetRightCrossSlopeWidth(double value) { SetNumber("_RXSlopeWidth", value, Q_LENGTH); }
    double GetOffsetLeftStringline() const { return Number("_OffsetLStrline"); }
    void SetOffsetLeftStringline(double value) { SetNumber("_OffsetLStrline", value, Q_LENGTH); }
    double GetOffsetRightStringline() const { return Number("_OffsetRStrline"); }
    void SetOffsetRightStringline(double value) { SetNumber("_OffsetRStrline", value, Q_LENGTH); }
    double GetOffsetMiddleStringline() const { return Number("_OffsetMStrline"); }
    void SetOffsetMiddleStringline(double value) { SetNumber("_OffsetMStrline", value, Q_LENGTH); }
    // A separate pair from the left and right height differences above, with keys of its own;
    // setting one pair does not touch the other.
    double GetDeltaHeightLeft() const { return Number("_DeltaHeightLeft"); }
    void SetDeltaHeightLeft(double value) { SetNumber("_DeltaHeightLeft", value, Q_LENGTH); }
    // The key ends in "Rght", which gives it 16 characters; written out as "Right" it would have
    // 17, more than any other key here.
    double GetDeltaHeightRight() const { return Number("_DeltaHeightRght"); }
    void SetDeltaHeightRight(double value) { SetNumber("_DeltaHeightRght", value, Q_LENGTH); }
};

// Relates a point to a layer and to its left and right lines. The line fields use the same keys
// and kinds as in the crown points record, but there is no middle line.
class DbLayerPointsAccessorC : public DbPointsAccessorC {
public:
    explicit DbLayerPointsAccessorC(ODM::DbGenericResultC* block = nullptr) : DbPointsAccessorC(block) {}
    const char* GetAccessorName() const override { return "WYMLayerPoints"; }
    void InitDefaults() override;
    double GetHeightDiffLeftStringline() const { return Number("_HDiffLStrline"); }
    void SetHeightDiffLeftStringline(double value) { SetNumber("_HDiffLStrline", value, Q_LENGTH); }
    double GetHeightDiffRightStringline() const { return Number("_HDiffRStrline"); }
    void SetHeightDiffRightStringline(double value) { SetNumber("_HDiffRStrline", value, Q_LENGTH); }
    // The height difference to the layer surface, apart from those to the left and right lines
    // above.
    double GetLayerHeightDiff() const { return Number("_LayerHeightDiff"); }
    void SetLayerHeightDiff(double value) { SetNumber("_LayerHeightDiff", value, Q_LENGTH); }
    const char16_t* GetLeftStringlineName() const { return WideText("_LStrlineName"); }
    void SetLeftStringlineName(const char16_t* text) { SetWideText("_LStrlineName", text); }
    double GetOffsetFromLayer() const { return Number("_OffsetFromLayer"); }
    // The layer's offset is a field of its own beside the square offset and the offsets from the
    // two lines. None is worked out from another here.
    void SetOffsetFromLayer(double value) { SetNumber("_OffsetFromLayer", value, Q_LENGTH); }
    double GetOffsetLeftStringline() const { return Number("_OffsetLStrline"); }
    void SetOffsetLeftStringline(double value) { SetNumber("_OffsetLStrline", value, Q_LENGTH); }
    double GetOffsetRightStringline() const { return Number("_OffsetRStrline"); }
    void SetOffsetRightStringline(double value) { SetNumber("_OffsetRStrline", value, Q_LENGTH); }
    const char16_t* GetRightStringlineName() const { return WideText("_RStrlineName"); }
    void SetRightStringlineName(const char16_t* text) { SetWideText("_RStrlineName", text); }
    double GetSquareOffset() const { return Number("_SquareOffset"); }
    void SetSquareOffset(double value) { SetNumber("_SquareOffset", value, Q_LENGTH); }
    // Same key and kind as in the cross slope points record, so the stored ratio reads alike in
    // both.
    double GetCrossSlopeRatio() const { return Number("_XSlopeRatio"); }
    void SetCrossSlopeRatio(double value) { SetNumber("_XSlopeRatio", value, Q_DIRECTION); }

protected:
    // Code that handles a record through DbPointsAccessorC cannot count on the same common fields
    // for a layer as for a stringline, which does not override this.
    bool UsesField(FieldT field) const override;
};

// Holds the terrain height, the difference to it, the model's name and the flow at the point. It
// carries no offsets from lines, since a DTM point has no alignment to refer to.
class DbDTMPointsAccessorC : public DbPointsAccessorC {
public:
    explicit DbDTMPointsAccessorC(ODM::DbGenericResultC* block = nullptr) : DbPointsAccessorC(block) {}
    const char* GetAccessorName() const override { return "WYMDTMPoints"; }
    void InitDefaults() override;
    double GetDTMHeight() const { return Number("_DTMHeight"); }
    void SetDTMHeight(double value) { SetNumber("_DTMHeight", value, Q_LENGTH); }
    double GetDTMHeightDiff() const { return Number("_DTMHeightDiff"); }
    // The difference is stored as given and not computed from the height field, so both have to be
    // written when the terrain height changes.
    void SetDTMHeightDiff(double value) { SetNumber("_DTMHeightDiff", value, Q_LENGTH); }
    const char16_t* GetDTMName() const { return WideText("_DTMName"); }
    void SetDTMName(const char16_t* text) { SetWideText("_DTMName", text); }
    double GetFlowDirection() const { return Number("_FlowDirection"); }
    // The flow is split into a direction, stored as Q_DIRECTION, and a ratio, stored as Q_NONE.
    // Swapping the kinds would make the ratio pass for an angle.
    void SetFlowDirection(double value) { SetNumber("_FlowDirection", value, Q_DIRECTION); }
    double GetFlowRatio() const { return Number("_FlowRatio"); }
    void SetFlowRatio(double value) { SetNumber("_FlowRatio", value, Q_NONE); }

protected:
    // More is switched off here than in the slope or layer records, so check this answer before
    // relying on a common field of a DTM point.
    bool UsesField(FieldT field) const override;
};

// Carries the same five values as DbDTMPointsAccessorC for a second terrain model. The keys all
// begin with "_2nd_DTM_", so none of them collides with a key of the first model.
class Db2ndDTMPointsAccessorC : public DbPointsAccessorC {
public:
    explicit Db2ndDTMPointsAccessorC(ODM::DbGenericResultC* block = nullptr) : DbPointsAccessorC(block) {}
    const char* GetAccessorName() const override { return "WYM2ndDTMPoints"; }
    void InitDefaults() override;
    double GetSecondDTMHeight() const { return Number("_2nd_DTM_Height"); }
    void SetSecondDTMHeight(double value) { SetNumber("_2nd_DTM_Height", value, Q_LENGTH); }
    double GetSecondDTMHeightDiff() const { return Number("_2nd_DTM_H_Diff"); }
    void SetSecondDTMHeightDiff(double value) { SetNumber("_2nd_DTM_H_Diff", value, Q_LENGTH); }
    const char16_t* GetSecondDTMName() const { return WideText("_2nd_DTM_Name"); }
    void SetSecondDTMName(const char16_t* text) { SetWideText("_2nd_DTM_Name", text); }
    double GetSecondDTMFlowDirection() const { return Number("_2nd_DTM_FlDir"); }
    // The prefix takes 9 characters, so the endings are cut short: "FlDir" for the flow direction
    // and "FlRat" for the ratio. The kinds match those of the first model.
    void SetSecondDTMFlowDirection(double value) { SetNumber("_2nd_DTM_FlDir", value, Q_DIRECTION); }
    double GetSecondDTMFlowRatio() const { return Number("_2nd_DTM_FlRat"); }
    void SetSecondDTMFlowRatio(double value) { SetNumber("_2nd_DTM_FlRat", value, Q_NONE); }

protected:
    // Overrides the base separately from DbDTMPointsAccessorC, as the two classes are siblings. A
    // change in the common fields of one does not reach the other.
    bool UsesField(FieldT field) const override;
};

} // namespace WYM
