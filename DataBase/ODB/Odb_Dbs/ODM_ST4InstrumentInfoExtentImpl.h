#pragma once
// The extent of instrument infos: in unique-id order (the storage order)
// whatever the sort key; the class has no second index. Instrument infos
// have no filters: a selection given one walks every instrument info.
#include "ODB/Odb_Dbs/ODM_ST4FamilyExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4InstrumentInfoMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4UnfilteredFamily.h"

namespace ODM {

using ST4InstrumentInfoFamilyT = ST4UnfilteredFamilyT<ST4InstrumentInfoMapperC, ST4_KEY_INSTRINFO_NUMBER>;
using ST4InstrumentInfoIteratorImplC = ST4InstrumentInfoFamilyT::IteratorImplT;
using ST4InstrumentInfoExtentImplC = ST4FamilyExtentImplT<ST4InstrumentInfoFamilyT>;

}  // namespace ODM
