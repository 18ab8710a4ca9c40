#pragma once
// Records the mappers' tests need of classes whose mappers live elsewhere
// (abstract and technical points, transformations, transformation sets) or under keys of
// the test's choosing, added straight to the record layer of an open
// project: what a stored code instance, pair or ellipsoid refers to.
#include <cstdint>

namespace OdmTest {

// A transformation record named `name`; its unique id.
[[nodiscard]] std::uint32_t addRawTransformation(short handle, const char* name);
// A transformation set record named `name` that refers to the ellipsoid
// `ellipsoid`; its unique id.
[[nodiscard]] std::uint32_t addRawTransformationSet(short handle, const char* name, std::uint32_t ellipsoid);

// An abstract point record of that unique id, named `pointId`.
void addRawAbstractPoint(short handle, std::uint32_t uniqueId, const char* pointId);
// A free code record of that unique id without application.
void addRawFreeCode(short handle, std::uint32_t uniqueId);
// A technical point: an abstract point record named `pointId` and a
// coordinate record of it; the coordinate's unique id.
[[nodiscard]] std::uint32_t addRawTechnicalPoint(short handle, const char* pointId);

}  // namespace OdmTest
