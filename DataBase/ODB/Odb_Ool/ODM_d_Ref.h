#pragma once
// A reference to a persistent object of class T: an untyped reference that
// knows its class id and refuses (20005) an id or an object of another
// class. Its public handle comes from the reference handle factory.
//
// get() loads the object and views it as T (null for a null reference, an
// object gone in this transaction, or one of another class): an object made
// as a T by its type alone, any other through the full cast (another class
// stored under the same class id, a class derived from T). operator->
// is for references known to point at a T: instead of handing out null it
// raises 20014 when there is no object and 20005 when the object is of
// another class.
#include "ODB/Odb_Ool/ODM_DomainClasses.h"
#include "ODB/Odb_Ool/ODM_HandleFactories.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

#include <typeinfo>
#include <utility>

namespace ODM {

// Raises `code` for a typed reference that cannot give its object.
[[noreturn]] void raiseTypedReferenceError(unsigned long code, unsigned long line);

template <class T>
class d_RefC : public d_Ref_AnyC {
public:
    static constexpr DomainClassIDEnumT c_classId = DomainClassOfT<T>::value;

    d_RefC() = default;
    d_RefC(const d_RefC& other) = default;
    d_RefC(d_RefC&& other) noexcept = default;
    d_RefC(const d_Ref_AnyC& other) : d_Ref_AnyC(other) { check_class_id(c_classId); }
    explicit d_RefC(T* object) { assign_object(object, c_classId); }
    explicit d_RefC(d_ObjectC::ObjectIdC id) : d_Ref_AnyC(std::move(id)) { check_class_id(c_classId); }
    d_RefC& operator=(const d_RefC& other) = default;
    d_RefC& operator=(d_RefC&& other) noexcept = default;
    d_RefC& operator=(const d_Ref_AnyC& other)
    {
        other.check_class_id(c_classId);
        d_Ref_AnyC::operator=(other);
        return *this;
    }
    d_RefC& operator=(T* object)
    {
        assign_object(object, c_classId);
        return *this;
    }
    ~d_RefC() override = default;

    [[nodiscard]] T* get() const { return viewed(get_object()); }
    T* operator->() const
    {
        d_ObjectC* object = get_object();
        if (object == nullptr) {
            raiseTypedReferenceError(20014, __LINE__);
        }
        T* typed = viewed(object);
        if (typed == nullptr) {
            raiseTypedReferenceError(20005, __LINE__);
        }
        return typed;
    }

    API::BaseC* GetApiBase() const override
    {
        if (API::BaseC* handle = API::ImplObjectC::GetApiBase()) {
            return handle;
        }
        return CreateRefHandleByClassId(c_classId, const_cast<d_RefC*>(this));
    }

private:
    static T* viewed(d_ObjectC* object)
    {
        if (object != nullptr && typeid(*object) == typeid(T)) [[likely]] {
            return static_cast<T*>(object);
        }
        return dynamic_cast<T*>(object);
    }
};

}  // namespace ODM
