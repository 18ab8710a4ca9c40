#pragma once
// Copying what an iterator that walks selections of its own holds: its
// owned extents and its per-class iterators, which may not have been set
// up yet.
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Iterator.h"

#include <memory>

namespace ODM {

// A new extent like `extent`, or null for none.
template <class T>
std::unique_ptr<d_ExtentC<T>> copyOfExtent(const std::unique_ptr<d_ExtentC<T>>& extent)
{
    return extent ? std::make_unique<d_ExtentC<T>>(*extent) : nullptr;
}

// `target` takes the selection and position of `source`, or none when
// `source` was never set up.
template <class T>
void copySelection(d_IteratorC<d_RefC<T>>& target, const d_IteratorC<d_RefC<T>>& source)
{
    if (source.get_impl() != nullptr) {
        target = source;
    } else {
        target.set_impl(nullptr);
    }
}

}  // namespace ODM
