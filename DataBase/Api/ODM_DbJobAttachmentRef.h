#pragma once
// The reference to a job attachment.
#include "Api/ODM_DbJobAttachment.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbJobAttachmentRefC : public DbRefT<DbJobAttachmentKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
