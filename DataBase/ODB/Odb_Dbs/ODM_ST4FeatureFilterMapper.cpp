/*
 * Splits a selection's filter into conditions the record layer can test and a rest list for loaded
 * features. mapFeatureFilter visits each single filter, and a chain of type tests sends it to the
 * mapping function for its class or hands it back as rest. The mapping functions share one
 * wrapper, which is made on the first condition set, so different kinds of filter add up in the
 * same record. They check their input before they touch the wrapper, and a refusal leaves by
 * exception.
 */
#include "ODB/Odb_Dbs/ODM_ST4FeatureFilterMapper.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4FilterMembers.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FeatureFilters.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"

#include <algorithm>
#include <iterator>

namespace ODM {

namespace {

constexpr const char* kST4FeatureFilterMapperSource = "DataBase/ODB/Odb_Dbs/ODM_ST4FeatureFilterMapper";
// The feature status bits (the others are the record layer's own).
constexpr std::uint32_t kFeatureStatusBits = 0xEE86u;
// Taken from the record's own array, so the local buffer and the copy into the record have the
// same length.
constexpr std::size_t kMostGeometryTypes = std::size(ST4_FEATUREFILTER{}.aulRef2);
constexpr std::size_t kMostFeatureTypes = 16;
// Geometry type mask bits 13 to 16 stand for the types 14 to 17.
constexpr unsigned kFirstShiftedBit = 13;
// Bits 0 to 12 stand for the types of the same number; type 13 has no bit.
constexpr unsigned kLastGeometryBit = 16;

using FeatureFilterListC = FilterListC<FeatureC, FT_FeatureList>;

[[noreturn]] void refuseFeatureFilter(unsigned long code, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, "", "", kST4FeatureFilterMapperSource, line);
}

// Maps `filter` onto the wrapper, or answers it as a rest filter.
const FilterC<FeatureC>* mapSingleFeatureFilter(const AnyFilterC& filter, std::unique_ptr<ST4FeatureFilterWrapperC>& wrapper)
{
    // The specific classes are tested before the general FilterC<FeatureC>: a mappable filter that
    // is also one of those would otherwise be handed back and tested feature by feature.
    if (const auto* status = dynamic_cast<const FeatureStatusFilterC*>(&filter)) {
        mapFeatureStatusFilter(*status, wrapper);
    } else if (const auto* geometry = dynamic_cast<const FeatureGeometryTypeFilterC*>(&filter)) {
        mapFeatureGeometryTypeFilter(*geometry, wrapper);
    } else if (const auto* type = dynamic_cast<const FeatureTypeFilterC*>(&filter)) {
        mapFeatureTypeFilter(*type, wrapper);
    } else if (const auto* rectangle = dynamic_cast<const FeatureRectangleFilterC*>(&filter)) {
        mapFeatureRectangleFilter(*rectangle, wrapper);
    } else if (const auto* groups = dynamic_cast<const FeatureCodeGroupFilterC*>(&filter)) {
        mapFeatureCodeGroupFilter(*groups, wrapper);
    } else if (const auto* descriptors = dynamic_cast<const FeatureCodeDescriptorFilterC*>(&filter)) {
        mapFeatureCodeDescriptorFilter(*descriptors, wrapper);
    } else if (const auto* distance = dynamic_cast<const FeatureDistanceSortFilterC*>(&filter)) {
        mapFeatureDistanceSortFilter(*distance, wrapper);
    } else if (const auto* tested = dynamic_cast<const FilterC<FeatureC>*>(&filter); tested && !filter.isFilterList()) {
        return tested;  // the application filter and any other test of loaded features
    } else {
        // A filter of another class ends here, and so does a filter list passed in as a single
        // filter.
        refuseFeatureFilter(20005, __LINE__);
    }
    // Null tells keepRest that the record filter has taken the condition over.
    return nullptr;
}

void keepRest(const FilterC<FeatureC>* rest, std::unique_ptr<AnyFilterC>& list)
{
    // The list is made only for the first real rest filter, so it stays null when everything was
    // mapped.
    if (rest == nullptr) {
        return;
    }
    if (!list) {
        list = std::make_unique<FeatureFilterListC>(true);
    }
    // The downcast holds because the list is created just above and nowhere else. appendFilter
    // takes a non-const pointer, hence the const_cast; the selection keeps its own filter, as the
    // list owns clones.
    static_cast<FeatureFilterListC&>(*list).appendFilter(const_cast<FilterC<FeatureC>*>(rest));
}

void fillSystem(const CoordinateReferenceSystemC& system, std::uint8_t& datum, std::uint8_t& kind)
{
    // The record stores both kinds as single bytes, so the enum values are narrowed here.
    datum = std::uint8_t(system.getDatumKind());
    kind = std::uint8_t(system.getSystemKind());
}

}  // namespace

FeatureFilterMappingT mapFeatureFilter(const AnyFilterC* filter)
{
    if (filter == nullptr) {
        refuseFeatureFilter(20003, __LINE__);
    }
    // Local until the return, so an exception from any filter frees both parts built so far. A
    // list of a status filter and an application filter ends up with the status masks in the
    // wrapper and one entry in the rest.
    FeatureFilterMappingT mapping;
    mapEachFilter<FeatureFilterListC>(*filter, kST4FeatureFilterMapperSource, [&mapping](const AnyFilterC& single) {
        keepRest(mapSingleFeatureFilter(single, mapping.wrapper), mapping.rest);
    });
    return mapping;
}

std::uint32_t mapFeatureStatusMask(std::uint32_t filterMask)
{
    // The whole mask is refused, as dropping a bit would silently change the selection. For
    // example, 0x3 leaves 0x1 after the valid bits are removed and raises 20006, while 0x6 passes
    // unchanged.
    if ((filterMask & ~kFeatureStatusBits) != 0) {
        refuseFeatureFilter(20006, __LINE__);
    }
    return filterMask;
}

void mapFeatureStatusFilter(const FeatureStatusFilterC& filter, std::unique_ptr<ST4FeatureFilterWrapperC>& wrapper)
{
    // Both masks are checked before either is written, so a bad negative mask does not leave the
    // positive one set.
    const std::uint32_t positive = mapFeatureStatusMask(filter.getPositiveMask());
    const std::uint32_t negative = mapFeatureStatusMask(filter.getNegativeMask());
    if (positive != 0) {
        ST4_FEATUREFILTER& record = editMade(wrapper).filter;
        record.ulStatusMask = positive;
        // Mode 1 keeps the records that match and mode 2 leaves them out, as in the geometry and
        // feature type filters below.
        record.lStatusMode = 1;
    }
    if (negative != 0) {
        ST4_FEATUREFILTER& record = editMade(wrapper).filter;
        record.ulStatusExclMask = negative;
        record.lStatusExclMode = 2;
    }
}

void mapFeatureGeometryTypeFilter(const FeatureGeometryTypeFilterC& filter,
                                  std::unique_ptr<ST4FeatureFilterWrapperC>& wrapper)
{
    const std::uint32_t mask = filter.getGeometryFilterType();
    // An empty mask sets no condition, whatever the exclusion mode, and makes no wrapper.
    if (mask == 0) {
        return;
    }
    // The shift by 17 leaves only bits above bit 16: 0x1FFFF passes and 0x20000 is refused.
    if ((mask >> (kLastGeometryBit + 1)) != 0) {
        refuseFeatureFilter(20006, __LINE__);
    }
    std::uint32_t types[kMostGeometryTypes] = {};
    std::uint16_t count = 0;
    for (unsigned bit = 0; bit <= kLastGeometryBit; ++bit) {
        if ((mask & (1u << bit)) != 0) {
            // Skips type 13: mask 0x3001 has bits 0, 12 and 13 set and gives the types 0, 12 and
            // 14 with a count of 3.
            types[count++] = bit < kFirstShiftedBit ? bit : bit + 1;
        }
    }
    ST4_FEATUREFILTER& record = editMade(wrapper).filter;
    // Copies the zero tail too, which clears older entries. Since 0 is itself a type, only the
    // count tells how many entries are valid.
    std::copy(std::begin(types), std::end(types), std::begin(record.aulRef2));
    record.usRef2Count = count;
    record.lRef2Mode = filter.getExclusionMode() ? 2 : 1;
}

void mapFeatureTypeFilter(const FeatureTypeFilterC& filter, std::unique_ptr<ST4FeatureFilterWrapperC>& wrapper)
{
    const auto count = std::size_t(filter.getCount());
    if (count == 0) {
        return;
    }
    // Checked before the copy, which would otherwise run past the supported number of entries. A
    // negative count becomes a huge unsigned value and is refused here as well.
    if (count > kMostFeatureTypes) {
        refuseFeatureFilter(20012, __LINE__);
    }
    ST4_FEATUREFILTER& record = editMade(wrapper).filter;
    // Clears the slots behind the last type, so a shorter list leaves no older entries there.
    std::fill(std::begin(record.aucTypes), std::end(record.aucTypes), std::uint8_t(0));
    for (std::size_t i = 0; i < count; ++i) {
        record.aucTypes[i] = std::uint8_t(filter.getFeatureTypeAt(int(i)));
    }
    record.usTypeCount = std::uint16_t(count);
    record.lTypeMode = filter.getExclusionMode() ? 2 : 1;
}

void mapFeatureRectangleFilter(const FeatureRectangleFilterC& filter,
                               std::unique_ptr<ST4FeatureFilterWrapperC>& wrapper)
{
    // Swapped corners are mapped as they are: the record layer orders them.
    if (filter.checkConsistency() == FCR_InappropriateSystem) {
        // Only an unsuitable system is refused; any other result of the consistency check goes
        // through to the mapping.
        refuseFeatureFilter(20024, __LINE__);
    }
    // A rectangle filter fills the first area slot and leaves the others as they are.
    mapFilterRectangle(filter.getRectangle(), editMade(wrapper).filter.astRects[0]);
}

void mapFeatureCodeGroupFilter(const FeatureCodeGroupFilterC& filter,
                               std::unique_ptr<ST4FeatureFilterWrapperC>& wrapper)
{
    // Only the unique id of each code group goes into the filter. The member pointers name the id
    // store, the count and the id pointer that belong to code groups.
    mapIdList(wrapper, filter.getCount(), [&](int i) { return filter.getCodeGroupAt(i).get_object_id().get_unique_id(); },
              &ST4FeatureFilterBlockT::codeGroupIds, &ST4_FEATUREFILTER::ulGroupCount, &ST4_FEATUREFILTER::pulGroupNums);
}

void mapFeatureCodeDescriptorFilter(const FeatureCodeDescriptorFilterC& filter,
                                    std::unique_ptr<ST4FeatureFilterWrapperC>& wrapper)
{
    // Same scheme as for code groups, but with its own store, count and pointer, so both
    // conditions can stand in one record filter.
    mapIdList(wrapper, filter.getCount(),
              [&](int i) { return filter.getCodeDescriptorAt(i).get_object_id().get_unique_id(); },
              &ST4FeatureFilterBlockT::codeDescriptorIds, &ST4_FEATUREFILTER::ulCodeDescrCount,
              &ST4_FEATUREFILTER::pulCodeDescrNums);
}

void mapFeatureDistanceSortFilter(const FeatureDistanceSortFilterC& filter,
                                  std::unique_ptr<ST4FeatureFilterWrapperC>& wrapper)
{
    if (filter.checkConsistency() == FCR_InappropriateSystem) {
        refuseFeatureFilter(20024, __LINE__);
    }
    // The coordinate system comes from the filter, because the point is passed on as bare
    // ordinates that mean nothing without it.
    mapSortPoint(filter.getCRS(), filter.getReferencePoint(), editMade(wrapper).filter.stSort);
}

void mapFilterRectangle(const RectangleC& rectangle, ST4_FILTERRECT& area)
{
    // Starts from an empty block, so nothing of an earlier area survives; the active flag must
    // therefore be set after this.
    area = ST4_FILTERRECT{};
    area.lActive = 1;
    fillSystem(rectangle.getCRS(), area.ucCoordClass, area.ucCoordSysKind);
    const CoordinatePointC& low = rectangle.getBottomLeft();
    const CoordinatePointC& high = rectangle.getTopRight();
    area.adLow[0] = low.getOrd1();
    area.adLow[1] = low.getOrd2();
    area.adLow[2] = low.getOrd3();
    area.adHigh[0] = high.getOrd1();
    area.adHigh[1] = high.getOrd2();
    area.adHigh[2] = high.getOrd3();
}

void mapSortPoint(const CoordinateReferenceSystemC& system, const CoordinatePointC& point, ST4_SORTPOINT& sort)
{
    // Unlike the area block, the sort point is not cleared first: fields not written here keep
    // their values. The third ordinate is not passed on, since the distance is taken in the plane.
    fillSystem(system, sort.ucSortCoordClass, sort.ucSortCoordSysKind);
    sort.dSortX = point.getOrd1();
    sort.dSortY = point.getOrd2();
    sort.usSortActive = 1;
}

}  // namespace ODM
