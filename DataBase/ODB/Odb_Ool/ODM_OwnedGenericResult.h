#pragma once
// The one generic result block a persistent object may keep (a feature's,
// a feature relation's, a feature result's), with the block's capacity
// limit of its class. The object embeds it and binds it to itself; it
// observes the block for its owner: the first change of a clean block
// marks the owner modified, a block deleted from outside leaves the owner
// modified and without block.
//
// The limit holds for every block the owner keeps: one made on demand has
// that capacity, one handed over with a larger capacity is refused (20020)
// before the owner is marked, and copies (owner copies and assignment) are
// made with the owner's capacity, so a block copied from a larger one does
// not lift the limit (20020 when its values do not fit).
#include "ODB/Odb_Ool/ODM_GenericResultObserver.h"

#include <cstdint>
#include <memory>

namespace ODM {

class d_ObjectC;
class GenericResultC;

class OwnedGenericResultC : public GenericResultObserverI {
public:
    OwnedGenericResultC(const OwnedGenericResultC&) = delete;
    OwnedGenericResultC& operator=(const OwnedGenericResultC&) = delete;
    ~OwnedGenericResultC() override { release(); }

    // The block; when there is none, a new one of this name is made (the
    // owner marked modified). The name of an existing block is not looked at.
    [[nodiscard]] GenericResultC* get(const char* name);
    [[nodiscard]] GenericResultC* peek() const { return m_block; }
    // Takes `block` over (null drops the block); the owner is marked
    // modified. 20020, nothing changed, for a capacity over the limit.
    void set(GenericResultC* block);
    // A copy of the source's block with this limit (null when it has none),
    // for an assignment to take with replace; 20020 when the source's values
    // do not fit the limit.
    [[nodiscard]] std::unique_ptr<GenericResultC> copyOf(const OwnedGenericResultC& source) const;
    // Puts `block` (null for none) in place of the block without marking
    // the owner: a copy from copyOf, or a block a storage read (unchecked).
    void replace(std::unique_ptr<GenericResultC> block);
    // Detaches and deletes the block.
    void release();
    // After the owner was stored: the next change of the block marks it.
    void clearModified();
    // Before the owner is written: 20015 for a reference value of another
    // job than the owner's; then the values take the numbers of the objects
    // they name. False while a value names an object without number.
    bool syncReferences();

    // The limit of the owner's class.
    [[nodiscard]] virtual uint32_t getCapacity() const = 0;

    void genericResultChanged(int kind, GenericResultC* block) override;

protected:
    explicit OwnedGenericResultC(d_ObjectC& owner) : m_owner(owner) {}

private:
    d_ObjectC& m_owner;
    GenericResultC* m_block = nullptr;
};

// The block of an owner whose class limits it to Capacity bytes. The limit
// belongs to the class, so no object holds a copy of it: every loaded
// object is that much smaller.
template <uint32_t Capacity>
class OwnedGenericResultT final : public OwnedGenericResultC {
public:
    explicit OwnedGenericResultT(d_ObjectC& owner) : OwnedGenericResultC(owner) {}
    // A copy of the source's block (if any) for a copy of its owner: not
    // modified, observed by this one.
    OwnedGenericResultT(d_ObjectC& owner, const OwnedGenericResultT& source) : OwnedGenericResultC(owner)
    {
        replace(copyOf(source));
    }

    uint32_t getCapacity() const override { return Capacity; }
};

}  // namespace ODM
