#pragma once
// What every concrete filter handle of a kind (see ODM_DbKind.h) shares:
// it wraps one filter object of the object layer's class FilterImpl, a copy
// holds a copy of the source's filter, an assignment copies the parameters,
// and typed() gives the filter object (20003 without one or for another
// class). Derived adds its constructors, its parameters and its Clone.
#include "Api/ODM_DbFilterT.h"

namespace ODM {

template <class Kind, class FilterImpl>
class DbConcreteFilterT : public Kind::Filter {
public:
    // Wraps `impl` and takes it over.
    explicit DbConcreteFilterT(API::ImplObjectC* impl) : Kind::Filter(impl) {}
    DbConcreteFilterT(const DbConcreteFilterT& other) : Kind::Filter(new FilterImpl(*other.typed())) {}
    DbConcreteFilterT& operator=(const DbConcreteFilterT& other)
    {
        if (&other != this) {
            *typed() = *other.typed();
        }
        return *this;
    }
    ~DbConcreteFilterT() override = default;

protected:
    [[nodiscard]] FilterImpl* typed() const
    {
        return this->template typedAs<FilterImpl>();
    }
};

}  // namespace ODM
