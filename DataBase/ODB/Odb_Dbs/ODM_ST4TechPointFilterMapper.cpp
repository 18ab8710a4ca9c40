/*
 * Translates the filter of a technical point selection into one block that the record layer
 * applies while reading. mapTechPointFilter hands each single filter to a TranslationC, which
 * picks the translation by the filter's dynamic type and fills the shared mapping: conditions go
 * into the ST4_PNTFILTER record, longer values into vectors of the block that the record points
 * to, and filters without a record form into the rest list. finish has to come after the last
 * filter, because only then is it known whether a status filter took part.
 */
#include "ODB/Odb_Dbs/ODM_ST4TechPointFilterMapper.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureFilterMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4FilterMembers.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_TechnicalPointFilters.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace ODM {

namespace {

constexpr const char* kST4TechPointFilterMapperSource = "DataBase/ODB/Odb_Dbs/ODM_ST4TechPointFilterMapper";
// Point ids are 16 characters, 48 bytes of UTF-8.
constexpr unsigned int kFilterPointIdBytes = 3 * AbstractPointC::MAX_POINT_ID_SIZE;
// The status bits a filter may name.
constexpr std::uint32_t kTechPointStatusBits = 0x3F;
// Coordinate class mask bits 0 to 7 select these classes.
constexpr std::uint8_t kClassOfBit[] = {50, 15, 20, 25, 30, 35, 40, 45};
// Checked before the groups are copied, so a longer list is refused rather than cut short.
constexpr std::size_t kMostInstrumentGroups = 7;

using TechPointFilterListC = FilterListC<TechnicalPointC, FT_TechPointList>;
using BlockT = ST4PointFilterBlockT;

// Does not return, so a caller may end a branch with it; the line passed in is the caller's own
// and tells which check refused the filter.
[[noreturn]] void refuseTechPointFilter(unsigned long code, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, "", "", kST4TechPointFilterMapperSource, line);
}

// The UTF-8 form of a point id of a filter.
ST4PointFilterBlockT::PointIdT filterPointIdOf(const char16_t* text)
{
    // Starts from zeros so that no byte is indeterminate, since mapId copies the whole array into
    // the record, not just the text.
    ST4PointFilterBlockT::PointIdT id{};
    // One UTF-16 unit needs at most 3 bytes of UTF-8, and a surrogate pair 4 bytes for its two
    // units, so 16 units fit into the 48 bytes.
    putUtf8Field(WStringC<AbstractPointC::MAX_POINT_ID_SIZE>(text), *reinterpret_cast<ST4_POINTID*>(id.data()),
                 kFilterPointIdBytes, kST4TechPointFilterMapperSource, __LINE__);
    return id;
}

// The filter's translation into one block, step by step.
class TranslationC {
public:
    // Keeps only a reference, so the mapping has to outlive the translation.
    explicit TranslationC(TechPointFilterMappingT& mapping) : m_mapping(mapping) {}

    // Maps `filter` onto the block, or keeps it as a rest filter.
    void map(const AnyFilterC& filter)
    {
        // The concrete classes are tried before the general FilterC<TechnicalPointC> test near the
        // end. That test also matches, for instance, the coordinate system filter and would send
        // it to the rest list although the record layer can apply it.
        if (const auto* id = dynamic_cast<const TechPointIdFilterC*>(&filter)) {
            mapId(*id);
        } else if (const auto* status = dynamic_cast<const TechPointStatusFilterC*>(&filter)) {
            mapStatus(status->getPositiveMask(), status->getNegativeMask());
            // Set even when both masks are 0: such a filter adds no condition, but it still keeps
            // finish from excluding deleted points.
            m_statusMapped = true;
        } else if (const auto* classes = dynamic_cast<const TechPointCoordinateClassFilterC*>(&filter)) {
            mapClasses(classes->getCoordinateClass());
        } else if (dynamic_cast<const TechPointMainPointFilterC*>(&filter) != nullptr) {
            block().filter.usMainOnly = 1;
            block().filter.usMainByQuality = 1;
        } else if (const auto* range = dynamic_cast<const TechPointIdRangeFilterC*>(&filter)) {
            mapRange(*range);
        } else if (const auto* system = dynamic_cast<const TechPointCoordinateSystemFilterC*>(&filter)) {
            mapSystem(*system);
        } else if (const auto* time = dynamic_cast<const TechPointTimeRangeFilterC*>(&filter)) {
            block().timeRanges.assign(1, {time->getStartDateTime(), time->getEndDateTime()});
            block().filter.usTimeRangeCount = 1;
            // The record only borrows the vector's memory, so the pointer is taken after assign,
            // which may move the elements. Each start and end pair is read as two consecutive
            // doubles.
            block().filter.padTimeRanges = reinterpret_cast<const double(*)[2]>(block().timeRanges.data());
        } else if (const auto* groups = dynamic_cast<const TechPointCodeGroupFilterC*>(&filter)) {
            // The lambda yields the number at an index; the member pointers name the vector that
            // holds the numbers and the record's count and pointer fields. Code descriptors use
            // the same helper with their own fields.
            mapIdList(m_mapping.wrapper, groups->getCount(),
                      [&](int i) { return groups->getCodeGroupAt(i).get_object_id().get_unique_id(); },
                      &BlockT::codeGroupIds, &ST4_PNTFILTER::ulGroupCount, &ST4_PNTFILTER::pulGroupNums);
        } else if (const auto* descriptors = dynamic_cast<const TechPointCodeDescriptorFilterC*>(&filter)) {
            mapIdList(m_mapping.wrapper, descriptors->getCount(),
                      [&](int i) { return descriptors->getCodeDescriptorAt(i).get_object_id().get_unique_id(); },
                      &BlockT::codeDescriptorIds, &ST4_PNTFILTER::ulCodeDescrCount, &ST4_PNTFILTER::pulCodeDescrNums);
        } else if (const auto* rectangle = dynamic_cast<const TechPointRectangleFilterC*>(&filter)) {
            mapRectangles(*rectangle);
        } else if (const auto* distance = dynamic_cast<const TechPointDistanceSortFilterC*>(&filter)) {
            // Any result but TPC_Consistent is refused here, whereas mapRectangles refuses only
            // TPC_InvalidSystemKind.
            if (distance->checkConsistency() != TPC_Consistent) {
                refuseTechPointFilter(20024, __LINE__);
            }
            mapSortPoint(distance->getCRS(), distance->getReferencePoint(), block().filter.stSort);
        } else if (const auto* instruments = dynamic_cast<const TechPointInstrumentGroupFilterC*>(&filter)) {
            mapInstrumentGroups(*instruments);
        } else if (const auto* tested = dynamic_cast<const FilterC<TechnicalPointC>*>(&filter);
                   tested != nullptr && !filter.isFilterList()) {
            keepRest(*tested);  // the application filter and any other test of loaded points
        } else {
            // Also reached by a filter list that arrives as a single entry. Ignoring such a filter
            // would silently widen the selection.
            refuseTechPointFilter(20005, __LINE__);
        }
    }

    // Leaves deleted points out unless a status filter decides on them.
    void finish()
    {
        // Going through mapStatus also reaches for the block, so the point filter exists even when
        // every filter went to the rest list.
        if (!m_statusMapped) {
            mapStatus(0, TechnicalPointC::c_deleted);
        }
    }

private:
    BlockT& block() { return editMade(m_mapping.wrapper); }

    // Makes the list on first use, so a null rest means there is nothing left to test. Since rest
    // is created only here, and as a TechPointFilterListC, the static_cast below is valid.
    void keepRest(const FilterC<TechnicalPointC>& filter)
    {
        if (!m_mapping.rest) {
            m_mapping.rest = std::make_unique<TechPointFilterListC>(true);
        }
        // The owning list appends a clone.
        static_cast<TechPointFilterListC&>(*m_mapping.rest).appendFilter(const_cast<FilterC<TechnicalPointC>*>(&filter));
    }

    void mapId(const TechPointIdFilterC& filter)
    {
        const char16_t* text = filter.getComparisonString();
        // Without a text there is no condition, and the block is not touched.
        if (text == nullptr || text[0] == 0) {
            return;
        }
        const ST4PointFilterBlockT::PointIdT id = filterPointIdOf(text);
        if (filter.getUseWildcardsFlag()) {
            // A pattern lies in the record itself, while an exact id is stored in the block's
            // vector and only pointed to.
            std::memcpy(block().filter.szIdPattern, id.data(), id.size());
            return;
        }
        block().ids.assign(1, id);
        block().filter.usIdCount = 1;
        block().filter.pacPointIds = reinterpret_cast<const ST4_POINTID*>(block().ids.data());
    }

    void mapStatus(std::uint32_t positive, std::uint32_t negative)
    {
        // Both masks are checked together before anything is written. A mask of 0x40, for example,
        // names bit 6, which lies outside 0x3F, and is refused.
        if (((positive | negative) & ~kTechPointStatusBits) != 0) {
            refuseTechPointFilter(20006, __LINE__);
        }
        ST4_PNTFILTER& record = block().filter;
        // Required and excluded bits have separate modes and masks, so one filter can set both; a
        // zero mask leaves its pair as it was.
        if (positive != 0) {
            record.lTPntStatusMode = 1;
            record.ulTPntStatusMask = positive;
        }
        if (negative != 0) {
            record.lTPntStatusExclMode = 2;
            record.ulTPntStatusExclMask = negative;
        }
    }

    // The coordinate class of a point is the record layer's quality class.
    void mapClasses(std::uint32_t mask)
    {
        if (mask == 0) {
            return;
        }
        // The class table has eight entries, so a bit above 7 would have no class to stand for.
        if (mask > 0xFF) {
            refuseTechPointFilter(20006, __LINE__);
        }
        ST4_PNTFILTER& record = block().filter;
        std::uint16_t count = 0;
        // Packs the chosen classes without gaps, in bit order: mask 0x05 has bits 0 and 2 and
        // gives the classes 50 and 20 with a count of 2.
        for (unsigned bit = 0; bit < std::size(kClassOfBit); ++bit) {
            if ((mask & (1u << bit)) != 0) {
                record.aucQualityClasses[count++] = kClassOfBit[bit];
            }
        }
        record.usQualityCount = count;
        record.lQualityMode = 1;
    }

    void mapRange(const TechPointIdRangeFilterC& filter)
    {
        const char16_t* start = filter.getStartPointId();
        const char16_t* end = filter.getEndPointId();
        // Only a range without both ends is no condition; with one end given the range is still
        // set.
        if ((start == nullptr || start[0] == 0) && (end == nullptr || end[0] == 0)) {
            return;
        }
        const ST4PointFilterBlockT::PointIdT first = filterPointIdOf(start);
        const ST4PointFilterBlockT::PointIdT last = filterPointIdOf(end);
        block().idRanges.assign(1, {first, last});
        block().filter.usIdRangeCount = 1;
        block().filter.pacIdRanges = reinterpret_cast<const ST4_POINTID(*)[2]>(block().idRanges.data());
    }

    // The datum kind of a point is the record layer's coordinate class.
    void mapSystem(const TechPointCoordinateSystemFilterC& filter)
    {
        const CoordinateReferenceSystemC& system = filter.getCoordinateReferenceSystem();
        ST4_PNTFILTER& record = block().filter;
        // Each kind that is not ignored becomes a list of one value with mode 1; an ignored kind
        // leaves its count and mode alone.
        if (!filter.getIgnoreHeightKindFlag()) {
            record.aucHeightKinds[0] = std::uint8_t(system.getHeightKind());
            record.usHeightCount = 1;
            record.lHeightMode = 1;
        }
        if (!filter.getIgnoreDatumKindFlag()) {
            record.aucClasses[0] = std::uint8_t(system.getDatumKind());
            record.usClassCount = 1;
            record.lClassMode = 1;
            if (record.aucClasses[0] == 0) {
                // The record layer reads class 0 first in the list as no
                // class condition: the filter tests the loaded points.
                keepRest(filter);
            }
        }
        if (!filter.getIgnoreSystemKindFlag()) {
            record.aucCoordSys[0] = std::uint8_t(system.getSystemKind());
            record.usCoordSysCount = 1;
            record.lCoordSysMode = 1;
        }
    }

    void mapRectangles(const TechPointRectangleFilterC& filter)
    {
        if (filter.checkConsistency() == TPC_InvalidSystemKind) {
            refuseTechPointFilter(20024, __LINE__);
        }
        ST4_PNTFILTER& record = block().filter;
        static_assert(TechPointRectangleFilterC::c_maxAppended <= std::size(decltype(record.astRects){}),
                      "every rectangle a filter can hold has its place in the record");
        const std::uint32_t appended = filter.getNumOfRectangles();
        // A filter without appended rectangles still has one of its own, which takes place 0.
        // Appended ones fill the places from 0 up to their count less one.
        if (appended == 0) {
            mapFilterRectangle(filter.getRectangle(), record.astRects[0]);
            return;
        }
        for (std::uint32_t i = 0; i < appended; ++i) {
            RectangleC rectangle;
            (void)filter.getRectangleAt(i, &rectangle);  // every index below the count answers
            mapFilterRectangle(rectangle, record.astRects[i]);
        }
    }

    void mapInstrumentGroups(const TechPointInstrumentGroupFilterC& filter)
    {
        // A negative count is raised to 0 first, as the conversion to an unsigned size would turn
        // it into a huge number.
        const auto count = std::size_t(std::max(filter.getCount(), 0));
        if (count == 0) {
            return;
        }
        if (count > kMostInstrumentGroups) {
            refuseTechPointFilter(20012, __LINE__);
        }
        ST4_PNTFILTER& record = block().filter;
        for (std::size_t i = 0; i < count; ++i) {
            record.aucInstrGroups[i] = std::uint8_t(filter.getInstrumentGroupAt(int(i)));
        }
        record.usInstrGroupCount = std::uint16_t(count);
        // The same mode values as for the status masks: 1 takes the listed groups, 2 leaves them
        // out.
        record.lInstrGroupMode = filter.getExclusionMode() ? 2 : 1;
    }

    TechPointFilterMappingT& m_mapping;
    bool m_statusMapped = false;
};

}  // namespace

TechPointFilterMappingT mapTechPointFilter(const AnyFilterC* filter)
{
    if (filter == nullptr) {
        refuseTechPointFilter(20003, __LINE__);
    }
    TechPointFilterMappingT mapping;
    TranslationC translation(mapping);
    mapEachFilter<TechPointFilterListC>(*filter, kST4TechPointFilterMapperSource,
                                        [&translation](const AnyFilterC& single) { translation.map(single); });
    translation.finish();
    // The return hands over only the owning pointers. The wrapper itself stays where it is on the
    // heap, so the record's pointers into the block's vectors remain valid.
    return mapping;
}

}  // namespace ODM
