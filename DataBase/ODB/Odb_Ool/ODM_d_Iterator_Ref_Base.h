#pragma once
// Walks the result of a selection on an extent: a thin owner of the
// iterator implementation the storage made (none: the iterator is
// invalid), adding the checks and the transaction mutex around moves.
#include "API_Base.h"

namespace ODM {

class IteratorImplI;

class d_Iterator_Ref_BaseC : public API::ImplObjectC {
public:
    d_Iterator_Ref_BaseC() = default;
    d_Iterator_Ref_BaseC(const d_Iterator_Ref_BaseC&) = delete;
    ~d_Iterator_Ref_BaseC() override;

    // Takes `impl` over, deleting the one held before.
    void set_impl(IteratorImplI* impl);
    IteratorImplI* get_impl() const { return m_impl; }

    virtual d_Iterator_Ref_BaseC& operator=(const d_Iterator_Ref_BaseC& other);
    virtual void reset(bool flag);
    [[nodiscard]] virtual bool not_done() const;
    virtual void advance();
    virtual void step_back();

    void check_impl(const char* caller) const;
    void check_not_done(const char* caller) const;
    void check_pointer(const void* pointer, const char* caller) const;

private:
    IteratorImplI* m_impl = nullptr;
};

// 20003 with `message` when `source` has no implementation to copy.
void checkIteratorCopySource(const d_Iterator_Ref_BaseC& source, const char* message);

} // namespace ODM
