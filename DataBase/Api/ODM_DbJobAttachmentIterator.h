#pragma once
// An iterator over job attachments.
#include "Api/ODM_DbIteratorT.h"
#include "Api/ODM_DbJobAttachmentRef.h"

namespace ODM {

class DbJobAttachmentIteratorC : public DbIteratorT<DbJobAttachmentKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
