/*
 * Positions an iteration over application records at the one that matches a given application
 * object. The object is checked, converted by the application mapper into a search record and
 * handed to the base class, which does the search.
 */
#include "ODB/Odb_Dbs/ODM_ST4ApplicationIteratorImpl.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4ApplicationMapper.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"
#include "ODB/Odb_Ool/ODM_Application.h"

namespace ODM {

namespace {

constexpr const char* kST4ApplicationIteratorImplSource = "DataBase/ODB/Odb_Dbs/ODM_ST4ApplicationIteratorImpl";

}  // namespace

ST4ApplicationIteratorImplC::ST4ApplicationIteratorImplC(const DatabaseRefC& database, SortorderEnumT order,
                                                         DbAbortTesterI* abort)
    : ST4IteratorBaseImplC(database, order, abort, DCI_Application, "ST4ApplicationIteratorImplC")
{
}

bool ST4ApplicationIteratorImplC::FW_find(d_ObjectC* object, ST4_KEYTYPE key, SortorderEnumT order, int comparison)
{
    if (object == nullptr) {
        DbErrorC::throwSpecializedError(20003, "", "", kST4ApplicationIteratorImplSource, __LINE__);
    }
    auto* application = dynamic_cast<ApplicationC*>(object);
    if (application == nullptr) {
        DbErrorC::throwSpecializedError(20005, "", "", kST4ApplicationIteratorImplSource, __LINE__);
    }
    // The search record's parts are the mapper's, freed when the search is over.
    ST4_APPLICATION search{};
    ST4ApplicationMapperC::BlobsT blobs;
    // The whole object is converted, so the search record holds number, type and creation time,
    // whichever the key compares. An identifier over 96 bytes therefore fails here just as it does
    // when storing.
    ST4ApplicationMapperC::objectToRecord(*application, search, blobs);
    return findRecord(&search, key, order, comparison);
}

}  // namespace ODM
