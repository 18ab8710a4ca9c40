#pragma once
// The storage's side of an iterator over the result of a selection, owned
// by the object layer's iterator, which adds the checks and the locks
// around it.
namespace ODM {

class d_Ref_AnyC;

class IteratorImplI {
public:
    virtual ~IteratorImplI() = default;

    // A copy standing on the same element.
    [[nodiscard]] virtual IteratorImplI* clone() const = 0;
    // Back to the first element.
    virtual void reset(bool flag) = 0;
    // Whether the iterator stands on an element.
    [[nodiscard]] virtual bool not_done() const = 0;
    virtual void advance() = 0;
    virtual void stepBack() = 0;
    // A reference to the element the iterator stands on.
    virtual void get_element(d_Ref_AnyC& out) = 0;

protected:
    IteratorImplI() = default;
    IteratorImplI(const IteratorImplI&) = default;
    IteratorImplI& operator=(const IteratorImplI&) = default;
};

}  // namespace ODM
