#pragma once
// The record layer's own work on features: storing a feature's geometry as
// the record's geometry part (and large segment lists in the project's
// feature geometry file), keeping the spatial indexes of points and feature
// envelopes, the feature filter test and the feature find.
#include "ODB/Odb_Dbs/St4/ST4I_Images.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include "GMP_RefCountPtr.h"

#include <cstdint>

struct KRF_Context;

namespace GMP {
class EnvelopeC;
class GeometryBaseC;
class SegmentsPartManagerST4C;
}  // namespace GMP

// The current session's context of the feature file (ST4I_SLOT_FEATURES).
KRF_Context* ST4I_FeatureFile();

// Turns the payload's geometry into its stored stream, moving large segment
// lists into the feature geometry file through the two managers (null on
// entry). 0, 3331, 3334, 3339 (a stream longer than a record can carry),
// 3354, or 5 for geometry type 7.
[[nodiscard]] short ST4I_StoreFeatureGeometry(ST4_FEATURE& feature,
                                              GMP::RefCountPtrC<GMP::SegmentsPartManagerST4C>& manager,
                                              GMP::RefCountPtrC<GMP::SegmentsPartManagerST4C>& alignmentManager);
// Writes the stored stream of `geometry` (none: no stream) into
// `stream`/`streamLength`.
[[nodiscard]] short ST4I_WriteFeatureGeometryStream(const GMP::RefCountPtrC<GMP::GeometryBaseC>& geometry,
                                                    GMP::SegmentsPartManagerST4C* manager,
                                                    GMP::SegmentsPartManagerST4C* alignmentManager,
                                                    std::uint16_t& streamLength, std::uint8_t*& stream);
// The longest stored stream: the largest object of a geometry data file and
// the two spare bytes. A record carries it whole in the engine's record
// buffer; segment lists move to the data file before they reach it.
constexpr std::uint32_t ST4I_MAX_GEOMETRY_STREAM = 30000 + 2;

// Moves a point between spatial indexes: old coordinate, new point image,
// their classes (5: in no tree). 0, 3334 or the load or create result.
[[nodiscard]] short ST4I_UpdatePointQuadTree(const ST4_COORD& old, const ST4I_POINTIMAGE& now, std::uint8_t oldClass,
                                             std::uint8_t newClass);
// Moves a feature envelope between spatial indexes.
[[nodiscard]] short ST4I_UpdateFeatureQuadTree(std::uint32_t oldId, std::uint32_t newId,
                                               const GMP::EnvelopeC& oldEnvelope, const GMP::EnvelopeC& newEnvelope,
                                               std::uint8_t oldClass, std::uint8_t newClass, int rectangleType);
// The rectangle type of a feature geometry type (0, 1, 2, 4, 8; -1 for the
// rectangle's own default).
int ST4I_FeatureRectangleType(int geometryType);
// Spatial-index class and envelope of a feature's geometry (class 5 and an
// empty envelope when it has none).
std::uint8_t ST4I_FeatureGeometryClass(const GMP::RefCountPtrC<GMP::GeometryBaseC>& geometry,
                                       GMP::EnvelopeC& envelope);

// Adds the envelope of every stored feature of tree class `tree` to that
// loaded tree; 0, or 3334 when a record or the tree fails.
[[nodiscard]] short ST4I_AddFeaturesToQuadTree(int tree);
// Loads the quad tree of a class, creating it when it cannot be loaded; one
// made in place of a tree that was there and did not load is filled from the
// records. In a quad-tree file that cannot be written nothing is made: the
// load's failure.
[[nodiscard]] short ST4I_LoadOrCreateQuadTree(int tree);
