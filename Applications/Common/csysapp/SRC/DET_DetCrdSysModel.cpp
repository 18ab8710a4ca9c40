/*
 * Holds the records the panels share and keeps each as a private copy, replaced whole through
 * copyInto. The plane parameters sit one level deeper, inside the location transformation: they
 * are read through GetPlaneParameters and changed by copying the block, altering one value and
 * setting it again. The configuration is the exception to the copying, as it is shared by
 * reference count. The system's kind is not a field of its own but is read from the transformation
 * set.
 */
#include "DET_DetCrdSysModel.h"

#include "DET_Kinds.h"

#include "Api/ODM_DbEllipsoid.h"
#include "Api/ODM_DbGeoidModel.h"
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbTESSELModel.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "Api/ODM_DbTransformationSet.h"

namespace DET {

namespace {

// The copy is made before the held one goes: `from` may be the held one.
template <class T>
void copyInto(std::unique_ptr<T>& field, const T* from)
{
    // If copying throws, the field still holds its former record. A null `from` gives a null copy,
    // which empties the field.
    std::unique_ptr<T> copy(from != nullptr ? new T(*from) : nullptr);
    field = std::move(copy);
}

} // namespace

// The set and the three transformations exist from the start, so they can be filled without being
// set first. The datum transformation, ellipsoid, projection, geoid and grid models start out
// null, and their users have to test for that.
DetCrdSysModelC::DetCrdSysModelC(ConfigModelC* config)
    : m_config(config != nullptr ? config : new ConfigModelC), m_trafoSet(new ODM::DbTransformationSetC),
      m_transformation(new ODM::DbTransformationC), m_location(new ODM::DbTransformationC),
      m_height(new ODM::DbTransformationC)
{
    // Taken for a configuration passed in as well as for one created here, and matched by the
    // Release in the destructor.
    m_config->AddRef();
    // Gives the location transformation a plane block at once. Without it GetPlaneParameters could
    // return null and the rotation and scale setters would do nothing.
    const ODM::DbHelmert2dTrfParamC location;
    m_location->SetTransformationParameters(&location);
    const ODM::DbApprox1dTrfParamC height;
    m_height->SetTransformationParameters(&height);
}

DetCrdSysModelC::~DetCrdSysModelC()
{
    m_pairs.clear();
    (void)m_config->Release(); // the last reference deletes it
}

// Takes the kind over unchanged, so the set must already carry the model's numbering.
void DetCrdSysModelC::SetTrafoSet(const ODM::DbTransformationSetC* set) { copyInto(m_trafoSet, set); }
void DetCrdSysModelC::SetStoredTrafoSet(const ODM::DbTransformationSetC& stored)
{
    copyInto(m_trafoSet, &stored);
    m_trafoSet->SetKind(ODM::DbTransformationSetC::KindT(ModelKindOf(static_cast<int>(stored.GetKind()))));
}
void DetCrdSysModelC::SetTransformation(const ODM::DbTransformationC* t) { copyInto(m_transformation, t); }
void DetCrdSysModelC::SetLocationTransformation(const ODM::DbTransformationC* t) { copyInto(m_location, t); }
void DetCrdSysModelC::SetHeightTransformation(const ODM::DbTransformationC* t) { copyInto(m_height, t); }
void DetCrdSysModelC::SetDatumTransformation(const ODM::DbTransformationC* t) { copyInto(m_datum, t); }
void DetCrdSysModelC::SetEllipsoid(const ODM::DbEllipsoidC* ellipsoid) { copyInto(m_ellipsoid, ellipsoid); }
void DetCrdSysModelC::SetProjection(const ODM::DbProjectionC* projection) { copyInto(m_projection, projection); }
void DetCrdSysModelC::SetGeoidModel(const ODM::DbGeoidModelC* geoid) { copyInto(m_geoid, geoid); }
void DetCrdSysModelC::SetTESSELModel(const ODM::DbTESSELModelC* tessel) { copyInto(m_tessel, tessel); }

const ODM::DbHelmert2dTrfParamC* DetCrdSysModelC::GetPlaneParameters() const
{
    // The cast gives null for parameters of another type as well as for none, so callers need just
    // one test.
    return m_location != nullptr ? dynamic_cast<const ODM::DbHelmert2dTrfParamC*>(m_location->GetTransformationParameters())
                                 : nullptr;
}

double DetCrdSysModelC::GetPlaneScale() const
{
    const ODM::DbHelmert2dTrfParamC* plane = GetPlaneParameters();
    // A scale of 0 counts as not set: 0 reads as 1, while 0.9996 is returned as it is. Callers can
    // therefore multiply or divide by the result.
    return plane != nullptr && plane->GetScale() != 0 ? plane->GetScale() : 1.0;
}

// The held block is const, so a copy is changed and set back, which preserves the shifts, origin
// and scale. Without a plane block the call has no effect and reports nothing.
void DetCrdSysModelC::SetPlaneRotation(double radians)
{
    if (const ODM::DbHelmert2dTrfParamC* held = GetPlaneParameters()) {
        ODM::DbHelmert2dTrfParamC plane(*held);
        plane.SetRotation(radians);
        m_location->SetTransformationParameters(&plane);
    }
}

// Works like SetPlaneRotation. A scale of 0 is stored as given, but GetPlaneScale then answers 1.
void DetCrdSysModelC::SetPlaneScale(double scale)
{
    if (const ODM::DbHelmert2dTrfParamC* held = GetPlaneParameters()) {
        ODM::DbHelmert2dTrfParamC plane(*held);
        plane.SetScale(scale);
        m_location->SetTransformationParameters(&plane);
    }
}

int DetCrdSysModelC::GetKind() const
{
    // The set is null only after SetTrafoSet was given null; that reads as kind 0, the same as no
    // type chosen.
    return m_trafoSet != nullptr ? static_cast<int>(m_trafoSet->GetKind()) : 0;
}

} // namespace DET
