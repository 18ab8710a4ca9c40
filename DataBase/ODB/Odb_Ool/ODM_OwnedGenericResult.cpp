#include "ODB/Odb_Ool/ODM_OwnedGenericResult.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_d_Object.h"

namespace ODM {

GenericResultC* OwnedGenericResultC::get(const char* name)
{
    if (m_block == nullptr) {
        auto block = std::make_unique<GenericResultC>(name, getCapacity());
        m_owner.mark_modified();
        replace(std::move(block));
    }
    return m_block;
}

void OwnedGenericResultC::set(GenericResultC* block)
{
    // Checked before the owner is marked: a refused block changes nothing.
    if (block != nullptr && block != m_block && block->getCapacity() > getCapacity()) {
        DbErrorC::throwSpecializedError(20020, "A generic result block over the capacity limit of its owner.\n", "",
                                        "DataBase/ODB/Odb_Ool/ODM_OwnedGenericResult", __LINE__);
    }
    m_owner.mark_modified();
    if (block != m_block) {
        release();
        m_block = block;
    }
    if (m_block != nullptr) {
        m_block->setObserver(this);
    }
}

std::unique_ptr<GenericResultC> OwnedGenericResultC::copyOf(const OwnedGenericResultC& source) const
{
    if (source.m_block == nullptr) {
        return nullptr;
    }
    return std::make_unique<GenericResultC>(*source.m_block, getCapacity());
}

void OwnedGenericResultC::replace(std::unique_ptr<GenericResultC> block)
{
    release();
    m_block = block.release();
    if (m_block != nullptr) {
        m_block->setObserver(this);
    }
}

void OwnedGenericResultC::release()
{
    if (m_block != nullptr) {
        GenericResultC* block = m_block;
        m_block = nullptr;
        block->setObserver(nullptr);
        delete block;
    }
}

void OwnedGenericResultC::clearModified()
{
    if (m_block != nullptr) {
        m_block->clearModified();
    }
}

bool OwnedGenericResultC::syncReferences()
{
    if (m_block == nullptr) {
        return true;
    }
    m_block->checkReferences(m_owner.get_object_id());
    return m_block->syncReferences();
}

void OwnedGenericResultC::genericResultChanged(int kind, GenericResultC* block)
{
    if (kind == GR_Modified) {
        m_owner.mark_modified();
    } else if (kind == GR_Destroyed && block == m_block) {
        m_block = nullptr;
        // Told from the block's destructor, which must not raise: a stored
        // owner outside any transaction cannot be written anyway.
        try {
            m_owner.mark_modified();
        } catch (const DbErrorC&) {
        }
    }
}

}  // namespace ODM
