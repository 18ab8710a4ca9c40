/*
 * Connects transformation records to their handles: creation and cloning go to the DbRecordT base,
 * parameters and pairs to the TransformationC behind the record. Parameter handles are unwrapped
 * to their blocks on the way in, and blocks are turned back into handles on the way out.
 */
#include "Api/ODM_DbTransformation.h"

#include "Api/ODM_DbControlPointPairSet.h"
#include "Api/ODM_DbTransformationExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbTransformationHandlesEntered = registerKindHandles<DbTransformationKindT>();

const TransformationParamC* transformationBlockOf(const DbTransformationParamC* parameters)
{
    return parameters != nullptr ? parameters->GetImpl() : nullptr;
}

}  // namespace

DbTransformationC::DbTransformationC(const char16_t* name, double modificationTime, std::uint8_t status,
                                     const DbTransformationParamC* parameters)
    : DbRecordT(new TransformationC(name, modificationTime, status, transformationBlockOf(parameters)))
{
}

DbTransformationC* DbTransformationC::Clone() const
{
    // The qualified name matters: a plain Clone() would call this method again without end.
    return DbRecordT::Clone();
}

DbTransformationC* DbTransformationC::CreateTransformation(DbDatabaseC* database)
{
    return create(database);
}

DbTransformationC* DbTransformationC::CreateTransformation(DbDatabaseC* database, DbTransformationC* source)
{
    return create(database, source);
}

void DbTransformationC::SetTransformationParameters(const DbTransformationParamC* parameters)
{
    GetImpl()->setTransformationParameters(transformationBlockOf(parameters));
}

const DbTransformationParamC* DbTransformationC::GetTransformationParameters() const
{
    return static_cast<const DbTransformationParamC*>(GetImpl()->getTransformationParameters()->GetApiBase());
}

const DbControlPointPairSetC* DbTransformationC::GetControlPointPairSet() const
{
    // The static_cast needs the complete class, which the record's header only declares; hence the
    // include of the pair set's own header.
    return static_cast<const DbControlPointPairSetC*>(GetImpl()->getControlPointPairSet()->GetApiBase());
}

}  // namespace ODM
