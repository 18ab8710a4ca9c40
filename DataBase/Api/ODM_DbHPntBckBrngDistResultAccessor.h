#pragma once
// The typed view of the result block of a hidden point found by a
// backward bearing and a distance: the keys of the bearing-and-distance
// method under a name of its own, so that either accessor reads what the
// other wrote.
#include "Api/ODM_DbHPntBrngDistResultAccessor.h"

namespace ODM {

class DbHPntBckBrngDistResultAccessorC : public DbHPntBrngDistResultAccessorC {
public:
    explicit DbHPntBckBrngDistResultAccessorC(DbGenericResultC* block = nullptr) : DbHPntBrngDistResultAccessorC(block)
    {
    }
    DbHPntBckBrngDistResultAccessorC(const DbHPntBckBrngDistResultAccessorC& other) = default;
    DbHPntBckBrngDistResultAccessorC& operator=(const DbHPntBckBrngDistResultAccessorC& other) = default;
    ~DbHPntBckBrngDistResultAccessorC() override = default;

    // "HPntBckBrngDistPointResult".
    const char* GetAccessorName() const override { return "HPntBckBrngDistPointResult"; }
};

}  // namespace ODM
