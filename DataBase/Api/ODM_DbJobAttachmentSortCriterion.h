#pragma once
// The order of job attachments: by unique id (key 0) or by identifier
// (key 1); any other key sorts by unique id.
#include "Api/ODM_DbJobAttachment.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbJobAttachmentSortCriterionC : public DbSortCriterionT<DbJobAttachmentKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
