/*
 * Forwards the steps common to the iterator handles to the wrapped iterator object, which each
 * call fetches anew through the checked GetImpl.
 */
#include "Api/ODM_DbIterator_Ref_Base.h"

#include "Api/ODM_DbHandleError.h"
#include "ODB/Odb_Ool/ODM_d_Iterator_Ref_Base.h"

namespace ODM {

namespace {

constexpr const char* kDbIteratorSource = "DataBase/Api/ODM_DbIterator_Ref_Base";

}  // namespace

DbIterator_Ref_BaseC::DbIterator_Ref_BaseC(API::ImplObjectC* impl) : API::BaseC(impl)
{
}

d_Iterator_Ref_BaseC* DbIterator_Ref_BaseC::GetImpl() const
{
    // The check comes before the pointer is used, so the step methods can dereference the result
    // without a null test.
    return checkedImpl<d_Iterator_Ref_BaseC>(API::BaseC::GetImpl(), kDbIteratorSource, __LINE__);
}

void DbIterator_Ref_BaseC::Reset(bool toEnd)
{
    GetImpl()->reset(toEnd);
}

bool DbIterator_Ref_BaseC::Not_done() const
{
    return GetImpl()->not_done();
}

void DbIterator_Ref_BaseC::Advance()
{
    GetImpl()->advance();
}

void DbIterator_Ref_BaseC::StepBack()
{
    GetImpl()->step_back();
}

}  // namespace ODM
