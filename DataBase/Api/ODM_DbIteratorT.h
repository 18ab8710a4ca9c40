#pragma once
// The iterator handle of a kind (see ODM_DbKind.h). Copies stand where the
// source stands and then move on their own (20003 for a source without
// selection).
#include "Api/ODM_DbHandleError.h"
#include "Api/ODM_DbIterator_Ref_Base.h"
#include "ODB/Odb_Ool/ODM_d_Iterator.h"

namespace ODM {

template <class Kind>
class DbIteratorT : public DbIterator_Ref_BaseC {
public:
    using Impl = typename Kind::Impl;
    using Ref = typename Kind::Ref;
    using IteratorImpl = d_IteratorC<d_RefC<Impl>>;

    // Without selection.
    DbIteratorT() : DbIterator_Ref_BaseC(new IteratorImpl()) {}
    // Wraps `impl` and takes it over.
    explicit DbIteratorT(API::ImplObjectC* impl) : DbIterator_Ref_BaseC(impl) {}
    DbIteratorT(const DbIteratorT& other) : DbIterator_Ref_BaseC(new IteratorImpl(*other.GetImpl())) {}
    DbIteratorT& operator=(const DbIteratorT& other)
    {
        if (&other != this) {
            *GetImpl() = *other.GetImpl();
        }
        return *this;
    }
    ~DbIteratorT() override = default;

    [[nodiscard]] IteratorImpl* GetImpl() const
    {
        return checkedKindImpl<IteratorImpl>(API::BaseC::GetImpl(), Kind::c_name, "Iterator", __LINE__);
    }

    // The element the iterator stands on: 20009 without selection, 20010
    // when it stands on none.
    [[nodiscard]] Ref GetElement() const { return Ref(new d_RefC<Impl>(GetImpl()->get_element())); }
    // The element into `out` and one step on; false, `out` unchanged, when
    // the iterator stands on none.
    bool Next(Ref& out)
    {
        d_RefC<Impl> element;
        if (!GetImpl()->next(element)) {
            return false;
        }
        out = Ref(new d_RefC<Impl>(element));
        return true;
    }
};

}  // namespace ODM
