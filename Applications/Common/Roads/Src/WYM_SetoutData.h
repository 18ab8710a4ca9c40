#pragma once
// The value tables of a set-out model: each table answers for a fixed set
// of value ids (WYM_SetoutValueIds.h) and refuses every other id, so that a
// model asks its tables in turn until one answers. A table resets one value
// (InitValue) or all of its values (Init), and it has a data type number by
// which a model resets a whole group.
//
// Decisions:
// - One engine (SetoutValueTableC) holds the values of every table; each
//   table class only names its ids, their types and its reset rules, and
//   overrides an accessor where its values behave specially.
// - Tables copy their values on copy; the polymorphic tables are owned by
//   pointer by their model, which is not copied.
#include "WYM_RoadValues.h"

#include "GMP_Line.h"
#include "GMP_Triangle.h"

#include <vector>

namespace WYM {

class SetoutDataI {
public:
    virtual ~SetoutDataI() = default;
    virtual long GetSetoutDataType() const = 0;
    virtual bool GetChainage(long, ChainageC&) const { return false; }
    virtual bool SetChainage(long, const ChainageC&) { return false; }
    virtual bool GetDouble(long, DoubleC&) const { return false; }
    virtual bool SetDouble(long, const DoubleC&) { return false; }
    virtual bool GetShort(long, ShortC&) const { return false; }
    virtual bool SetShort(long, const ShortC&) { return false; }
    virtual bool GetStr(long, StrC&) const { return false; }
    virtual bool SetStr(long, const StrC&) { return false; }
    virtual bool GetGrade(long, GradeC&) const { return false; }
    virtual bool SetGrade(long, const GradeC&) { return false; }
    virtual bool GetLine(long, GMP::LineC&) const { return false; }
    virtual bool SetLine(long, const GMP::LineC&) { return false; }
    virtual bool GetTriangle(long, GMP::TriangleC&) const { return false; }
    virtual bool SetTriangle(long, const GMP::TriangleC&) { return false; }
    virtual bool GetPt3D(long, Pt3DC&) const { return false; }
    virtual bool SetPt3D(long, const Pt3DC&) { return false; }
    virtual bool InitValue(long) { return false; }
    virtual void Init() {}
};

// The common engine of the tables.
class SetoutValueTableC : public SetoutDataI {
public:
    long GetSetoutDataType() const override { return m_dataType; }
    bool GetChainage(long id, ChainageC& out) const override;
    bool SetChainage(long id, const ChainageC& value) override;
    bool GetDouble(long id, DoubleC& out) const override;
    bool SetDouble(long id, const DoubleC& value) override;
    bool GetShort(long id, ShortC& out) const override;
    bool SetShort(long id, const ShortC& value) override;
    bool GetStr(long id, StrC& out) const override;
    bool SetStr(long id, const StrC& value) override;
    bool GetGrade(long id, GradeC& out) const override;
    bool SetGrade(long id, const GradeC& value) override;
    bool GetLine(long id, GMP::LineC& out) const override;
    bool SetLine(long id, const GMP::LineC& value) override;
    bool GetTriangle(long id, GMP::TriangleC& out) const override;
    bool SetTriangle(long id, const GMP::TriangleC& value) override;
    bool GetPt3D(long id, Pt3DC& out) const override;
    bool SetPt3D(long id, const Pt3DC& value) override;
    bool InitValue(long id) override;
    void Init() override;

protected:
    enum class KindT { Chainage, Double, Short, Str, Grade, Line, Triangle, Pt3D };
    // How a short is kept: with its flag; as a plain number (always read as
    // valid); as a flag that stores 1 for any value other than 0.
    enum class ShortFormT { Flagged, Plain, Bool };
    // What Init does to a value: reset it; make it a valid 0; leave it.
    enum class OnInitT { Reset, ValidZero, Keep };

    struct SlotT {
        long id = 0;
        KindT kind = KindT::Double;
        OnInitT onInit = OnInitT::Reset;
        bool resettable = true; // InitValue accepts the id
        ShortFormT shortForm = ShortFormT::Flagged;
        short shortDefault = 0;
        ChainageC chainage;
        DoubleC number;
        ShortC shortValue;
        StrC text;
        GradeC grade;
        GMP::LineC line;
        GMP::TriangleC triangle;
        Pt3DC point;
    };

    explicit SetoutValueTableC(long dataType) : m_dataType(dataType) {}
    void Add(KindT kind, std::initializer_list<long> ids);
    SlotT* Find(long id, KindT kind);
    const SlotT* Find(long id, KindT kind) const;
    static void Reset(SlotT& slot);

private:
    long m_dataType;
    std::vector<SlotT> m_slots;
};

class SetoutStringlineDataC : public SetoutValueTableC {
public:
    SetoutStringlineDataC();
};

class SetoutCentrelineDataC : public SetoutValueTableC {
public:
    SetoutCentrelineDataC();
    // 50 reads the working corridor of the active road configuration; the
    // stored value is read only by the layer's projection, which takes the
    // working corridor when none was stored (GetProjectionCorridor).
    bool GetDouble(long id, DoubleC& out) const override;
    DoubleC GetProjectionCorridor() const;
};

class SetoutCoordinateDataC : public SetoutValueTableC {
public:
    SetoutCoordinateDataC();
    // 71, 72, 73 read and write the coordinates of the measured position 70.
    bool GetDouble(long id, DoubleC& out) const override;
    bool SetDouble(long id, const DoubleC& value) override;
};

class SetoutBullseyeDataC : public SetoutValueTableC {
public:
    SetoutBullseyeDataC();
};

class SetoutDtmDataC : public SetoutValueTableC {
public:
    SetoutDtmDataC();
};

class Setout2ndDtmDataC : public SetoutValueTableC {
public:
    Setout2ndDtmDataC();
};

class SetoutManDtmDataC : public SetoutValueTableC {
public:
    SetoutManDtmDataC();
};

class SetoutSlopeDataC : public SetoutValueTableC {
public:
    SetoutSlopeDataC();
};

class SetoutXSlopeDataC : public SetoutValueTableC {
public:
    SetoutXSlopeDataC();
    // 141 is a grade also read and written as a double.
    bool GetDouble(long id, DoubleC& out) const override;
    bool SetDouble(long id, const DoubleC& value) override;
};

class SetoutCrownDataC : public SetoutValueTableC {
public:
    SetoutCrownDataC();
};

class SetoutLayerDataC : public SetoutValueTableC {
public:
    SetoutLayerDataC();
};

class SetoutErrorDataC : public SetoutValueTableC {
public:
    SetoutErrorDataC();
};

} // namespace WYM
