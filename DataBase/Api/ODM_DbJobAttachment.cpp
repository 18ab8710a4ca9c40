/*
 * Puts a handle over a job attachment, forwarding plain attributes to the wrapped JobAttachmentC.
 * The generic result block needs a translation at this border: blockImplOf turns the caller's
 * handle into the block object, and blockHandleOf turns a block back into its handle.
 */
#include "Api/ODM_DbJobAttachment.h"

#include "Api/ODM_DbJobAttachmentExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbJobAttachmentHandlesEntered = registerKindHandles<DbJobAttachmentKindT>();

} // namespace

DbJobAttachmentC* DbJobAttachmentC::Clone() const
{
    // The qualified name selects the template's Clone; without it this method would call itself
    // endlessly.
    return DbRecordT::Clone();
}

DbJobAttachmentC* DbJobAttachmentC::CreateJobAttachment(DbDatabaseC* database)
{
    return create(database);
}

DbJobAttachmentC* DbJobAttachmentC::CreateJobAttachment(DbDatabaseC* database, DbJobAttachmentC* source)
{
    return create(database, source);
}

DbJobAttachmentC::KindT DbJobAttachmentC::GetKind() const
{
    return GetImpl()->getKind();
}

void DbJobAttachmentC::SetKind(KindT kind)
{
    GetImpl()->setKind(kind);
}

const char16_t* DbJobAttachmentC::GetIdentifier() const
{
    return GetImpl()->getIdentifier();
}

void DbJobAttachmentC::SetIdentifier(const char16_t* identifier)
{
    GetImpl()->setIdentifier(identifier);
}

const char* DbJobAttachmentC::GetFilePath() const
{
    return GetImpl()->getFilePath();
}

void DbJobAttachmentC::SetFilePath(const char* filePath)
{
    GetImpl()->setFilePath(filePath);
}

// Not const, because asking for a missing block creates one and changes the attachment. Use
// PeekGenericResult just to look.
DbGenericResultC* DbJobAttachmentC::GetGenericResult(const char* resultType)
{
    return blockHandleOf(GetImpl()->getGenericResult(resultType));
}

void DbJobAttachmentC::SetGenericResult(DbGenericResultC* block)
{
    GetImpl()->setGenericResult(blockImplOf(block));
}

const DbGenericResultC* DbJobAttachmentC::PeekGenericResult() const
{
    return blockHandleOf(GetImpl()->peekGenericResult());
}

} // namespace ODM
