#pragma once
// The generic result blocks a persistent object may keep (an application's
// settings and results, the one block of a technical point, a point result,
// a measurement, a feature, a feature relation, a feature result, a job
// attachment), with the block capacity limit of its class. The class derives
// from OwnedGenericResultsT once, whatever the number of its blocks, and so
// observes them: the first change of a clean block marks the object
// modified, a block deleted from outside leaves the object modified and
// without that block.
//
// The limit holds for every block the owner keeps: one made on demand has
// that capacity, one handed over with a larger capacity is refused (20020)
// before the owner is marked, and copies (owner copies and assignment) are
// made with the owner's capacity, so a block copied from a larger one does
// not lift the limit (20020 when its values do not fit).
#include "ODB/Odb_Ool/ODM_GenericResultObserver.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

namespace ODM {

class d_ObjectC;
class GenericResultC;

class OwnedGenericResultsC : public GenericResultObserverI {
public:
    OwnedGenericResultsC& operator=(const OwnedGenericResultsC&) = delete;

    void genericResultChanged(int kind, GenericResultC* block) final;

protected:
    OwnedGenericResultsC() = default;
    // The blocks are the copy's to make (copyBlocksOf).
    OwnedGenericResultsC(const OwnedGenericResultsC&) : GenericResultObserverI() {}
    ~OwnedGenericResultsC() override = default;

    // The block of `slot`; when there is none, a new one of this name is
    // made (the owner marked modified). The name of an existing block is not
    // looked at.
    [[nodiscard]] GenericResultC* getBlock(const char* name, std::size_t slot = 0);
    // Takes `block` over (null drops the block); the owner is marked
    // modified. 20020, nothing changed, for a capacity over the limit.
    void setBlock(GenericResultC* block, std::size_t slot = 0);
    // A copy of the source's block with this limit (null when it has none),
    // for an assignment to take with replaceBlock; 20020 when the source's
    // values do not fit the limit.
    [[nodiscard]] std::unique_ptr<GenericResultC> copyOfBlock(const OwnedGenericResultsC& source,
                                                              std::size_t slot = 0) const;
    // For a copy of the owner: copies of every block of `source`, not
    // modified; 20020, none kept, when one's values do not fit the limit.
    void copyBlocksOf(const OwnedGenericResultsC& source);
    // After the owner was stored: the next change of a block marks it.
    void clearBlocksModified();
    // Before the owner is written, the last slot's block first: 20015 for a
    // reference value of another job than the owner's; then the values take
    // the numbers of the objects they name. False while a value names an
    // object without number.
    [[nodiscard]] bool syncBlockReferences();

    // Puts `block` (null for none) in place of `held` and observes it; the
    // block held before is detached and deleted.
    void replaceHeld(GenericResultC*& held, std::unique_ptr<GenericResultC> block);

private:
    // The limit of the owner's class.
    [[nodiscard]] virtual uint32_t blockCapacity() const = 0;
    [[nodiscard]] virtual d_ObjectC& owningObject() = 0;
    [[nodiscard]] virtual std::span<GenericResultC* const> blocks() const = 0;
    [[nodiscard]] virtual std::span<GenericResultC*> blocks() = 0;
};

// The base of an owner class of `Count` blocks, each at most
// Owner::c_blockCapacity bytes: one observer and the block pointers, nothing
// more in every loaded object. What a loaded object's life takes (a block
// the storage read, and freeing it) runs here, without a virtual call.
template <class Owner, std::size_t Count = 1>
class OwnedGenericResultsT : public OwnedGenericResultsC {
protected:
    OwnedGenericResultsT() = default;
    OwnedGenericResultsT(const OwnedGenericResultsT& source) : OwnedGenericResultsC(source) { copyBlocksOf(source); }
    ~OwnedGenericResultsT() override { releaseBlocks(); }

    [[nodiscard]] GenericResultC* peekBlock(std::size_t slot = 0) const { return m_blocks[slot]; }
    // Puts `block` (null for none) in place of the block without marking
    // the owner: a copy from copyOfBlock, or a block a storage read
    // (unchecked).
    void replaceBlock(std::unique_ptr<GenericResultC> block, std::size_t slot = 0)
    {
        replaceHeld(m_blocks[slot], std::move(block));
    }
    // Detaches and deletes every block, the last slot's first.
    void releaseBlocks()
    {
        for (std::size_t slot = Count; slot > 0;) {
            --slot;
            replaceHeld(m_blocks[slot], nullptr);
        }
    }

private:
    [[nodiscard]] uint32_t blockCapacity() const final { return Owner::c_blockCapacity; }
    [[nodiscard]] d_ObjectC& owningObject() final { return static_cast<Owner&>(*this); }
    [[nodiscard]] std::span<GenericResultC* const> blocks() const final { return m_blocks; }
    [[nodiscard]] std::span<GenericResultC*> blocks() final { return m_blocks; }

    std::array<GenericResultC*, Count> m_blocks{};
};

}  // namespace ODM
