/*
 * Stands in for an iterator where there is nothing to visit: the operations that need an element
 * raise 30001 and name themselves in the text. A loop that tests not_done first gets false and
 * does not reach them.
 */
#include "ODB/Odb_Ool/ODM_IteratorImplForEmptySet.h"

#include "Api/ODM_DbError.h"

namespace ODM {

namespace {

constexpr const char* kEmptySetSource = "DataBase/ODB/Odb_Ool/ODM_IteratorImplForEmptySet";

} // namespace

void IteratorImplForEmptySetC::advance()
{
    DbErrorC::throwSpecializedError(30001, "IteratorImplForEmptySetC::advance()\n advance() was called on empty set!",
                                    "", kEmptySetSource, __LINE__);
}

void IteratorImplForEmptySetC::stepBack()
{
    DbErrorC::throwSpecializedError(30001,
                                    "IteratorImplForEmptySetC::stepBack()\n stepBack() was called on empty set!", "",
                                    kEmptySetSource, __LINE__);
}

// The parameter is unnamed because there is no element to put in it; the caller's reference stays
// unchanged.
void IteratorImplForEmptySetC::get_element(d_Ref_AnyC& /*out*/)
{
    DbErrorC::throwSpecializedError(
        30001, "IteratorImplForEmptySetC::get_element()\n get_element() was called on empty set!", "",
        kEmptySetSource, __LINE__);
}

}  // namespace ODM
