#pragma once
// What the tests of the stored value blocks share: the bytes a value or a
// block writes, and a reference made from its id. (dbErrorOf, the code a
// call raises, is ODM_LockTestSupport.h's.)
#include "ODB/Odb_Ool/ODM_OutStream.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

#include <cstdint>
#include <vector>

namespace OdmTest {

using BlobBytes = std::vector<unsigned char>;

// What serialize writes of a variant or a generic result.
template <class Value>
BlobBytes serializedBytes(const Value& value)
{
    ODM::OutStreamC stream;
    value.serialize(stream);
    return BlobBytes(stream.data(), stream.data() + stream.outputCount());
}

inline ODM::d_Ref_AnyC referenceById(const ODM::DatabaseRefC& database, ODM::DomainClassIDEnumT classId,
                                     uint32_t uniqueId)
{
    ODM::d_Ref_AnyC reference;
    reference.set_object_id(ODM::ObjectIdC(database, classId, uniqueId));
    return reference;
}

} // namespace OdmTest
