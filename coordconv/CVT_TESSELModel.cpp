/*
 * Forwards each accessor of the grid model definition to its implementation object, where the data
 * is kept. Both file names, whether given to the constructor or to a setter, pass through one
 * helper that turns a refused text into an error. The model name and the kind are handed on
 * without such a test.
 */
#include "CVT_TESSELModel.h"

#include "API_HandleT.h"
#include "CVT_Error.h"
#include "CVT_TESSELModelImpl.h"

// Instantiated here, where the implementation class is complete; the public header only declares
// it.
template class API::HandleT<CVT::TESSELModelC, CVT::TESSELModelImplC>;

namespace CVT {

namespace {

template <class Text>
void assignFileName(Text& text, const char* name)
{
    // Both names share this check and its message, so the error does not tell which of the two was
    // too long.
    if (!text.assign(name)) {
        ErrorC::throwSpecializedError(ErrorC::kTesselFailure, "The file name is too long", false);
    }
}

} // namespace

TESSELModelImplC::~TESSELModelImplC() = default;

API::BaseC* TESSELModelImplC::GetApiBase() const
{
    return lazyApiBase<TESSELModelC>();
}

void TESSELModelImplC::setFileName(const char* name)
{
    assignFileName(fileName, name);
}

void TESSELModelImplC::setOriginalFileName(const char* name)
{
    assignFileName(originalFileName, name);
}

TESSELModelC::TESSELModelC() = default;

TESSELModelC::TESSELModelC(const char16_t* name, const char* fileName, const char* originalFileName,
                           TESSELModelKindT kind)
{
    // The file names are set before the kind, and a name that is too long throws out of the
    // constructor, so no partly filled model reaches the caller.
    TESSELModelImplC* impl = GetImpl();
    impl->name.set(name);
    impl->setFileName(fileName);
    impl->setOriginalFileName(originalFileName);
    impl->modelKind = kind;
}

TESSELModelC::TESSELModelC(API::ImplObjectC* impl) : HandleT(impl)
{
}

TESSELModelC::TESSELModelC(const TESSELModelC& other) = default;

TESSELModelC& TESSELModelC::operator=(const TESSELModelC& other) = default;

TESSELModelC::~TESSELModelC() = default;

const char16_t* TESSELModelC::GetName() const
{
    return GetImpl()->name.get();
}

void TESSELModelC::SetName(const char16_t* name)
{
    GetImpl()->name.set(name);
}

const char* TESSELModelC::GetFileName() const
{
    return GetImpl()->fileName.get();
}

void TESSELModelC::SetFileName(const char* fileName)
{
    GetImpl()->setFileName(fileName);
}

const char* TESSELModelC::GetOriginalFileName() const
{
    return GetImpl()->originalFileName.get();
}

void TESSELModelC::SetOriginalFileName(const char* fileName)
{
    GetImpl()->setOriginalFileName(fileName);
}

TESSELModelC::TESSELModelKindT TESSELModelC::GetModelKind() const
{
    return GetImpl()->modelKind;
}

void TESSELModelC::SetModelKind(TESSELModelKindT kind)
{
    GetImpl()->modelKind = kind;
}

} // namespace CVT
