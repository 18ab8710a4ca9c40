#pragma once
// Implementation object of CVT::ActiveCoordSysC. The active system is kept
// as one configured converter behind a lock; an instance takes a copy of it
// that shares its open geoid and grid files, so an instance made before a
// change never reaches deleted objects. Look-ups in the shared files keep
// reading state: callers serialise conversions across threads.

#include "CVT_ActiveCoordSys.h"
#include "CVT_ConverterImpl.h"

namespace CVT {

class ActiveCoordSysImplC : public ConverterImplC {
public:
    ActiveCoordSysImplC();
    ActiveCoordSysImplC(const ActiveCoordSysImplC& other);
    ActiveCoordSysImplC& operator=(const ActiveCoordSysImplC& other);
    ~ActiveCoordSysImplC() override;

    API::BaseC* GetApiBase() const override;

    // Makes the definition active for the whole process; on an error the
    // process-wide system is left without objects (its kind unchanged).
    void setActiveCoordinateSystem(const TransformationSetImplC& set);
    void initializeFromTransformationSet(const TransformationSetImplC& set) override;
    void uninitialize() override;

    // The kind of the process-wide active definition.
    static KindT activeKind();
};

} // namespace CVT
