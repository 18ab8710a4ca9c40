/*
 * Gives road records typed getters and setters over one generic result block. DbRoadAccessorC
 * converts between C++ types and stored values; the header classes put named text pairs on top of
 * it, while the points class leads its doubles through one private Get and Set, where a field
 * number picks the key. A record is given its block at construction, can be filled with
 * InitDefaults, and is then written and read value by value under the same keys. Returned texts
 * live in buffers inside the accessor, so they must not outlive it.
 */
#pragma once
// The road records' common accessors: typed views of the key/value blocks
// (generic results) the roads application keeps in the job, every key
// beginning with an underscore and written through the framework path.
// - DbHeaderAccessorBaseC: the job names of a set-out run's header;
// - DbHeaderAccessorC ("WYMHeader"): the base's names and the run's kind text;
// - DbPointsAccessorC ("WYMPoints"): the 32 values every stored set-out
//   point carries.
// The set-out types' own records derive from the last two
// (WYM_DbSetoutRecords.h).
//
// Decisions:
// - Texts are the house's UTF-16 (char16_t); a getter's pointer stays valid
//   until the next text read through the same accessor. A text getter on a
//   value that is not a text gives the empty text; an absent key gives the
//   empty text, an absent number 0.
// - A derived accessor may switch a common field off (Uses... false): its
//   setter then stores nothing and its getter answers 0 or the empty text
//   without reading the block, and InitDefaults writes nothing for it.
// - Doubles carry quantity kind 1 (lengths), 9 (directions, inclinations)
//   or 0 as their table gives; the accessor never owns its block and is
//   not copied.
#include "Api/ODM_DbGenericResultAccessor.h"

#include <string>

namespace WYM {

// The field helpers every road accessor shares.
class DbRoadAccessorC : public ODM::DbGenericResultAccessorC {
public:
    // The derived classes let the block default to null, so an accessor can exist without one; the
    // setters defined for the typed values call AssertPointer before they use it.
    explicit DbRoadAccessorC(ODM::DbGenericResultC* block) : DbGenericResultAccessorC(block) {}
    // Deleting the copy also leaves no implicit move, so accessors are handed on by reference or
    // pointer.
    DbRoadAccessorC(const DbRoadAccessorC&) = delete;
    DbRoadAccessorC& operator=(const DbRoadAccessorC&) = delete;

protected:
    // The numbers are cast straight to the framework's quantity kinds and must stay equal to them.
    enum QuantityT { Q_NONE = 0, Q_LENGTH = 1, Q_TIME = 4, Q_DIRECTION = 9 };
    double Number(const char* key) const { return GetDoubleValue(key); }
    // The kind is stored along with the value, but Number returns the bare double, so the caller
    // has to know the unit.
    void SetNumber(const char* key, double value, QuantityT quantity);
    // The wide texts share one buffer: a caller that needs the project name and the road job name
    // together must copy the first before it asks for the second.
    const char16_t* WideText(const char* key) const;
    // A null text is stored as an empty one; it does not leave the old text in place.
    void SetWideText(const char* key, const char16_t* text);
    // Reads only what SetNarrowText's type of value holds: a text written with SetWideText under
    // the same key comes back empty, so a key must stay with one of the two pairs.
    const char* NarrowText(const char* key) const;
    void SetNarrowText(const char* key, const char* text);
    // Bytes go through the framework's kind value calls, not through a variant built here, so a
    // key written with SetByte should be read with Byte.
    unsigned char Byte(const char* key) const { return GetKindValue(key); }
    void SetByte(const char* key, unsigned char value) { SetKindValue(key, value); }
    // 32-bit signed (type 5), 32-bit unsigned (6), 16-bit unsigned (4) and
    // flags (11); 0 or false for an absent key.
    long Long(const char* key) const;
    void SetLong(const char* key, long value);
    unsigned long ULong(const char* key) const;
    void SetULong(const char* key, unsigned long value);
    unsigned short UShort(const char* key) const;
    void SetUShort(const char* key, unsigned short value);
    // False can mean a stored false or an absent key; ask Has where the difference matters.
    bool Flag(const char* key) const;
    void SetFlag(const char* key, bool value);
    // Lets a record choose its own answer for an absent key, as the project information does when
    // it reads a missing device as 2.
    bool Has(const char* key) const;

private:
    // Mutable because the const text getters fill them. Wide and narrow reads do not disturb each
    // other, but even const text reads change the accessor, so two threads must not read texts
    // through the same one at once.
    mutable std::u16string m_wide;
    mutable std::string m_narrow;
};

// The names are independent texts: setting one changes no other, and nothing here checks that a
// job of that name exists. The pairs are virtual, so a derived header can replace how a name is
// kept.
class DbHeaderAccessorBaseC : public DbRoadAccessorC {
public:
    // The strings are what is stored in the job, so changing one hides values written earlier.
    // This DTM key is not the project information's "_DTMJobName", whereas "_RoadJobName" is also
    // the road job information's key; in one block those two would overwrite each other.
    static constexpr const char* c_szKEY_DTM_JOB_NAME = "_DTM_JobName";
    static constexpr const char* c_szKEY_PROJECT_NAME = "_ProjectName";
    static constexpr const char* c_szKEY_ROAD_JOB_NAME = "_RoadJobName";
    static constexpr const char* c_szKEY_TUNNEL_JOB_NAME = "_TunnelJobName";

    // Explicit, so that a bare block pointer is not silently taken for an accessor.
    explicit DbHeaderAccessorBaseC(ODM::DbGenericResultC* block = nullptr) : DbRoadAccessorC(block) {}
    const char* GetAccessorName() const override { return "RoadHeaderBase"; }
    // Overwrites names already in the block, so it has to run before the real ones are set.
    void InitDefaults() override;

    virtual const char16_t* GetDtmJobName() const { return WideText(c_szKEY_DTM_JOB_NAME); }
    virtual void SetDtmJobName(const char16_t* name) { SetWideText(c_szKEY_DTM_JOB_NAME, name); }
    virtual const char16_t* GetProjectName() const { return WideText(c_szKEY_PROJECT_NAME); }
    virtual void SetProjectName(const char16_t* name) { SetWideText(c_szKEY_PROJECT_NAME, name); }
    virtual const char16_t* GetRoadJobName() const { return WideText(c_szKEY_ROAD_JOB_NAME); }
    virtual void SetRoadJobName(const char16_t* name) { SetWideText(c_szKEY_ROAD_JOB_NAME, name); }
    virtual const char16_t* GetTunnelJobName() const { return WideText(c_szKEY_TUNNEL_JOB_NAME); }
    virtual void SetTunnelJobName(const char16_t* name) { SetWideText(c_szKEY_TUNNEL_JOB_NAME, name); }
};

// The run's kind is a narrow text, unlike the job names, so its pointer stays valid while the
// names are read.
class DbHeaderAccessorC : public DbHeaderAccessorBaseC {
public:
    // The stored key says "_TaskType", not set-out type; look for that string when checking a
    // block's contents.
    static constexpr const char* c_szKEY_SETOUT_TYPE = "_TaskType";

    explicit DbHeaderAccessorC(ODM::DbGenericResultC* block = nullptr) : DbHeaderAccessorBaseC(block) {}
    const char* GetAccessorName() const override { return "WYMHeader"; }
    void InitDefaults() override;

    virtual const char* GetSetoutType() const { return NarrowText(c_szKEY_SETOUT_TYPE); }
    virtual void SetSetoutType(const char* text) { SetNarrowText(c_szKEY_SETOUT_TYPE, text); }
};

// Doubles are found by field number, while the line type and cut/fill have their own byte and text
// paths. A new double field needs an enumerator, a key, a table row at the same position in the
// .cpp file and a named pair below.
class DbPointsAccessorC : public DbRoadAccessorC {
public:
    // The common fields in their order (1 to 32).
    enum FieldT : int {
        // The numbers tie each field to its table row. A field inserted here without its row at
        // the same place shifts the later ones, which would then read and write under a
        // neighbour's key.
        F_CENTRE_LINE_GRADE = 1, F_CENTRE_LINE_HEIGHT, F_CENTRE_LINE_RADIUS, F_CENTRE_LINE_TANGENT,
        F_CENTRE_LINE_TYPE, F_CHAINAGE_INCREMENT, F_CURRENT_CHAINAGE, F_CUT_FILL, F_DEFINED_CHAINAGE,
        F_DELTA_CHAINAGE, F_DELTA_HEIGHT, F_DELTA_OFFSET, F_DESIGN_POINT_EASTING, F_DESIGN_POINT_ELL_HEIGHT,
        F_DESIGN_POINT_NORTHING, F_DESIGN_POINT_ORTHO_HEIGHT, F_HEIGHT_DIFF_CENTRE_LINE, F_NEAREST_TANGENT_POINT,
        F_OFFSET_CENTRE_LINE, F_STAKE_HEIGHT_DIFF, F_STAKE_OFFSET, F_STAKE_DIFF_1D, F_STAKE_DIFF_2D, F_STAKE_DIFF_3D,
        F_STAKE_DIFF_EASTING, F_STAKE_DIFF_HEIGHT, F_STAKE_DIFF_NORTHING, F_CURRENT_DESIGN_POINT_EASTING,
        F_CURRENT_DESIGN_POINT_NORTHING, F_CURRENT_DESIGN_POINT_HEIGHT, F_DIR_TO_POINT, F_DIST_TO_POINT,
        // Equal to the last field, not one past it, so it serves both as the table's size and as
        // the inclusive end of the loop in InitDefaults. A field added at the end must take over
        // this value.
        F_COUNT = F_DIST_TO_POINT
    };
    // These strings are the stored names and must stay as they are for existing records to be
    // readable. Several are shorter than their constants.
    static constexpr const char* c_szKEY_CENTRE_LINE_GRADE = "_CentreLineGrade";
    static constexpr const char* c_szKEY_CENTRE_LINE_HEIGHT = "_CLineHeight";
    static constexpr const char* c_szKEY_CENTRE_LINE_RADIUS = "_CLineRadius";
    static constexpr const char* c_szKEY_CENTRE_LINE_TANGENT = "_CLineTangent";
    static constexpr const char* c_szKEY_CENTRE_LINE_TYPE = "_CLineType";
    static constexpr const char* c_szKEY_CHAINAGE_INCREMENT = "_ChainageInc";
    static constexpr const char* c_szKEY_CURRENT_CHAINAGE = "_CurrentChainage";
    static constexpr const char* c_szKEY_CUT_FILL = "_CutFill";
    static constexpr const char* c_szKEY_DEFINED_CHAINAGE = "_DefinedChainage";
    static constexpr const char* c_szKEY_DELTA_CHAINAGE = "_DeltaChainage";
    static constexpr const char* c_szKEY_DELTA_HEIGHT = "_DeltaHeight";
    static constexpr const char* c_szKEY_DELTA_OFFSET = "_DeltaOffset";
    // The design point keys do not share one prefix ("_DesignPt" here, "_DesPt" for the northing
    // and heights), so they cannot be built from a pattern.
    static constexpr const char* c_szKEY_DESIGN_POINT_EASTING = "_DesignPtEasting";
    static constexpr const char* c_szKEY_DESIGN_POINT_ELL_HEIGHT = "_DesPtEllHeight";
    static constexpr const char* c_szKEY_DESIGN_POINT_NORTHING = "_DesPtNorthing";
    static constexpr const char* c_szKEY_DESIGN_POINT_ORTHO_HEIGHT = "_DesPtOrtHeight";
    static constexpr const char* c_szKEY_HEIGHT_DIFF_CENTRE_LINE = "_HeightDiffCLine";
    static constexpr const char* c_szKEY_NEAREST_TANGENT_POINT = "_NearestTangPt";
    static constexpr const char* c_szKEY_OFFSET_CENTRE_LINE = "_OffsetCLine";
    static constexpr const char* c_szKEY_STAKE_HEIGHT_DIFF = "_StakeHeightDiff";
    static constexpr const char* c_szKEY_STAKE_OFFSET = "_StakeOffset";
    static constexpr const char* c_szKEY_STAKE_DIFF_1D = "_StakeDiff1D";
    static constexpr const char* c_szKEY_STAKE_DIFF_2D = "_StakeDiff2D";
    static constexpr const char* c_szKEY_STAKE_DIFF_3D = "_StakeDiff3D";
    static constexpr const char* c_szKEY_STAKE_DIFF_EASTING = "_StakeDiffEast";
    static constexpr const char* c_szKEY_STAKE_DIFF_HEIGHT = "_StakeDiffHeight";
    static constexpr const char* c_szKEY_STAKE_DIFF_NORTHING = "_StakeDiffNorth";
    static constexpr const char* c_szKEY_CURRENT_DESIGN_POINT_EASTING = "_CurrDesEast";
    static constexpr const char* c_szKEY_CURRENT_DESIGN_POINT_NORTHING = "_CurrDesNorth";
    static constexpr const char* c_szKEY_CURRENT_DESIGN_POINT_HEIGHT = "_CurrDesHeight";
    static constexpr const char* c_szKEY_DIR_TO_POINT = "_DirToPoint";
    static constexpr const char* c_szKEY_DIST_TO_POINT = "_DistToPoint";

    explicit DbPointsAccessorC(ODM::DbGenericResultC* block = nullptr) : DbRoadAccessorC(block) {}
    const char* GetAccessorName() const override { return "WYMPoints"; }
    // Replaces values already stored with the table's samples, for example 340 under
    // "_CLineHeight", so call it before the measured values are set.
    void InitDefaults() override;

    // Stored with kind 9, like the tangent and the direction to the point; the other doubles are
    // lengths of kind 1. No unit is converted on the way in or out.
    double GetCentreLineGrade() const { return Get(F_CENTRE_LINE_GRADE); }
    void SetCentreLineGrade(double v) { Set(F_CENTRE_LINE_GRADE, v); }
    double GetCentreLineHeight() const { return Get(F_CENTRE_LINE_HEIGHT); }
    void SetCentreLineHeight(double v) { Set(F_CENTRE_LINE_HEIGHT, v); }
    double GetCentreLineRadius() const { return Get(F_CENTRE_LINE_RADIUS); }
    void SetCentreLineRadius(double v) { Set(F_CENTRE_LINE_RADIUS, v); }
    double GetCentreLineTangent() const { return Get(F_CENTRE_LINE_TANGENT); }
    void SetCentreLineTangent(double v) { Set(F_CENTRE_LINE_TANGENT, v); }
    // A 0 can be the stored type, which is also the default, or the answer for a record that does
    // not keep the field.
    unsigned char GetCentreLineType() const;
    void SetCentreLineType(unsigned char type);
    double GetChainageIncrement() const { return Get(F_CHAINAGE_INCREMENT); }
    void SetChainageIncrement(double v) { Set(F_CHAINAGE_INCREMENT, v); }
    double GetCurrentChainage() const { return Get(F_CURRENT_CHAINAGE); }
    void SetCurrentChainage(double v) { Set(F_CURRENT_CHAINAGE, v); }
    // The pointer leads into the narrow text buffer and ends with the next narrow read.
    const char* GetCutFill() const;
    // Any text is stored as given; it is not checked against a list of words.
    void SetCutFill(const char* text);
    double GetDefinedChainage() const { return Get(F_DEFINED_CHAINAGE); }
    void SetDefinedChainage(double v) { Set(F_DEFINED_CHAINAGE, v); }
    double GetDeltaChainage() const { return Get(F_DELTA_CHAINAGE); }
    void SetDeltaChainage(double v) { Set(F_DELTA_CHAINAGE, v); }
    double GetDeltaHeight() const { return Get(F_DELTA_HEIGHT); }
    void SetDeltaHeight(double v) { Set(F_DELTA_HEIGHT, v); }
    double GetDeltaOffset() const { return Get(F_DELTA_OFFSET); }
    void SetDeltaOffset(double v) { Set(F_DELTA_OFFSET, v); }
    double GetDesignPointEasting() const { return Get(F_DESIGN_POINT_EASTING); }
    void SetDesignPointEasting(double v) { Set(F_DESIGN_POINT_EASTING, v); }
    // The ellipsoidal and orthometric heights are separate values: setting one does not derive the
    // other, so a caller that knows both must set both.
    double GetDesignPointEllHeight() const { return Get(F_DESIGN_POINT_ELL_HEIGHT); }
    void SetDesignPointEllHeight(double v) { Set(F_DESIGN_POINT_ELL_HEIGHT, v); }
    double GetDesignPointNorthing() const { return Get(F_DESIGN_POINT_NORTHING); }
    void SetDesignPointNorthing(double v) { Set(F_DESIGN_POINT_NORTHING, v); }
    double GetDesignPointOrthoHeight() const { return Get(F_DESIGN_POINT_ORTHO_HEIGHT); }
    void SetDesignPointOrthoHeight(double v) { Set(F_DESIGN_POINT_ORTHO_HEIGHT, v); }
    double GetHeightDiffCentreLine() const { return Get(F_HEIGHT_DIFF_CENTRE_LINE); }
    void SetHeightDiffCentreLine(double v) { Set(F_HEIGHT_DIFF_CENTRE_LINE, v); }
    double GetNearestTangentPoint() const { return Get(F_NEAREST_TANGENT_POINT); }
    void SetNearestTangentPoint(double v) { Set(F_NEAREST_TANGENT_POINT, v); }
    double GetOffsetCentreLine() const { return Get(F_OFFSET_CENTRE_LINE); }
    void SetOffsetCentreLine(double v) { Set(F_OFFSET_CENTRE_LINE, v); }
    // Not to be confused with GetStakeDiffHeight below: this is field 20 under "_StakeHeightDiff",
    // that one field 26 under "_StakeDiffHeight".
    double GetStakeHeightDiff() const { return Get(F_STAKE_HEIGHT_DIFF); }
    void SetStakeHeightDiff(double v) { Set(F_STAKE_HEIGHT_DIFF, v); }
    double GetStakeOffset() const { return Get(F_STAKE_OFFSET); }
    void SetStakeOffset(double v) { Set(F_STAKE_OFFSET, v); }
    // The stake differences are stored as given and never computed from one another: setting 3
    // east and 4 north does not make the 2D difference 5. The writer has to keep them consistent.
    double GetStakeDiff1D() const { return Get(F_STAKE_DIFF_1D); }
    void SetStakeDiff1D(double v) { Set(F_STAKE_DIFF_1D, v); }
    double GetStakeDiff2D() const { return Get(F_STAKE_DIFF_2D); }
    void SetStakeDiff2D(double v) { Set(F_STAKE_DIFF_2D, v); }
    double GetStakeDiff3D() const { return Get(F_STAKE_DIFF_3D); }
    void SetStakeDiff3D(double v) { Set(F_STAKE_DIFF_3D, v); }
    double GetStakeDiffEasting() const { return Get(F_STAKE_DIFF_EASTING); }
    void SetStakeDiffEasting(double v) { Set(F_STAKE_DIFF_EASTING, v); }
    double GetStakeDiffHeight() const { return Get(F_STAKE_DIFF_HEIGHT); }
    void SetStakeDiffHeight(double v) { Set(F_STAKE_DIFF_HEIGHT, v); }
    double GetStakeDiffNorthing() const { return Get(F_STAKE_DIFF_NORTHING); }
    void SetStakeDiffNorthing(double v) { Set(F_STAKE_DIFF_NORTHING, v); }
    // Kept under its own keys, apart from the design point above; writing one leaves the other
    // unchanged.
    double GetCurrentDesignPointEasting() const { return Get(F_CURRENT_DESIGN_POINT_EASTING); }
    void SetCurrentDesignPointEasting(double v) { Set(F_CURRENT_DESIGN_POINT_EASTING, v); }
    double GetCurrentDesignPointNorthing() const { return Get(F_CURRENT_DESIGN_POINT_NORTHING); }
    void SetCurrentDesignPointNorthing(double v) { Set(F_CURRENT_DESIGN_POINT_NORTHING, v); }
    double GetCurrentDesignPointHeight() const { return Get(F_CURRENT_DESIGN_POINT_HEIGHT); }
    void SetCurrentDesignPointHeight(double v) { Set(F_CURRENT_DESIGN_POINT_HEIGHT, v); }
    double GetDirToPoint() const { return Get(F_DIR_TO_POINT); }
    void SetDirToPoint(double v) { Set(F_DIR_TO_POINT, v); }
    double GetDistToPoint() const { return Get(F_DIST_TO_POINT); }
    void SetDistToPoint(double v) { Set(F_DIST_TO_POINT, v); }

protected:
    // Whether the set-out type's record keeps the common field.
    virtual bool UsesField(FieldT) const { return true; }

private:
    // Asks UsesField on each call, so an override takes effect without any registration.
    double Get(FieldT field) const;
    // Takes the quantity kind from the table, not from the caller. SetCurrentChainage(579.789),
    // for example, passes field 7, finds row 6 and stores the value under "_CurrentChainage" with
    // kind 1.
    void Set(FieldT field, double value);
};

} // namespace WYM
