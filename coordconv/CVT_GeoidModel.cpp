/*
 * Implements a geoid model as a plain set of values behind a handle: texts and kinds are stored
 * and returned, and no file is opened here. Constructor and setter both send the file name through
 * GeoidModelImplC::setFileName, so the length limit holds on either path.
 */
#include "CVT_GeoidModel.h"

#include "API_HandleT.h"
#include "CVT_Error.h"
#include "CVT_GeoidModelImpl.h"

template class API::HandleT<CVT::GeoidModelC, CVT::GeoidModelImplC>;

namespace CVT {

GeoidModelImplC::~GeoidModelImplC() = default;

API::BaseC* GeoidModelImplC::GetApiBase() const
{
    return lazyApiBase<GeoidModelC>();
}

void GeoidModelImplC::setFileName(const char* name)
{
    // A false result means that the name does not fit into the 321 characters of kMaxFileName.
    if (!fileName.assign(name)) {
        ErrorC::throwSpecializedError(ErrorC::kGeoidFailure, "The file name is too long", false);
    }
}

GeoidModelC::GeoidModelC() = default;

GeoidModelC::GeoidModelC(const char16_t* name, const char* fileName,
                         SDI::CoordinateReferenceSystemC::CoordSystemKindT system,
                         SDI::CoordinateReferenceSystemC::GeodeticDatumKindT datum)
{
    GeoidModelImplC* impl = GetImpl();
    impl->name.set(name);
    // A name that is too long throws here, and then no model object comes into being.
    impl->setFileName(fileName);
    impl->systemKind = system;
    impl->datumKind = datum;
}

// Wraps an implementation object that already exists; this constructor sets none of its fields.
GeoidModelC::GeoidModelC(API::ImplObjectC* impl) : HandleT(impl)
{
}

GeoidModelC::GeoidModelC(const GeoidModelC& other) = default;

GeoidModelC& GeoidModelC::operator=(const GeoidModelC& other) = default;

GeoidModelC::~GeoidModelC() = default;

const char16_t* GeoidModelC::GetName() const
{
    return GetImpl()->name.get();
}

void GeoidModelC::SetName(const char16_t* name)
{
    GetImpl()->name.set(name);
}

const char* GeoidModelC::GetFileName() const
{
    return GetImpl()->fileName.get();
}

void GeoidModelC::SetFileName(const char* fileName)
{
    GetImpl()->setFileName(fileName);
}

SDI::CoordinateReferenceSystemC::CoordSystemKindT GeoidModelC::GetSystemKind() const
{
    return GetImpl()->systemKind;
}

void GeoidModelC::SetSystemKind(SDI::CoordinateReferenceSystemC::CoordSystemKindT kind)
{
    GetImpl()->systemKind = kind;
}

SDI::CoordinateReferenceSystemC::GeodeticDatumKindT GeoidModelC::GetDatumKind() const
{
    return GetImpl()->datumKind;
}

void GeoidModelC::SetDatumKind(SDI::CoordinateReferenceSystemC::GeodeticDatumKindT kind)
{
    GetImpl()->datumKind = kind;
}

} // namespace CVT
