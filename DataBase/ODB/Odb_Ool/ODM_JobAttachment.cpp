/*
 * Describes an attachment by kind, identifier and file path, and owns one generic result block
 * through OwnedGenericResultsT. Copying duplicates the block instead of sharing it, and cleaning,
 * releasing and reference syncing are passed on to it.
 */
#include "ODB/Odb_Ool/ODM_JobAttachment.h"

#include "ODB/Odb_Ool/ODM_GenericResult.h"

namespace ODM {

namespace {

constexpr const char* kJobAttachmentSource = "DataBase/ODB/Odb_Ool/ODM_JobAttachment";

}  // namespace

JobAttachmentC::JobAttachmentC(const JobAttachmentC& other)
    : PersistentObjectT(other),
      OwnedGenericResultsT(other),
      m_kind(other.m_kind),
      m_identifier(other.m_identifier),
      m_filePath(other.m_filePath)
{
}

JobAttachmentC::JobAttachmentC(const ObjectIdC& storedId, KindT kind, const char16_t* identifier,
                               const char* filePath, GenericResultC* block)
    : PersistentObjectT(storedId), m_kind(kind)
{
    // Owned before anything can raise, so an identifier over its limit does not leak the block.
    // The caller must not delete it, even when construction fails.
    std::unique_ptr<GenericResultC> owned(block);
    takeText(m_identifier, identifier, "", kJobAttachmentSource, __LINE__);
    if (filePath != nullptr) {
        m_filePath.assignField(filePath, MAX_FILE_NAME_SIZE);
    }
    replaceBlock(std::move(owned));
}

JobAttachmentC& JobAttachmentC::operator=(const JobAttachmentC& other)
{
    if (&other != this) {
        // Copied before the target is touched: if the copy fails, the target is unchanged, and if
        // beginAssignment raises, the copy is freed.
        std::unique_ptr<GenericResultC> block = copyOfBlock(other);
        beginAssignment({}, kJobAttachmentSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_kind = other.m_kind;
        m_identifier = other.m_identifier;
        m_filePath = other.m_filePath;
        replaceBlock(std::move(block));
    }
    return *this;
}

JobAttachmentC::~JobAttachmentC()
{
    record_before_image();
}

void JobAttachmentC::setKind(KindT kind)
{
    assignValue(m_kind, kind);
}

void JobAttachmentC::setIdentifier(const char16_t* identifier)
{
    assignText(m_identifier, identifier, "", kJobAttachmentSource, __LINE__);
}

void JobAttachmentC::setFilePath(const char* filePath)
{
    assignFileName(m_filePath, filePath, "", kJobAttachmentSource, __LINE__);
}

void JobAttachmentC::setGenericResult(GenericResultC* block)
{
    // Passing the block already held changes nothing. Null differs from a held block and so goes
    // on to setBlock.
    if (block != peekBlock()) {
        setBlock(block);
    }
}

void JobAttachmentC::release_owned_parts()
{
    releaseBlocks();
}

void JobAttachmentC::mark_clean()
{
    clearBlocksModified();
    PersistentObjectT::mark_clean();
}

bool JobAttachmentC::sync_references()
{
    bool numbered = true;
    // The block decides the answer alone, as kind, identifier and path refer to no other object.
    if (!syncBlockReferences()) {
        numbered = false;
    }
    return numbered;
}

}  // namespace ODM
