#pragma once
// An iterator over typed references to objects of class T, as selections
// on extents and owned-object sets give them. Its public handle comes from
// the iterator handle factory.
#include "ODB/Odb_Ool/ODM_DomainClasses.h"
#include "ODB/Odb_Ool/ODM_HandleFactories.h"
#include "ODB/Odb_Ool/ODM_d_Iterator_Ref_Base.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "ODB/Odb_Dbs/ODM_IteratorImplI.h"

namespace ODM {

// The element type is a typed reference; only that form exists.
template <class RefT>
class d_IteratorC;

template <class T>
class d_IteratorC<d_RefC<T>> : public d_Iterator_Ref_BaseC {
public:
    static constexpr DomainClassIDEnumT c_classId = DomainClassOfT<T>::value;

    d_IteratorC() = default;
    d_IteratorC(const d_IteratorC& other) : d_Iterator_Ref_BaseC()
    {
        checkIteratorCopySource(other, "d_IteratorC<T>::d_IteratorC(const d_IteratorC<T>&)\nCopy source is invalid.\n");
        set_impl(other.get_impl()->clone());
    }
    d_IteratorC& operator=(const d_IteratorC& other)
    {
        if (&other != this) {
            checkIteratorCopySource(other, "d_IteratorC<T>::operator=()\nCopy source is invalid. \n");
            d_Iterator_Ref_BaseC::operator=(other);
        }
        return *this;
    }
    ~d_IteratorC() override = default;

    // The element the iterator stands on: 20009 without implementation,
    // 20010 when it stands on none.
    [[nodiscard]] d_RefC<T> get_element() const
    {
        static constexpr const char* c_caller = "d_IteratorC<T>::get_element()\nThere's no element at current iterator position\n";
        check_impl(c_caller);
        check_not_done(c_caller);
        // Set in place: a step hands out its element with one copy of the id.
        d_RefC<T> element;
        get_impl()->get_element(element);
        element.check_class_id(c_classId);
        return element;
    }
    // The element into `out` and one step on; false, `out` untouched, when
    // the iterator stands on none.
    bool next(d_RefC<T>& out)
    {
        check_impl("d_IteratorC<T>::next\n");
        if (!not_done()) {
            return false;
        }
        out = get_element();
        advance();
        return true;
    }

    API::BaseC* GetApiBase() const override
    {
        if (API::BaseC* handle = API::ImplObjectC::GetApiBase()) {
            return handle;
        }
        return CreateIteratorHandleByClassId(c_classId, const_cast<d_IteratorC*>(this));
    }
};

}  // namespace ODM
