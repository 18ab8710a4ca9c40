#pragma once
// All attachments of one job. Attachments have no filters: Select,
// SelectElement, ExistsElement and Count work over all of them.
#include "Api/ODM_DbExtentT.h"
#include "Api/ODM_DbJobAttachmentIterator.h"
#include "Api/ODM_DbJobAttachmentRef.h"
#include "Api/ODM_DbJobAttachmentSortCriterion.h"

namespace ODM {

class DbJobAttachmentExtentC : public DbExtentT<DbJobAttachmentKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
