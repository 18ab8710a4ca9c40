#pragma once
// The extent of job attachments: ordered by unique id (sort key 0, the
// storage order) or identifier (1). Attachments have no filters: a
// selection given one walks every attachment.
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4JobAttachmentMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"

namespace ODM {

using ST4JobAttachmentFamilyT = ST4UnfilteredFamilyT<ST4JobAttachmentMapperC, ST4_KEY_ATTACH_IDENTIFIER>;
using ST4JobAttachmentIteratorImplC = ST4JobAttachmentFamilyT::IteratorImplT;
using ST4JobAttachmentExtentImplC = ST4FamilyExtentImplT<ST4JobAttachmentFamilyT>;

}  // namespace ODM
