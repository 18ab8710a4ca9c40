/*
 * Keeps an owner's block pointers, the observer link of each block and the owner's modified mark
 * in step. The derived template supplies the slots, the capacity limit and the owner through
 * virtual functions. Blocks enter and leave the slots through replaceHeld, except that a block
 * deleted elsewhere reports itself to genericResultChanged, which empties its slot.
 */
#include "ODB/Odb_Ool/ODM_OwnedGenericResult.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_d_Object.h"

#include <utility>

namespace ODM {

GenericResultC* OwnedGenericResultsC::getBlock(const char* name, std::size_t slot)
{
    if (blocks()[slot] == nullptr) {
        // The block is made and the owner marked before the slot is touched: if either raises, the
        // slot stays empty and the unique_ptr frees the block.
        auto block = std::make_unique<GenericResultC>(name, blockCapacity());
        owningObject().mark_modified();
        replaceHeld(blocks()[slot], std::move(block));
    }
    return blocks()[slot];
}

void OwnedGenericResultsC::setBlock(GenericResultC* block, std::size_t slot)
{
    // A block already in this slot skips the capacity test, so one that storage put there
    // unchecked can be set again.
    GenericResultC*& held = blocks()[slot];
    // Checked before the owner is marked: a refused block changes nothing.
    if (block != nullptr && block != held && block->getCapacity() > blockCapacity()) {
        DbErrorC::throwSpecializedError(20020, "A generic result block over the capacity limit of its owner.\n", "",
                                        "DataBase/ODB/Odb_Ool/ODM_OwnedGenericResult", __LINE__);
    }
    // Ownership passes only in the replaceHeld call below, so if marking raises, the block is
    // still the caller's.
    owningObject().mark_modified();
    if (block != held) {
        replaceHeld(held, std::unique_ptr<GenericResultC>(block));
    }
}

std::unique_ptr<GenericResultC> OwnedGenericResultsC::copyOfBlock(const OwnedGenericResultsC& source,
                                                                  std::size_t slot) const
{
    const GenericResultC* block = source.blocks()[slot];
    if (block == nullptr) {
        return nullptr;
    }
    return std::make_unique<GenericResultC>(*block, blockCapacity());
}

// `block` must not be the one already in `held`, which is deleted before the new one is stored.
void OwnedGenericResultsC::replaceHeld(GenericResultC*& held, std::unique_ptr<GenericResultC> block)
{
    if (held != nullptr) {
        // Detached first: its deletion does not tell this owner.
        const std::unique_ptr<GenericResultC> previous(std::exchange(held, nullptr));
        previous->setObserver(nullptr);
    }
    held = block.release();
    if (held != nullptr) {
        held->setObserver(this);
    }
}

void OwnedGenericResultsC::copyBlocksOf(const OwnedGenericResultsC& source)
{
    // Called from the copy constructor of OwnedGenericResultsT, where all slots are still null and
    // the Owner part is not yet built. So nothing here may reach for owningObject().
    const std::span<GenericResultC*> held = blocks();
    try {
        for (std::size_t slot = 0; slot < held.size(); ++slot) {
            replaceHeld(held[slot], copyOfBlock(source, slot));
        }
    } catch (...) {
        // The copy is not made, so its destructor will not free them.
        for (GenericResultC*& copied : held) {
            replaceHeld(copied, nullptr);
        }
        throw;
    }
}

void OwnedGenericResultsC::clearBlocksModified()
{
    for (GenericResultC* block : blocks()) {
        if (block != nullptr) {
            block->clearModified();
        }
    }
}

bool OwnedGenericResultsC::syncBlockReferences()
{
    // A block without all its numbers does not end the loop, so the remaining blocks are still
    // brought up to date. A refused reference does end it: with two slots, slot 1 may already be
    // synced when slot 0 raises.
    bool numbered = true;
    const std::span<GenericResultC*> held = blocks();
    for (std::size_t slot = held.size(); slot > 0;) {
        --slot;
        if (GenericResultC* block = held[slot]) {
            block->checkReferences(owningObject().get_object_id());
            if (!block->syncReferences()) {
                numbered = false;
            }
        }
    }
    return numbered;
}

void OwnedGenericResultsC::genericResultChanged(int kind, GenericResultC* block)
{
    if (kind == GR_Modified) {
        owningObject().mark_modified();
        return;
    }
    if (kind != GR_Destroyed) {
        return;
    }
    // The block is being destroyed, so its address is only compared. The slot is emptied before
    // the owner is marked, so no dangling pointer stays behind if marking raises.
    for (GenericResultC*& held : blocks()) {
        if (held == block) {
            held = nullptr;
            // Told from the block's destructor, which must not raise: a
            // stored owner outside any transaction cannot be written anyway.
            try {
                owningObject().mark_modified();
            } catch (const DbErrorC&) {
            }
            return;
        }
    }
}

}  // namespace ODM
