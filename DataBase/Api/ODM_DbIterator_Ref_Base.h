#pragma once
// Base of the iterator handles: walks what an extent or a set selected. A
// new iterator has no selection (20009 for every step) until an extent, a
// set or an assignment gives it one. Steps run under the transaction mutex.
#include "API_Base.h"

namespace ODM {

class d_Iterator_Ref_BaseC;

class DbIterator_Ref_BaseC : public API::BaseC {
public:
    // Wraps `impl` and takes it over.
    explicit DbIterator_Ref_BaseC(API::ImplObjectC* impl);
    ~DbIterator_Ref_BaseC() override = default;

    // To the first element (false) or the last one (true).
    void Reset(bool toEnd);
    [[nodiscard]] bool Not_done() const;
    // 20010 when the iterator stands on no element.
    void Advance();
    void StepBack();

    // 20003 without iterator object.
    [[nodiscard]] d_Iterator_Ref_BaseC* GetImpl() const;

protected:
    DbIterator_Ref_BaseC(const DbIterator_Ref_BaseC& other) : API::BaseC(other) {}
    DbIterator_Ref_BaseC& operator=(const DbIterator_Ref_BaseC&) { return *this; }
};

}  // namespace ODM
