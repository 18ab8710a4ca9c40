// Feature filters through their handles over a generated job of thousands
// of features, each selection compared with a model that applies the
// filter's condition to every feature: status masks, geometry type masks,
// feature type lists, rectangles against the exact envelopes in either
// corner order, code groups and descriptors, the creator application in
// both orders of keys 0 and 4, the spatial order, and the selections the
// storage refuses.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeGroup.h"
#include "ODB/Odb_Ool/ODM_CodeInstance.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_GeometryFiles.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include "GMP_Multipoint.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "GMP_TerrainModel.h"
#include "GMP_Triangle.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace DbFeatureFilterTests {

using ODM::DbFeatureC;
using ODM::DbFeatureFilterC;
using ODM::DbFeatureFilterListC;
using OdmTest::dbErrorOf;
using CRS = SDI::CoordinateReferenceSystemC;

// Each selection is compared id by id with a walk over this many model features. A different count
// changes the random data of all the cases, and the cases must still select at least one feature
// each.
constexpr int kFeatures = 1000;
constexpr int kApplications = 3;
// With eight descriptors dealt out as d % 4, each group gets two: group 2, for example, holds
// descriptors 2 and 6. Group and descriptor names append a single character u'0' + n, so both
// counts have to stay at ten or below.
constexpr int kGroups = 4;
constexpr int kDescriptors = 8;

// What a feature was given, as the conditions read it.
struct ModelT {
    // Zero until generate() has reached its checkpoint; the id is filled in afterwards from the
    // feature at the same index.
    std::uint32_t uniqueId = 0;
    std::uint32_t status = 0;
    // Stays 0 for a feature without geometry, which is why bit 0 of a geometry mask selects those
    // features.
    std::uint32_t geometryType = 0;
    std::uint32_t featureType = 0;
    bool hasGeometry = false;
    bool localDatum = false;  // in the system of the job's rectangles
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // An index into m_applications, where -1 matches the empty handle that applicationRef(-1)
    // returns.
    int application = -1;  // none
    double creationTime = 0;
    // Indices from 0 to kDescriptors - 1, not object ids. `groups` holds the same indices modulo
    // kGroups, so two codes of one group leave a single entry there.
    std::set<int> descriptors;
    std::set<int> groups;
};

// The geometry type a bit of a geometry type mask stands for.
std::uint32_t geometryTypeOfBit(int bit)
{
    // Type 13 has no bit, so the numbers shift by one from there on: bit 12 is type 12, bit 13 is
    // type 14, and bit 14 (0x4000) is type 15, the terrain models.
    return bit <= 12 ? std::uint32_t(bit) : std::uint32_t(bit + 1);
}

// Answers for the mask as a positive condition; cases with the excluding flag negate the result. A
// type without a bit, such as 13, is never selected here and would therefore pass each excluding
// mask.
bool geometryMaskSelects(std::uint32_t mask, std::uint32_t geometryType)
{
    // Bits 0 to 16 are the ones a filter may carry. Bit 17 (0x20000) is expected to be refused
    // with 20006 in the second test, so it needs no model.
    for (int bit = 0; bit <= 16; ++bit) {
        if ((mask & (1u << bit)) != 0 && geometryTypeOfBit(bit) == geometryType) {
            return true;
        }
    }
    return false;
}

// A grid rectangle as the job's positions give it: the first ordinate of a
// corner is its northing, the geometry's y; the second its easting, x.
struct RectangleT {
    double north1, east1, north2, east2;  // corners in the order given
};

// The feature's envelope meets the rectangle (edges included) in the
// rectangle's datum; a feature without geometry passes.
bool rectanglePasses(const ModelT& feature, const RectangleT& r)
{
    if (!feature.hasGeometry) {
        return true;
    }
    // Taking min and max of each ordinate makes the result independent of which corners were
    // given. The comparisons include equality, so a rectangle whose two northings are both 500
    // still meets an envelope running from y = 490 to y = 510. Without the datum check, features
    // in the geographic system would match by their bare numbers.
    return feature.localDatum && feature.xMin <= std::max(r.east1, r.east2) &&
           feature.xMax >= std::min(r.east1, r.east2) && feature.yMin <= std::max(r.north1, r.north2) &&
           feature.yMax >= std::min(r.north1, r.north2);
}

// System kind 3 is the one the selecting cases use; the refusal cases pass 0 and 4 to get error
// 20024. The corners are handed on in the order given, unsorted, because the swapped cases depend
// on that.
SDI::RectangleC sdiRectangle(const RectangleT& r, int systemKind = 3)
{
    return SDI::RectangleC(CRS(CRS::CoordSystemKindT(systemKind), CRS::GeodeticDatumKindT(1), CRS::HeightKindT(0)),
                           SDI::CoordinatePointC(r.north1, r.east1, 0), SDI::CoordinatePointC(r.north2, r.east2, 0));
}

// generate() fills the job and m_model side by side, selected() asks the storage and expected()
// asks the model. The vectors of object ids let a later transaction rebuild handles to the
// applications, descriptors and groups.
class DbFeatureFilterTest : public OdmTest::DbJobFixture {
protected:
    // Features of random status, feature type, geometry (none, a point, a
    // two-point cloud or a terrain model of one triangle; some in another
    // datum), creator application and distinct creation time (some
    // negative), with up to two codes each. The stored record takes the
    // geometry type of its geometry.
    void generate()
    {
        // The fixed seed makes a run repeatable with the same standard library. All values come
        // from this one sequence, so adding, removing or moving a draw changes everything
        // generated after it.
        std::mt19937 random(73);
        // Gives 0 to count - 1; the modulo's slight bias does not matter, since the model records
        // what was actually drawn.
        const auto pick = [&](int count) { return int(random() % std::uint32_t(count)); };
        const auto uniform = [&](double low, double high) {
            return std::uniform_real_distribution<double>(low, high)(random);
        };
        // Bits a stored feature may carry. 0x1 is among them although a filter on it is refused,
        // so the data also holds a bit that no selection can ask for.
        const std::uint32_t statusBits[] = {0x1, 0x2, 0x4, 0x8, 0x80, 0x200, 0x400, 0x800, 0x2000, 0x4000, 0x8000};
        std::vector<int> times(kFeatures);
        for (int i = 0; i < kFeatures; ++i) {
            // The values -300 to 699 are each used once. expected() sorts by creation time without
            // a second key, so equal times would leave the order of the two features undefined.
            times[std::size_t(i)] = i - 300;
        }
        // Shuffling separates the order of time from the order of unique ids. Otherwise a
        // selection returned in the wrong one of the two orders would still compare equal.
        std::shuffle(times.begin(), times.end(), random);

        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        ODM::d_DatabaseC* job = m_database->GetImpl();
        std::vector<ODM::DbApplicationC*> applications;
        for (int a = 0; a < kApplications; ++a) {
            // All three applications get the same id u"App", so nothing but their object ids tells
            // them apart; the application cases must select by reference.
            ODM::DbApplicationC source(u"App", ODM::DbApplicationC::ApplDomainKindT(1), 15000);
            applications.push_back(ODM::DbApplicationC::CreateApplication(m_database.get(), &source));
        }
        std::vector<ODM::CodeGroupC*> groups;
        for (int g = 0; g < kGroups; ++g) {
            const std::u16string name = u"G" + std::u16string(1, char16_t(u'0' + g));
            // The placement arguments create the object in the job under that type name, as with
            // the descriptors and code instances below. Nothing here deletes these objects.
            groups.push_back(new (job, "CodeGroupC") ODM::CodeGroupC(name.c_str()));
        }
        std::vector<ODM::CodeDescriptorC*> descriptors;
        for (int d = 0; d < kDescriptors; ++d) {
            const std::u16string codeId = u"D" + std::u16string(1, char16_t(u'0' + d));
            auto* descriptor = new (job, "CodeDescriptorC") ODM::CodeDescriptorC(codeId.c_str());
            // The same d % kGroups is used again when a feature's groups are recorded in the
            // model; the two have to change together.
            descriptor->setCodeGroup(ODM::d_RefC<ODM::CodeGroupC>(groups[std::size_t(d % kGroups)]));
            descriptors.push_back(descriptor);
        }
        std::vector<DbFeatureC*> features;
        for (int i = 0; i < kFeatures; ++i) {
            ModelT model;
            for (std::uint32_t bit : statusBits) {
                // A bit is set with a chance of one in three, and a draw is made for each bit
                // either way. Requiring three bits at once, as 0x8402 does, leaves about 1000 /
                // 27, or 37 features.
                model.status |= pick(3) == 0 ? bit : 0;
            }
            model.featureType = std::uint32_t(pick(12));
            // Draws 0 to 3 become -1 to 2, so about a quarter of the features have no creator
            // application.
            model.application = pick(kApplications + 1) - 1;
            // Halving gives -150.0 to 349.5 in steps of 0.5. These values are exact in binary, so
            // distinct times stay distinct, and negative ones are ordered along with the rest.
            model.creationTime = 0.5 * times[std::size_t(i)];
            DbFeatureC* feature = DbFeatureC::CreateFeature(m_database.get());
            const std::string digits = std::to_string(i);
            const std::u16string id = u"F" + std::u16string(digits.begin(), digits.end());
            feature->SetFeatureId(id.c_str());
            // The first argument holds bits to set and the second bits to clear, so the stored
            // status equals the model's.
            feature->ModifyStatus(model.status, 0);
            feature->SetFeatureType(static_cast<unsigned char>(model.featureType));
            feature->SetCreationTime(model.creationTime);
            if (model.application >= 0) {
                feature->SetCreatorApplication(ODM::DbApplicationRefC(applications[std::size_t(model.application)]));
            }
            // 0 means no geometry, 1 a geometry in the geographic system, 2 to 9 one in the
            // projected system. Below 6 the shape is a point and from 6 a cloud, unless the index
            // makes it a terrain model.
            const int shape = pick(10);
            if (shape > 0) {
                // Some in an ellipsoidal system: never in the rectangles' grid.
                model.localDatum = shape > 1;
                // The two branches yield pointers to different classes, so one is cast to the
                // common base to give the conditional a single type.
                GMP::RefCountPtrC<GMP::SpatialReferenceC> plane =
                    model.localDatum ? static_cast<GMP::SpatialReferenceC*>(new GMP::ProjectedCoordinateSystemC())
                                     : new GMP::GeographicCoordinateSystemC();
                model.hasGeometry = true;
                // One draw per statement keeps x ahead of y. As arguments of one call the draws
                // could run in either order, and the data would differ between compilers.
                model.xMin = model.xMax = uniform(0, 1000);
                model.yMin = model.yMax = uniform(0, 1000);
                // Indices 7, 57, up to 957 qualify, twenty in all, less those whose shape came out
                // as 0. This test precedes the one for points, so a terrain model can appear with
                // any shape above 0, including the geographic 1.
                if (i % 50 == 7) {
                    // At least 1 in each direction keeps the triangle from collapsing to a line or
                    // a point.
                    model.xMax += uniform(1, 40);
                    model.yMax += uniform(1, 40);
                    GMP::RefCountPtrC<GMP::TerrainModelC> terrain = new GMP::TerrainModelC(geometryFile());
                    EXPECT_EQ(GMP::S_OK, terrain->SetSpatialReference(plane));
                    // The three corners (xMin, yMin), (xMax, yMin) and (xMin, yMax) touch all four
                    // sides, so the triangle's envelope is exactly the one in the model.
                    EXPECT_EQ(GMP::S_OK, terrain->AddTriangle(GMP::TriangleC(GMP::VertexC(model.xMin, model.yMin, 0),
                                                                             GMP::VertexC(model.xMax, model.yMin, 1),
                                                                             GMP::VertexC(model.xMin, model.yMax, 2))));
                    feature->SetGeometry(terrain.Get());
                } else if (shape < 6) {
                    GMP::RefCountPtrC<GMP::Point3DC> point = new GMP::Point3DC(model.xMin, model.yMin, 1.0);
                    EXPECT_EQ(GMP::S_OK, point->SetSpatialReference(plane));
                    feature->SetGeometry(point.Get());
                } else {
                    model.xMax += uniform(0, 40);
                    model.yMax += uniform(0, 40);
                    GMP::RefCountPtrC<GMP::MultipointC> cloud = new GMP::MultipointC();
                    EXPECT_EQ(GMP::S_OK, cloud->SetSpatialReference(plane));
                    // The two points are the upper left and lower right corners. Neither is the
                    // minimum or the maximum in both ordinates, so the envelope has to be formed
                    // per ordinate and not read off the first and last point.
                    EXPECT_EQ(GMP::S_OK, cloud->AddPoint(GMP::Point3DC(model.xMin, model.yMax, 0)));
                    EXPECT_EQ(GMP::S_OK, cloud->AddPoint(GMP::Point3DC(model.xMax, model.yMin, 0)));
                    feature->SetGeometry(cloud.Get());
                }
            }
            if (const GMP::RefCountPtrC<GMP::GeometryBaseC> geometry = feature->GetGeometry()) {
                // The number comes from the geometry itself, so the model and the stored record
                // cannot disagree about a shape's type.
                model.geometryType = std::uint32_t(geometry->GetGeometryType());
                feature->SetGeometryType(geometry->GetGeometryType());
            }
            // Zero, one or two draws. A feature can end up with fewer codes than draws, because a
            // repeated descriptor is skipped.
            for (int c = pick(3); c > 0; --c) {
                // The job keeps one code instance per code and owner.
                const int d = pick(kDescriptors);
                // Draws of 3 and 3 give one instance: the second insert reports false and the loop
                // moves on. Descriptors 2 and 6 are different codes and both are kept, though they
                // share group 2.
                if (!model.descriptors.insert(d).second) {
                    continue;
                }
                auto* instance = new (job, "CodeInstanceC") ODM::CodeInstanceC();
                instance->setDescriptor(ODM::d_RefC<ODM::CodeDescriptorC>(descriptors[std::size_t(d)]));
                instance->setOwner(ODM::d_RefC<ODM::FeatureC>(feature->GetImpl()));
                model.groups.insert(d % kGroups);
            }
            features.push_back(feature);
            // Copied with uniqueId still 0. `features` and m_model grow together, so an index
            // means the same feature in both when the ids are filled in.
            m_model.push_back(model);
        }
        // The ids are read between the checkpoint and the commit: after the first, so that the
        // objects have been written, and before the second, while the pointers may still be used.
        transaction.Checkpoint();
        for (std::size_t i = 0; i < features.size(); ++i) {
            m_model[i].uniqueId = features[i]->GetImpl()->get_unique_id();
        }
        // Objects of a transaction end with it: kept as ids.
        for (const ODM::DbApplicationC* application : applications) {
            m_applications.push_back(application->GetImpl()->get_object_id());
        }
        for (const ODM::CodeDescriptorC* descriptor : descriptors) {
            m_descriptors.push_back(descriptor->get_object_id());
            // One group per descriptor is stored, not one per group: the vector has eight entries,
            // and entries 2 and 6 refer to the same group.
            m_groups.push_back(descriptor->getCodeGroup().get_object_id());
        }
        transaction.Commit();
    }

    // The job's file of terrain models, made with the first.
    GMP::DataFileC* geometryFile()
    {
        // The cast is to a reference, so a job on another kind of storage ends here with
        // std::bad_cast and not with a null pointer.
        const short handle =
            dynamic_cast<ODM::ST4StorageC&>(*m_database->GetImpl()->get_storage()).getProjectHandle();
        EXPECT_EQ(ST4_OK, ST4I_CheckProjectHandle(handle));
        // Opening is tried first, and a failure is taken to mean that the slot is not there yet.
        // The first terrain model thus creates slot 16 and later ones open it.
        if (ST4I_OpenFileSlot(16) != ST4_OK) {
            EXPECT_EQ(ST4_OK, ST4I_CreateFileSlot(16));
        }
        return ST4I_FeatureGeometryFile();
    }

    // The unique ids `filter` selects under `key` and `order`.
    std::vector<std::uint32_t> selected(DbFeatureFilterC* filter, std::int32_t key, ODM::SortorderEnumT order)
    {
        // `filter` may be null, which selects everything under the unique id key. A refusal leaves
        // this method as an exception, which the second test catches around the whole call.
        ODM::DbFeatureExtentC extent(m_database.get(), false);
        ODM::DbFeatureSortCriterionC sort(order, key);
        ODM::DbFeatureIteratorC iterator;
        extent.Select(filter, &sort, iterator, nullptr);
        std::vector<std::uint32_t> ids;
        ODM::DbFeatureRefC element;
        while (iterator.Next(element)) {
            // Ids are collected in the order delivered and duplicates are kept, so a feature
            // returned twice makes the comparison fail.
            ids.push_back(element.GetImpl()->get_object_id().get_unique_id());
        }
        return ids;
    }

    // The model's features that pass, by unique id, or by creation time
    // for `byTime`; reversed for the descending order.
    std::vector<std::uint32_t> expected(const std::function<bool(const ModelT&)>& passes, bool byTime,
                                        ODM::SortorderEnumT order) const
    {
        // Pointers into m_model, which does not change after generate(). Without `byTime` they
        // stay in creation order, so the comparison relies on unique ids growing in the order the
        // features were created.
        std::vector<const ModelT*> passing;
        for (const ModelT& feature : m_model) {
            if (passes(feature)) {
                passing.push_back(&feature);
            }
        }
        if (byTime) {
            std::sort(passing.begin(), passing.end(),
                      [](const ModelT* a, const ModelT* b) { return a->creationTime < b->creationTime; });
        }
        std::vector<std::uint32_t> ids;
        for (const ModelT* feature : passing) {
            ids.push_back(feature->uniqueId);
        }
        // Descending is the exact mirror of ascending for either order, which holds because
        // neither ids nor creation times repeat.
        if (order == ODM::SO_Descending) {
            std::reverse(ids.begin(), ids.end());
        }
        return ids;
    }

    // Built anew from the object id on each call, since the descriptors created in generate()
    // ended with its transaction.
    ODM::DbCodeDescriptorRefC descriptorRef(int d) const
    {
        return ODM::DbCodeDescriptorRefC(new ODM::d_RefC<ODM::CodeDescriptorC>(m_descriptors[std::size_t(d)]));
    }
    // The group of descriptor `d`.
    ODM::DbCodeGroupRefC groupRef(int d) const
    {
        // Indexed by descriptor: groupRef(6) is group 2, and an index up to kDescriptors - 1 is
        // valid.
        return ODM::DbCodeGroupRefC(new ODM::d_RefC<ODM::CodeGroupC>(m_groups[std::size_t(d)]));
    }
    // A negative index gives an empty handle, which the filter takes as the condition "has no
    // creator application".
    ODM::DbApplicationRefC applicationRef(int a) const
    {
        return a >= 0 ? ODM::DbApplicationRefC(new ODM::d_RefC<ODM::ApplicationC>(m_applications[std::size_t(a)]))
                      : ODM::DbApplicationRefC();
    }

    std::vector<ModelT> m_model;
    std::vector<ODM::ObjectIdC> m_applications;
    std::vector<ODM::ObjectIdC> m_descriptors;
    std::vector<ODM::ObjectIdC> m_groups;
};

// An owning list of clones of `filters`.
std::unique_ptr<DbFeatureFilterC> listOf(std::initializer_list<DbFeatureFilterC*> filters)
{
    // The filters passed in are locals of a case's lambda and are gone when it returns. The list
    // therefore has to own copies, which is what `true` asks for.
    auto list = std::make_unique<DbFeatureFilterListC>(true);
    for (DbFeatureFilterC* filter : filters) {
        list->AppendFilter(filter);
    }
    return list;
}

// FilterT is deduced as the concrete class, so the copy on the heap keeps its full type and the
// feature types or descriptors appended to it, although the caller sees just the base class.
template <class FilterT>
std::unique_ptr<DbFeatureFilterC> one(FilterT filter)
{
    return std::make_unique<FilterT>(filter);
}

// Runs each case twice against the job, once as a selection and once as a count, and holds both
// against the model. Cases are independent of each other, so new ones can be added anywhere in the
// table.
TEST_F(DbFeatureFilterTest, SelectionsEqualTheConditionsAppliedToEveryFeature)
{
    generate();
    struct CaseT {
        const char* what;
        // A factory and not a finished filter: it runs inside the loop, after the transaction has
        // begun, so the handles to applications, descriptors and groups are made within that
        // transaction.
        std::function<std::unique_ptr<DbFeatureFilterC>()> filter;
        // Must be written from the model alone. It states what the filter should select and takes
        // nothing from the filter itself.
        std::function<bool(const ModelT&)> passes;
        std::int32_t key = DbFeatureC::SC_UniqueId;
        ODM::SortorderEnumT order = ODM::SO_Ascending;
        // Set in each case with an application filter. Such selections come by creation time even
        // under the unique id key, so the expected order does not follow from `key`.
        bool byTime = false;
    };
    // Northing 200.5 to 420.75 and easting 300.25 to 610.5. The two swapped variants describe the
    // same area, so their cases are compared with this rectangle's condition.
    const RectangleT square{200.5, 300.25, 420.75, 610.5};
    const RectangleT swapped{420.75, 610.5, 200.5, 300.25};
    const RectangleT northSwapped{420.75, 300.25, 200.5, 610.5};
    // Both northings are 500, so among features with geometry it meets the ones whose y range
    // reaches that line; features without geometry pass as well.
    const RectangleT thin{500.0, 0.0, 500.0, 1000.0};
    const std::vector<std::uint32_t> manyTypes = {1, 3, 5, 7, 9, 11};
    // A status filter wants all bits of its first mask and none of its second: 0x8402 needs
    // 0x8000, 0x400 and 0x2 together. Mask 0x1BFFF has each bit from 0 to 16 except 14, so
    // excluding it leaves type 15. Type 260 equals 256 + 4 and is expected to select type 4, the
    // low byte. Cases that write the key as 0 mean the unique id order.
    const std::vector<CaseT> cases = {
        {"no filter", [] { return nullptr; }, [](const ModelT&) { return true; }},
        {"status 0x80 and not 0x4",
         [] { return one(ODM::DbFeatureStatusFilterC(0x80, 0x4)); },
         [](const ModelT& f) { return (f.status & 0x80) != 0 && (f.status & 0x4) == 0; }},
        {"status 0x2 | 0x400 | 0x8000, descending",
         [] { return one(ODM::DbFeatureStatusFilterC(0x8402, 0)); },
         [](const ModelT& f) { return (f.status & 0x8402) == 0x8402; }, 0, ODM::SO_Descending},
        {"status none of 0xEE86", [] { return one(ODM::DbFeatureStatusFilterC(0, 0xEE86)); },
         [](const ModelT& f) { return (f.status & 0xEE86) == 0; }},
        {"geometry bit 0x2000: type 14, which no stored feature has",
         [] { return one(ODM::DbFeatureGeometryTypeFilterC(0x2000, false)); },
         [](const ModelT& f) { return f.geometryType == 14; }},
        {"geometry bit 0x4000: terrain models",
         [] { return one(ODM::DbFeatureGeometryTypeFilterC(0x4000, false)); },
         [](const ModelT& f) { return f.geometryType == 15; }},
        {"geometry bits of every type but 15, excluded: terrain models",
         [] { return one(ODM::DbFeatureGeometryTypeFilterC(0x1BFFF, true)); },
         [](const ModelT& f) { return !geometryMaskSelects(0x1BFFF, f.geometryType); }},
        {"geometry points, lines and areas",
         [] { return one(ODM::DbFeatureGeometryTypeFilterC(0x76, false)); },
         [](const ModelT& f) { return geometryMaskSelects(0x76, f.geometryType); }},
        {"geometry none and clouds, excluded",
         [] { return one(ODM::DbFeatureGeometryTypeFilterC(0x5, true)); },
         [](const ModelT& f) { return !geometryMaskSelects(0x5, f.geometryType); }},
        {"feature types other than 4 and 5",
         [] {
             // The flag given with the first type covers the appended one too, so a feature has to
             // differ from both 4 and 5.
             ODM::DbFeatureTypeFilterC types(4, true);
             types.AppendFeatureType(5);
             return one(types);
         },
         [](const ModelT& f) { return f.featureType != 4 && f.featureType != 5; }},
        {"feature type 260 is type 4", [] { return one(ODM::DbFeatureTypeFilterC(260, false)); },
         [](const ModelT& f) { return f.featureType == 4; }},
        {"six feature types, descending",
         [&] {
             // The types of one filter are alternatives: a feature passes if its type is any of
             // the six.
             ODM::DbFeatureTypeFilterC types;
             for (std::uint32_t type : manyTypes) {
                 types.AppendFeatureType(type);
             }
             return one(types);
         },
         [&](const ModelT& f) {
             return std::find(manyTypes.begin(), manyTypes.end(), f.featureType) != manyTypes.end();
         },
         0, ODM::SO_Descending},
        {"a rectangle", [&] { return one(ODM::DbFeatureRectangleFilterC(sdiRectangle(square))); },
         [&](const ModelT& f) { return rectanglePasses(f, square); }},
        {"the rectangle's corners swapped", [&] { return one(ODM::DbFeatureRectangleFilterC(sdiRectangle(swapped))); },
         [&](const ModelT& f) { return rectanglePasses(f, square); }},
        {"the rectangle's northings swapped",
         [&] { return one(ODM::DbFeatureRectangleFilterC(sdiRectangle(northSwapped))); },
         [&](const ModelT& f) { return rectanglePasses(f, square); }},
        {"a rectangle of no width", [&] { return one(ODM::DbFeatureRectangleFilterC(sdiRectangle(thin))); },
         [&](const ModelT& f) { return rectanglePasses(f, thin); }},
        {"the spatial order over a rectangle",
         [&] { return one(ODM::DbFeatureRectangleFilterC(sdiRectangle(swapped))); },
         [&](const ModelT& f) { return f.hasGeometry && rectanglePasses(f, square); }, DbFeatureC::SC_SPATIAL},
        {"the spatial order over a rectangle and a status",
         [&] {
             // The filters of a list must all hold. Under the spatial key features without
             // geometry are left out, hence the extra hasGeometry in the condition, while the same
             // rectangle lets them pass under the unique id key.
             ODM::DbFeatureRectangleFilterC rectangle(sdiRectangle(square));
             ODM::DbFeatureStatusFilterC status(0x2, 0);
             return listOf({&rectangle, &status});
         },
         [&](const ModelT& f) { return f.hasGeometry && rectanglePasses(f, square) && (f.status & 0x2) != 0; },
         DbFeatureC::SC_SPATIAL},
        {"code descriptors 1 and 6",
         [&] {
             // Either descriptor is enough. A feature that carries both is expected once, so the
             // selection must not list it per code.
             ODM::DbFeatureCodeDescriptorFilterC descriptors(descriptorRef(1));
             descriptors.AppendCodeDescriptor(descriptorRef(6));
             return one(descriptors);
         },
         [](const ModelT& f) { return f.descriptors.count(1) + f.descriptors.count(6) > 0; }},
        {"code group of descriptor 2", [&] { return one(ODM::DbFeatureCodeGroupFilterC(groupRef(2))); },
         [](const ModelT& f) { return f.groups.count(2) > 0; }},
        {"a group and a descriptor: by the descriptor",
         [&] {
             // Descriptor 3 lies in group 3, not in group 0. The expectation names the descriptor
             // alone: when both filters are present the group does not narrow the selection.
             ODM::DbFeatureCodeGroupFilterC group(groupRef(0));
             ODM::DbFeatureCodeDescriptorFilterC descriptor(descriptorRef(3));
             return listOf({&group, &descriptor});
         },
         [](const ModelT& f) { return f.descriptors.count(3) > 0; }},
        {"application 1 under key 0", [&] { return one(ODM::DbFeatureApplicationFilterC(applicationRef(1))); },
         [](const ModelT& f) { return f.application == 1; }, DbFeatureC::SC_UniqueId, ODM::SO_Ascending, true},
        {"application 1 under key 0, descending",
         [&] { return one(ODM::DbFeatureApplicationFilterC(applicationRef(1))); },
         [](const ModelT& f) { return f.application == 1; }, DbFeatureC::SC_UniqueId, ODM::SO_Descending, true},
        {"application 2 under key 4", [&] { return one(ODM::DbFeatureApplicationFilterC(applicationRef(2))); },
         [](const ModelT& f) { return f.application == 2; }, DbFeatureC::SC_CreatorApplication, ODM::SO_Ascending,
         true},
        {"application 2 under key 4, descending",
         [&] { return one(ODM::DbFeatureApplicationFilterC(applicationRef(2))); },
         [](const ModelT& f) { return f.application == 2; }, DbFeatureC::SC_CreatorApplication, ODM::SO_Descending,
         true},
        {"no application", [&] { return one(ODM::DbFeatureApplicationFilterC(applicationRef(-1))); },
         [](const ModelT& f) { return f.application < 0; }, DbFeatureC::SC_UniqueId, ODM::SO_Ascending, true},
        {"application 0 under the creation time key",
         [&] { return one(ODM::DbFeatureApplicationFilterC(applicationRef(0))); },
         [](const ModelT& f) { return f.application == 0; }, DbFeatureC::SC_CreationTime, ODM::SO_Ascending, true},
        {"application 0 with a status, a type and a rectangle",
         [&] {
             // Four filters of different types combined, in the descending creator application
             // order. The status filter here has an empty first mask, so it just demands that 0x80
             // is not set.
             ODM::DbFeatureApplicationFilterC application(applicationRef(0));
             ODM::DbFeatureStatusFilterC status(0, 0x80);
             ODM::DbFeatureTypeFilterC types(3, true);
             ODM::DbFeatureRectangleFilterC rectangle(sdiRectangle({0, 0, 600, 600}));
             return listOf({&application, &status, &types, &rectangle});
         },
         [](const ModelT& f) {
             return f.application == 0 && (f.status & 0x80) == 0 && f.featureType != 3 &&
                    rectanglePasses(f, {0, 0, 600, 600});
         },
         DbFeatureC::SC_CreatorApplication, ODM::SO_Descending, true},
    };
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<DbFeatureFilterC> filter = c.filter();
        const std::vector<std::uint32_t> want = expected(c.passes, c.byTime, c.order);
        std::vector<std::uint32_t> got = selected(filter.get(), c.key, c.order);
        // The sequence in which the spatial order delivers is not fixed by the model, so both
        // sides are sorted and compared as sets that still count duplicates.
        if (c.key == DbFeatureC::SC_SPATIAL) {
            std::vector<std::uint32_t> sortedWant = want;
            std::sort(sortedWant.begin(), sortedWant.end());
            std::sort(got.begin(), got.end());
            EXPECT_EQ(sortedWant, got);
        } else {
            EXPECT_EQ(want, got);
        }
        // An empty expectation fails the case, because an empty selection would match it without
        // proving anything. The exception is found by the words "which no" in the label, so
        // rewording that label makes its case fail.
        EXPECT_TRUE(!want.empty() || std::string(c.what).find("which no") != std::string::npos)
            << "a case that selects nothing shows little";
        // The count is taken with a fresh extent and the same filter and sort, and has to agree
        // with the model independently of the iteration above.
        ODM::DbFeatureExtentC extent(m_database.get(), false);
        ODM::DbFeatureSortCriterionC sort(c.order, c.key);
        EXPECT_EQ(want.size(), extent.Count(filter.get(), &sort, nullptr));
    }
    transaction.Commit();
}

// generate() is not called, so no feature is made for these cases: the errors must come from the
// filter and sort themselves and not from reading a record.
TEST_F(DbFeatureFilterTest, SelectionsTheStorageCannotMakeAreRefusedWhenTheyStart)
{
    struct CaseT {
        const char* what;
        std::function<std::unique_ptr<DbFeatureFilterC>()> filter;
        std::int32_t key;
        ODM::SortorderEnumT order;
        unsigned long error;
    };
    // Each entry sits just outside what the first test accepts: a status bit that cannot be asked
    // for, geometry bit 17 after the last valid 16, system kinds other than 3, and a spatial order
    // that lacks its rectangle or runs descending.
    const std::vector<CaseT> cases = {
        {"status bit 0x1", [] { return one(ODM::DbFeatureStatusFilterC(0x1, 0)); }, 0, ODM::SO_Ascending, 20006},
        {"negative status bit 0x10000", [] { return one(ODM::DbFeatureStatusFilterC(0, 0x10000)); }, 0,
         ODM::SO_Ascending, 20006},
        {"geometry bit 17", [] { return one(ODM::DbFeatureGeometryTypeFilterC(0x20000, false)); }, 0,
         ODM::SO_Ascending, 20006},
        {"seventeen feature types",
         [] {
             ODM::DbFeatureTypeFilterC types;
             // Types 0 to 16 make seventeen. Appending them must succeed, since the refusal with
             // 20012 is expected when the selection starts.
             for (std::uint32_t type = 0; type < 17; ++type) {
                 types.AppendFeatureType(type);
             }
             return one(types);
         },
         0, ODM::SO_Ascending, 20012},
        {"a rectangle of system kind 0", [] { return one(ODM::DbFeatureRectangleFilterC(sdiRectangle({0, 0, 1, 1}, 0))); },
         0, ODM::SO_Ascending, 20024},
        {"a rectangle of system kind 4", [] { return one(ODM::DbFeatureRectangleFilterC(sdiRectangle({0, 0, 1, 1}, 4))); },
         0, ODM::SO_Ascending, 20024},
        {"the spatial order without filter", [] { return nullptr; }, DbFeatureC::SC_SPATIAL, ODM::SO_Ascending, 20030},
        {"the spatial order without a rectangle", [] { return one(ODM::DbFeatureStatusFilterC(0x2, 0)); },
         DbFeatureC::SC_SPATIAL, ODM::SO_Ascending, 20030},
        {"the spatial order descending", [] { return one(ODM::DbFeatureRectangleFilterC(sdiRectangle({0, 0, 1, 1}))); },
         DbFeatureC::SC_SPATIAL, ODM::SO_Descending, 20001},
    };
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // Built outside the checked call, so an error raised while making the filter would not be
        // mistaken for the expected one.
        const std::unique_ptr<DbFeatureFilterC> filter = c.filter();
        EXPECT_EQ(c.error, dbErrorOf([&] { (void)selected(filter.get(), c.key, c.order); }));
    }
    // The refusals leave the transaction usable, and it ends with a normal commit.
    transaction.Commit();

    // Filters of a list: one of a type, null refused; the distance sort
    // cannot be made; an index outside a list is refused.
    DbFeatureFilterListC list;
    ODM::DbFeatureStatusFilterC first(0x2, 0);
    ODM::DbFeatureStatusFilterC second(0x4, 0);
    // This list was made without the owning flag and keeps the caller's pointer itself, which the
    // later comparison with &first shows.
    list.AppendFilter(&first);
    // A different mask does not help: the second filter is refused because the list already has
    // one of the status type. Neither refusal disturbs the first entry.
    EXPECT_EQ(20023u, dbErrorOf([&] { list.AppendFilter(&second); }));
    EXPECT_EQ(20014u, dbErrorOf([&] { list.AppendFilter(nullptr); }));
    EXPECT_EQ(&first, list.GetFirstFilter());
    EXPECT_EQ(20001u, dbErrorOf([] { ODM::DbFeatureDistanceSortFilterC distance; }));
    ODM::DbFeatureTypeFilterC types(7, false);
    // With one type in the filter, 0 is the last valid index and 1 is the first one refused.
    EXPECT_EQ(20031u, dbErrorOf([&] { (void)types.GetFeatureTypeAt(1); }));
    EXPECT_EQ(20003u, dbErrorOf([] { (void)ODM::DbFeatureApplicationFilterC().Meets_condition(nullptr); }));
    // Northing runs from 5 down to 1 while easting runs from 5 up to 9. One reversed pair is
    // enough for the corners to be reported as swapped, and constructing the filter raises no
    // error.
    ODM::DbFeatureRectangleFilterC rectangle(sdiRectangle({5, 5, 1, 9}));
    EXPECT_EQ(ODM::FCR_CornersSwapped, rectangle.CheckConsistency());
}

}  // namespace DbFeatureFilterTests
