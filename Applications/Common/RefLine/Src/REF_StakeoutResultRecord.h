#pragma once
// The reference line records on a stored point, in the generic result of its
// point result beside the stake-out's own keys: where the point was meant to
// be and where it was measured relative to the reference, by offset,
// distance from the start, distance to the end and height offset, in
// metres. "RefLineStakeoutResult" has the design and the staked values,
// "RefLineSurveyResult" the staked ones only. A value that was not computed
// is not written: readers take an absent key as an absent value.
// InitDefaults writes every key of the record with 0, in the order below.
#include "Api/ODM_DbGenericResultAccessor.h"

// The keys of each record, in the record's order: X(attribute); the key is
// "_" followed by the attribute.
#define REF_STAKED_KEYS(X)                                                                                         \
    X(StakedOffset)                                                                                                \
    X(StakedDistStart)                                                                                             \
    X(StakedDistEnd)                                                                                               \
    X(StakedHtOffset)
#define REF_DESIGN_KEYS(X)                                                                                         \
    X(DesignOffset)                                                                                                \
    X(DesignDistStart)                                                                                             \
    X(DesignDistEnd)                                                                                               \
    X(DesignHtOffset)
#define REF_STAKEOUT_RESULT_KEYS(X) REF_DESIGN_KEYS(X) REF_STAKED_KEYS(X)

namespace STO {
class ValueC;
}

namespace REF {

// "RefLineSurveyResult": the measured point relative to the reference.
class DbSurveyResultAccessorC : public ODM::DbGenericResultAccessorC {
public:
    explicit DbSurveyResultAccessorC(ODM::DbGenericResultC* block = nullptr) : ODM::DbGenericResultAccessorC(block) {}

    const char* GetAccessorName() const override;
    void InitDefaults() override;

    // Each setter writes its key when the value is valid and leaves the
    // record as it is otherwise.
#define REF_DECLARE_RESULT_SETTER(Attribute) void Set##Attribute(const STO::ValueC& value);
    REF_STAKED_KEYS(REF_DECLARE_RESULT_SETTER)

protected:
    void PutValid(const char* key, const STO::ValueC& value);
};

// "RefLineStakeoutResult": the stake point and the measured point relative
// to the reference.
class DbStakeoutResultAccessorC : public DbSurveyResultAccessorC {
public:
    explicit DbStakeoutResultAccessorC(ODM::DbGenericResultC* block = nullptr) : DbSurveyResultAccessorC(block) {}

    const char* GetAccessorName() const override;
    void InitDefaults() override;

    REF_DESIGN_KEYS(REF_DECLARE_RESULT_SETTER)
#undef REF_DECLARE_RESULT_SETTER
};

} // namespace REF
