#pragma once
// The process-wide active coordinate system: an instance converts in the
// definition that was active when it was made. Making another definition
// active or ending the system changes what later instances see; instances
// made before keep the definition they were made with.

#include "CVT_Converter.h"

namespace CVT {

class ActiveCoordSysImplC;

class ActiveCoordSysC : public ConverterC {
public:
    // An instance over the current active system.
    ActiveCoordSysC();
    explicit ActiveCoordSysC(API::ImplObjectC* impl);
    // Copies and assignment are other instances over the same process-wide system.
    ActiveCoordSysC(const ActiveCoordSysC& other);
    ActiveCoordSysC& operator=(const ActiveCoordSysC& other);
    ~ActiveCoordSysC() override;

    ActiveCoordSysImplC* GetImpl() const;

    void SetActiveCoordinateSystem(TransformationSetC set);
    // Same as SetActiveCoordinateSystem.
    void InitializeFromTransformationSet(const TransformationSetC& set) override;
    // Ends the active system for the whole process.
    void Uninitialize() override;
};

} // namespace CVT
