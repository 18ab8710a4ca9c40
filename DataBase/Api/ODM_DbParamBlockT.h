#pragma once
// The handle of one kind of parameter block, shared by the projection and
// the transformation families: Base is the family's handle base (it holds
// the block and names the source of its errors), Block the kind's block
// class and Derived the handle class.
#include "API_Base.h"
#include "Api/ODM_DbHandleError.h"

namespace ODM {

template <class Derived, class Base, class Block>
class DbParamBlockT : public Base {
public:
    // A block of the kind with its defaults.
    DbParamBlockT() : Base(new Block()) {}
    // Wraps `impl` and takes it over.
    explicit DbParamBlockT(API::ImplObjectC* impl) : Base(impl) {}
    // A new block with the source's values (references included).
    DbParamBlockT(const DbParamBlockT& other) : Base(new Block(*other.GetImpl())) {}
    DbParamBlockT& operator=(const DbParamBlockT& other)
    {
        if (&other != this) {
            *GetImpl() = *other.GetImpl();
        }
        return *this;
    }
    ~DbParamBlockT() override = default;

    [[nodiscard]] Base* Clone() const override { return new Derived(static_cast<const Derived&>(*this)); }

    // 20003 without block or for a block of another kind.
    [[nodiscard]] Block* GetImpl() const
    {
        return checkedImpl<Block>(API::BaseC::GetImpl(), Base::c_source, __LINE__);
    }
};

}  // namespace ODM
