#pragma once
// A record attached to a job: a short identifier, a kind, a file path and
// an optional generic result block (at most 15000 bytes) with further named
// values. Kinds 1 (the record names a file by its path) and 2 are listed
// among the job's files; any other kind is kept as it is.
#include "ODB/Odb_Ool/ODM_OwnedGenericResult.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"

#include "ODM_WString.h"

#include <cstdint>

namespace ODM {

class JobAttachmentC : public PersistentObjectT<JobAttachmentC>, public OwnedGenericResultsT<JobAttachmentC> {
public:
    // By unique id (0) and by identifier (1).
    static constexpr int32_t c_sortKeyCount = 2;
    static constexpr unsigned MAX_IDENTIFIER_SIZE = 16;
    static constexpr uint32_t c_blockCapacity = 15000;

    enum KindT : int32_t {};

    JobAttachmentC() = default;
    // Kind, identifier, path and a copy of the block.
    JobAttachmentC(const JobAttachmentC& other);
    // As the mapper loads it; the attachment takes `block` (or none) over.
    // An identifier over MAX_IDENTIFIER_SIZE characters: 20027, no object;
    // a path is taken up to its first MAX_FILE_NAME_SIZE bytes.
    JobAttachmentC(const ObjectIdC& storedId, KindT kind, const char16_t* identifier, const char* filePath,
                   GenericResultC* block);
    // Marks a stored target modified; the block is replaced by a copy of the
    // other's. Id and state stay the target's.
    JobAttachmentC& operator=(const JobAttachmentC& other);
    ~JobAttachmentC() override;

    KindT getKind() const { return m_kind; }
    void setKind(KindT kind);
    const char16_t* getIdentifier() const { return m_identifier.wcstr(); }
    // 20027, nothing changed, over MAX_IDENTIFIER_SIZE characters; null
    // empties the identifier.
    void setIdentifier(const char16_t* identifier);
    const char* getFilePath() const { return m_filePath.get(); }
    // 20027, nothing changed, over MAX_FILE_NAME_SIZE bytes; null empties
    // the path.
    void setFilePath(const char* filePath);

    // The block; one of this name is made when there is none.
    [[nodiscard]] GenericResultC* getGenericResult(const char* name) { return getBlock(name); }
    // The block held already changes nothing; another is taken over (null
    // drops the block). 20020 for a capacity over 15000.
    void setGenericResult(GenericResultC* block);
    GenericResultC* peekGenericResult() const { return peekBlock(); }

    void release_owned_parts() override;
    void mark_clean() override;
    bool sync_references() override;

private:
    KindT m_kind = KindT{0};
    WStringC<MAX_IDENTIFIER_SIZE> m_identifier;
    FileNameT m_filePath;
};

}  // namespace ODM
