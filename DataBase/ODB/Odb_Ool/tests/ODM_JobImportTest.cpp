/*
 * Copies objects from one job to another through the import functions of JobC and checks what
 * arrives. Each test fills the source job in a transaction, commits it, keeps the object ids and
 * passes them or the whole job to an import together with a memento. The import returns how many
 * objects it copied, counting those reached through references. The memento maps source objects to
 * their copies; the tests pass the same one to a repeated run, which must copy nothing, and then
 * use it to find the copies and compare their references.
 */
#include "ODM_ApplicationLogModels.h"
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_ControlPointPair.h"
#include "ODB/Odb_Ool/ODM_Ellipsoid.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_InstrumentInfo.h"
#include "ODB/Odb_Ool/ODM_Job.h"
#include "ODB/Odb_Ool/ODM_JobImportMemento.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_RexaCalibration.h"
#include "ODB/Odb_Ool/ODM_RexaCorrection.h"
#include "ODB/Odb_Ool/ODM_RexaInstrumentSetup.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_Transformation.h"
#include "ODB/Odb_Ool/ODM_TransformationSet.h"
#include "ODB/Odb_Ool/ODM_Variant.h"
#include "ODB/Odb_Ool/ODM_Vector.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;
using OdmTest::MemoryStorageC;

constexpr ApplicationC::ApplDomainKindT kImportedDomain{2};

class JobImportTest : public OdmTest::TwoJobsFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the loop below uses the storages of both
        // jobs. Both get the same treatment, since an import reads from one and writes to the
        // other.
        TwoJobsFixture::SetUp();
        for (MemoryStorageC* storage : {&this->storage(), &otherStorage()}) {
            storage->keepCopiesOf({DCI_AbstractPoint, DCI_TechnicalPoint, DCI_Vector, DCI_Application,
                                   DCI_InstrumentInfo, DCI_RexaInstrumentSetup, DCI_RexaCalibration,
                                   DCI_RexaCorrection, DCI_Feature, DCI_TransformationSet, DCI_Transformation,
                                   DCI_ControlPointPair, DCI_Ellipsoid, DCI_GeoidModel, DCI_TESSELModel,
                                   DCI_Projection});
            OdmTest::modelApplicationLogs(*storage);
        }
    }

    // The cast is unchecked, so the other connection must run on a MemoryStorageC.
    MemoryStorageC& otherStorage() { return static_cast<MemoryStorageC&>(*m_otherConnection.getStorage()); }

    // How many objects of class T the destination holds.
    template <class T>
    uint32_t inDestination() const
    {
        // Begins a transaction of its own, so the tests call it after their filling transaction
        // has been committed and before they begin the one that looks at the copies. It only
        // reads, hence the abort.
        d_TransactionC transaction;
        transaction.begin();
        const uint32_t count = d_ExtentC<T>(m_other.get(), false).cardinality();
        transaction.abort();
        return count;
    }

    // The destination's objects of every class the imports copy.
    std::map<std::string, uint32_t> destinationCounts() const
    {
        // Comparing two of these maps shows growth in a class the test did not think of, not just
        // in those it checks by name. The tests read entries with at(), which throws on a misspelt
        // key instead of adding a zero.
        return {{"abstract points", inDestination<AbstractPointC>()},
                {"points", inDestination<TechnicalPointC>()},
                {"vectors", inDestination<VectorC>()},
                {"applications", inDestination<ApplicationC>()},
                {"instruments", inDestination<InstrumentInfoC>()},
                {"set-ups", inDestination<RexaInstrumentSetupC>()},
                {"calibrations", inDestination<RexaCalibrationC>()},
                {"corrections", inDestination<RexaCorrectionC>()},
                {"measurements", inDestination<RexaMeasurementC>()},
                {"point results", inDestination<PointResultC>()},
                {"free codes", inDestination<FreeCodeC>()},
                {"features", inDestination<FeatureC>()},
                {"feature results", inDestination<FeatureResultC>()},
                {"sets", inDestination<TransformationSetC>()},
                {"transformations", inDestination<TransformationC>()},
                {"pairs", inDestination<ControlPointPairC>()},
                {"ellipsoids", inDestination<EllipsoidC>()}};
    }

    // T cannot be deduced from an untyped reference, so callers name it. The returned pointer is
    // not owned by the caller, and the tests use it inside an open transaction.
    template <class T>
    T* in(const d_Ref_AnyC& reference) const
    {
        return d_RefC<T>(reference).get();
    }
};

// Points: two share an abstract point, two others have abstract points of
// the same point id. The abstract point shared in the source is shared in
// the destination; the two of one id stay two; a second run copies
// nothing.
TEST_F(JobImportTest, PointsKeepTheirAbstractPointsAndASecondRunCopiesNothing)
{
    // Ids are carried out of the filling block rather than pointers, because the copies are looked
    // up by source id after that transaction has ended.
    std::vector<ObjectIdC> points;
    {
        d_TransactionC transaction;
        transaction.begin();
        auto* shared = new (m_database.get(), "AbstractPointC") AbstractPointC(u"P1");
        auto* twinA = new (m_database.get(), "AbstractPointC") AbstractPointC(u"P2");
        auto* twinB = new (m_database.get(), "AbstractPointC") AbstractPointC(u"P2");
        std::vector<TechnicalPointC*> created;
        // The order fixes the indexes used further down: points 0 and 1 share P1, point 2 has the
        // first P2 and point 3 the second. The time stamps run from 1.0 to 4.0, as the size is
        // taken after the push.
        for (AbstractPointC* abstract : {shared, shared, twinA, twinB}) {
            created.push_back(new (m_database.get(), "TechnicalPointC") TechnicalPointC());
            created.back()->setAbstractPoint(d_RefC<AbstractPointC>(abstract));
            created.back()->setTimeStamp(static_cast<double>(created.size()));
        }
        // Ids are read after a checkpoint, as in the other filling blocks here: the new objects
        // have then been stored, while the transaction stays open.
        transaction.checkpoint();
        for (const TechnicalPointC* point : created) {
            points.push_back(point->get_object_id());
        }
        transaction.commit();
    }
    JobImportMementoC memento;
    // The tests below hand a new memento straight to an import, without this call.
    JobC::prepareImport(memento);
    EXPECT_EQ(JobC::importTechnicalPoints(m_database.get(), m_other.get(), memento, nullptr, false), 7u);
    // The 7 copied objects are four points and three abstract points; P1 counts once although two
    // points name it.
    const std::map<std::string, uint32_t> afterFirst = destinationCounts();
    EXPECT_EQ(afterFirst.at("points"), 4u);
    EXPECT_EQ(afterFirst.at("abstract points"), 3u);
    EXPECT_EQ(JobC::importTechnicalPoints(m_database.get(), m_other.get(), memento, nullptr, false), 0u);
    EXPECT_EQ(destinationCounts(), afterFirst);

    d_TransactionC transaction;
    transaction.begin();
    std::vector<ObjectIdC> abstractCopies;
    for (const ObjectIdC& point : points) {
        d_Ref_AnyC copy;
        // A source without a copy gives a null reference, which the assertion catches before it is
        // followed. The check of the database shows that the reference leads to the destination
        // and not back to the source object.
        memento.mapReference(d_Ref_AnyC(point), copy);
        ASSERT_FALSE(copy.is_null());
        EXPECT_TRUE(copy.get_object_id().get_database_ref() == m_other->get_database_ref());
        const TechnicalPointC* pointCopy = in<TechnicalPointC>(copy);
        ASSERT_NE(pointCopy, nullptr);
        abstractCopies.push_back(pointCopy->getAbstractPoint().get_object_id());
    }
    // Indexes follow the order of creation. Points 2 and 3 must keep different abstract points
    // although both are called P2, so the import has to match by object and not by point id.
    EXPECT_EQ(abstractCopies[0], abstractCopies[1]);
    EXPECT_FALSE(abstractCopies[2] == abstractCopies[3]);
    EXPECT_FALSE(abstractCopies[0] == abstractCopies[2]);
    EXPECT_EQ(std::u16string(in<AbstractPointC>(d_Ref_AnyC(abstractCopies[3]))->getPointId()), u"P2");
    transaction.abort();

    // Finishing drops the mapping, so a source that had a copy a moment ago now maps to null. The
    // result goes into a new reference, as one used before could still hold an old value.
    JobC::finishImport(memento);
    d_Ref_AnyC forgotten;
    memento.mapReference(d_Ref_AnyC(points[0]), forgotten);
    EXPECT_TRUE(forgotten.is_null());
}

// Two points whose blocks name each other through a vector between them
// (the second's block names the first as well): each point, its abstract
// point and the vector are copied once, and the copies' blocks name the
// copies. A point
// whose block names nothing keeps its block as it is.
TEST_F(JobImportTest, PointBlocksNamingEachOtherAreRebuiltToNameTheCopies)
{
    ObjectIdC first;
    ObjectIdC second;
    ObjectIdC plain;
    {
        d_TransactionC transaction;
        transaction.begin();
        d_DatabaseC* db = m_database.get();
        std::vector<TechnicalPointC*> created;
        // Creation order again gives the indexes: 0 is A, 1 is B and 2 is C.
        for (const char16_t* id : {u"A", u"B", u"C"}) {
            auto* abstract = new (db, "AbstractPointC") AbstractPointC(id);
            created.push_back(new (db, "TechnicalPointC") TechnicalPointC());
            created.back()->setAbstractPoint(d_RefC<AbstractPointC>(abstract));
        }
        auto* vector = new (db, "VectorC") VectorC(u"v");
        // The vector runs from B to A. B is therefore reached from A's block by way of the vector.
        vector->setBasePoint(d_RefC<TechnicalPointC>(created[1]));
        vector->setEndPoint(d_RefC<TechnicalPointC>(created[0]));
        // The vector and the points are stored before references to them go into the blocks. The
        // second checkpoint further down then stores the blocks.
        transaction.checkpoint();
        // The first point's block names the vector, whose base point's
        // block names the first point and the vector again.
        VariantC value;
        value.setVectorRefVal(d_RefC<VectorC>(vector));
        // This closes a ring: A's block names the vector, the vector's base point is B, and B's
        // block names A. An import that followed references without remembering what it had begun
        // would not come to an end.
        created[0]->getGenericResult("link")->setVariant("vector", value);
        created[1]->getGenericResult("link")->setVariant("vector", value);
        // The same variant is refilled for each entry, so a block must hold its own value: the
        // "vector" entries set above are still expected to name the vector after this.
        value.setTechPointRefVal(d_RefC<TechnicalPointC>(created[0]));
        created[1]->getGenericResult("link")->setVariant("other", value);
        value.setLongVal(7);
        created[2]->getGenericResult("plain")->setVariant("n", value);
        transaction.checkpoint();
        first = created[0]->get_object_id();
        second = created[1]->get_object_id();
        plain = created[2]->get_object_id();
        transaction.commit();
    }
    JobImportMementoC memento;
    // Three points, three abstract points, the vector.
    EXPECT_EQ(JobC::importTechnicalPoints(m_database.get(), m_other.get(), memento, nullptr, false), 7u);
    const std::map<std::string, uint32_t> counts = destinationCounts();
    EXPECT_EQ(counts.at("points"), 3u);
    EXPECT_EQ(counts.at("vectors"), 1u);
    EXPECT_EQ(JobC::importTechnicalPoints(m_database.get(), m_other.get(), memento, nullptr, false), 0u);
    EXPECT_EQ(destinationCounts(), counts);

    d_TransactionC transaction;
    transaction.begin();
    // Uses EXPECT rather than ASSERT because a fatal assertion returns without a value, which a
    // lambda returning an id does not allow. After a failure it goes on with whatever id the
    // reference has.
    const auto copyOf = [&](const d_Ref_AnyC& source) {
        d_Ref_AnyC copy;
        memento.mapReference(source, copy);
        EXPECT_FALSE(copy.is_null());
        EXPECT_TRUE(copy.get_object_id().get_database_ref() == m_other->get_database_ref());
        return copy.get_object_id();
    };
    const ObjectIdC firstCopy = copyOf(d_Ref_AnyC(first));
    const ObjectIdC secondCopy = copyOf(d_Ref_AnyC(second));
    // Works on a source point as well as on a copy, since the id decides which job is read. A
    // missing block is reported with the key and gives an empty variant, as the null test stops
    // the second condition from running.
    const auto valueOf = [&](const ObjectIdC& point, const char* key) {
        GenericResultC* block = in<TechnicalPointC>(d_Ref_AnyC(point))->peekGenericResult();
        VariantC value;
        EXPECT_TRUE(block != nullptr && block->getVariant(key, value)) << key;
        return value;
    };
    EXPECT_EQ(valueOf(secondCopy, "other").getTechPointRefVal().get_object_id(), firstCopy);
    const d_Ref_AnyC vector = valueOf(firstCopy, "vector").getVectorRefVal();
    // Reaches the vector copy by two ways: through the copied block, and by mapping the vector
    // that the source block names. Equal ids show that the block was rewritten to the one copy,
    // and that the source block still names the source vector.
    EXPECT_EQ(vector.get_object_id(), copyOf(valueOf(first, "vector").getVectorRefVal()));
    EXPECT_EQ(valueOf(secondCopy, "vector").getVectorRefVal().get_object_id(), vector.get_object_id());
    const VectorC* vectorCopy = in<VectorC>(vector);
    ASSERT_NE(vectorCopy, nullptr);
    // The two ends keep their roles: base is the copy of B and end the copy of A.
    EXPECT_EQ(vectorCopy->getBasePoint().get_object_id(), secondCopy);
    EXPECT_EQ(vectorCopy->getEndPoint().get_object_id(), firstCopy);
    // Peeking shows a lost block as null, whereas getGenericResult makes one when there is none,
    // as it did for the new points above.
    const GenericResultC* plainBlock = in<TechnicalPointC>(d_Ref_AnyC(copyOf(d_Ref_AnyC(plain))))->peekGenericResult();
    ASSERT_NE(plainBlock, nullptr);
    EXPECT_STREQ(plainBlock->getResultType(), "plain");
    transaction.abort();
}

// Two sets share an ellipsoid; the first has a hybrid datum transformation
// whose location and height parts have pairs of their own. The ellipsoid
// and the transformations are copied once, the hybrid block names the
// copies of its parts, each pair belongs to the copy of its
// transformation.
TEST_F(JobImportTest, ATransformationSetIsCopiedOnceWithItsHybridPartsAndSharedEllipsoid)
{
    ObjectIdC firstSet;
    ObjectIdC secondSet;
    {
        d_TransactionC transaction;
        transaction.begin();
        d_DatabaseC* db = m_database.get();
        auto* ellipsoid = new (db, "EllipsoidC") EllipsoidC(u"Bessel", 6377397.155, 1.0 / 299.1528128, 0.0, 0);
        auto* location = new (db, "TransformationC") TransformationC(u"location", 0.0, 0, nullptr);
        auto* height = new (db, "TransformationC") TransformationC(u"height", 0.0, 0, nullptr);
        // The two parts are stored before the hybrid parameters refer to them, and the hybrid
        // transformation is made last because it takes those parameters.
        transaction.checkpoint();
        Hybrid3dTrfParamC hybridParameters;
        hybridParameters.setLocationTransformation(d_RefC<TransformationC>(location));
        hybridParameters.setHeightTransformation(d_RefC<TransformationC>(height));
        auto* hybrid = new (db, "TransformationC") TransformationC(u"hybrid", 0.0, 0, &hybridParameters);
        // Location is listed twice and so gets two pairs, height and hybrid one each. The uneven
        // numbers let the checks at the end notice pairs attached to the wrong copy.
        for (TransformationC* owner : {location, location, height, hybrid}) {
            auto* pair = new (db, "ControlPointPairC") ControlPointPairC();
            pair->setTransformation(d_RefC<TransformationC>(owner));
        }
        auto* first = new (db, "TransformationSetC") TransformationSetC();
        first->setReferenceEllipsoid(d_RefC<EllipsoidC>(ellipsoid));
        first->setDatumTransformation(d_RefC<TransformationC>(hybrid));
        // The second set names the ellipsoid but no datum transformation, so the ellipsoid is all
        // it has in common with the first.
        auto* second = new (db, "TransformationSetC") TransformationSetC();
        second->setReferenceEllipsoid(d_RefC<EllipsoidC>(ellipsoid));
        transaction.checkpoint();
        firstSet = first->get_object_id();
        secondSet = second->get_object_id();
        transaction.commit();
    }
    JobImportMementoC memento;
    // The set, the ellipsoid, three transformations and four pairs.
    EXPECT_EQ(JobC::importTransformationSet(d_RefC<TransformationSetC>(firstSet), m_other.get(), memento), 9u);
    // Only the set itself is new here, as its ellipsoid came with the first one. Both runs make 10
    // objects: two sets, one ellipsoid, three transformations and four pairs.
    EXPECT_EQ(JobC::importTransformationSet(d_RefC<TransformationSetC>(secondSet), m_other.get(), memento), 1u);
    const std::map<std::string, uint32_t> counts = destinationCounts();
    EXPECT_EQ(JobC::importTransformationSet(d_RefC<TransformationSetC>(firstSet), m_other.get(), memento), 0u);
    // A null set is no error: nothing is copied and 0 is returned. A null destination, checked at
    // the end of this test, does raise one.
    EXPECT_EQ(JobC::importTransformationSet(d_RefC<TransformationSetC>(), m_other.get(), memento), 0u);
    EXPECT_EQ(destinationCounts(), counts);
    EXPECT_EQ(counts.at("sets"), 2u);
    EXPECT_EQ(counts.at("ellipsoids"), 1u);
    EXPECT_EQ(counts.at("transformations"), 3u);
    EXPECT_EQ(counts.at("pairs"), 4u);

    d_TransactionC transaction;
    transaction.begin();
    d_Ref_AnyC firstCopy;
    memento.mapReference(d_RefC<TransformationSetC>(firstSet), firstCopy);
    d_Ref_AnyC secondCopy;
    memento.mapReference(d_RefC<TransformationSetC>(secondSet), secondCopy);
    const TransformationSetC* first = in<TransformationSetC>(firstCopy);
    const TransformationSetC* second = in<TransformationSetC>(secondCopy);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Equal ids mean one shared copy; two ellipsoids with equal values would fail here.
    EXPECT_EQ(first->getReferenceEllipsoid().get_object_id(), second->getReferenceEllipsoid().get_object_id());
    TransformationC* hybrid = first->getDatumTransformation().get();
    ASSERT_NE(hybrid, nullptr);
    EXPECT_TRUE(hybrid->get_object_id().get_database_ref() == m_other->get_database_ref());
    // The cast gives null both when there are no parameters and when they are of another kind, so
    // one assertion covers both cases.
    const auto* parameters = dynamic_cast<const Hybrid3dTrfParamC*>(hybrid->getTransformationParameters());
    ASSERT_NE(parameters, nullptr);
    TransformationC* location = parameters->getLocationTransformation().get();
    TransformationC* height = parameters->getHeightTransformation().get();
    ASSERT_NE(location, nullptr);
    ASSERT_NE(height, nullptr);
    // The names show that the two parts have not changed places in the copied block.
    EXPECT_EQ(std::u16string(location->getName()), u"location");
    EXPECT_EQ(std::u16string(height->getName()), u"height");
    EXPECT_TRUE(location->get_object_id().get_database_ref() == m_other->get_database_ref());
    EXPECT_EQ(location->getControlPointPairSet()->cardinality(), 2u);
    EXPECT_EQ(height->getControlPointPairSet()->cardinality(), 1u);
    EXPECT_EQ(hybrid->getControlPointPairSet()->cardinality(), 1u);
    transaction.abort();

    // The destination is checked even though this set already has a copy in the memento and would
    // otherwise count 0. The code differs from the 20003 that the point and application imports
    // raise for a null job.
    EXPECT_EQ(dbErrorOf([&] {
                  (void)JobC::importTransformationSet(d_RefC<TransformationSetC>(firstSet), nullptr, memento);
              }),
              20033u);
}

// An application with a measurement (set-up, calibration, correction,
// result point), a point result whose block names a vector, a free code
// and a feature result whose feature has a block: everything but the free
// code comes along, references pointed at the copies; a second run copies
// nothing.
TEST_F(JobImportTest, AnApplicationBringsWhatItLoggedButItsFreeCodes)
{
    ObjectIdC applicationId;
    {
        d_TransactionC transaction;
        transaction.begin();
        d_DatabaseC* db = m_database.get();
        // Everything below hangs on this application, directly or through what it logged. Several
        // objects are reached by more than one way: the instrument from the application, the
        // set-up and the calibration, and the target from the vector, the measurement and the
        // point result. The expected count holds only if each of them is copied once.
        auto* application = new (db, "ApplicationC") ApplicationC(u"survey", kImportedDomain, 10001);
        auto* instrument = new (db, "InstrumentInfoC") InstrumentInfoC();
        // Neither point is given an abstract point, which is why the destination is expected to
        // hold none after the import.
        auto* station = new (db, "TechnicalPointC") TechnicalPointC();
        auto* target = new (db, "TechnicalPointC") TechnicalPointC();
        auto* setup = new (db, "RexaInstrumentSetupC") RexaInstrumentSetupC();
        setup->setInstrumentInfo(d_RefC<InstrumentInfoC>(instrument));
        setup->setStationTechPoint(d_RefC<TechnicalPointC>(station));
        auto* calibration = new (db, "RexaCalibrationC") RexaCalibrationC();
        calibration->setInstrumentInfo(d_RefC<InstrumentInfoC>(instrument));
        auto* correction = new (db, "RexaCorrectionC") RexaCorrectionC();
        application->setInstrumentInfo(d_RefC<InstrumentInfoC>(instrument));
        application->setInstrumentSetup(d_RefC<RexaInstrumentSetupC>(setup));
        auto* vector = new (db, "VectorC") VectorC(u"v1");
        vector->setBasePoint(d_RefC<TechnicalPointC>(station));
        vector->setEndPoint(d_RefC<TechnicalPointC>(target));
        // The vector and the application are stored before the objects that follow refer to them,
        // the vector from inside a block.
        transaction.checkpoint();
        const d_RefC<ApplicationC> own(application);
        auto* measurement = new (db, "RexaMeasurementC") RexaMeasurementC();
        measurement->setApplication(own);
        measurement->setRexaInstrumentSetup(d_RefC<RexaInstrumentSetupC>(setup));
        measurement->setRexaCalibration(d_RefC<RexaCalibrationC>(calibration));
        measurement->setRexaCorrection(d_RefC<RexaCorrectionC>(correction));
        measurement->setResultTechPoint(d_RefC<TechnicalPointC>(target));
        auto* result = new (db, "PointResultC") PointResultC();
        result->setApplication(own);
        result->setTechnicalPoint(d_RefC<TechnicalPointC>(target));
        VariantC vectorValue;
        vectorValue.setVectorRefVal(d_RefC<VectorC>(vector));
        result->getGenericPointResData("result")->setVariant("vector", vectorValue);
        // Tied to the application like the other logged objects, so its absence from the
        // destination cannot come from a missing link.
        auto* code = new (db, "FreeCodeC") FreeCodeC();
        code->setCreatorApplication(own);
        auto* feature = new (db, "FeatureC") FeatureC();
        VariantC number;
        number.setLongVal(42);
        feature->getGenericResult("feature")->setVariant("n", number);
        // The feature is named by nothing but this result, so its copy shows that the import
        // follows the reference.
        auto* featureResult = new (db, "FeatureResultC") FeatureResultC();
        featureResult->setApplication(own);
        featureResult->setFeature(d_RefC<FeatureC>(feature));
        transaction.checkpoint();
        applicationId = application->get_object_id();
        transaction.commit();
    }
    JobImportMementoC memento;
    // The refused calls come first and use the memento of the real import. The destination must
    // still be empty after them, and the full count of 12 further down shows that they left no
    // mapping behind that would make the import skip an object.
    EXPECT_EQ(dbErrorOf([&] {
                  (void)JobC::importApplications(m_database.get(), m_other.get(), memento, nullptr, true);
              }),
              20001u);
    EXPECT_EQ(dbErrorOf([&] {
                  (void)JobC::importApplications(nullptr, m_other.get(), memento, nullptr, false);
              }),
              20003u);
    EXPECT_EQ(dbErrorOf([&] {
                  (void)JobC::importTechnicalPoints(m_database.get(), nullptr, memento, nullptr, false);
              }),
              20003u);
    EXPECT_EQ(destinationCounts().at("applications"), 0u);

    // Application, instrument, set-up, two points, calibration, correction,
    // measurement, vector, point result, feature, feature result.
    EXPECT_EQ(JobC::importApplications(m_database.get(), m_other.get(), memento, nullptr, false), 12u);
    const std::map<std::string, uint32_t> counts = destinationCounts();
    EXPECT_EQ(counts.at("free codes"), 0u);
    EXPECT_EQ(counts.at("abstract points"), 0u);
    EXPECT_EQ(JobC::importApplications(m_database.get(), m_other.get(), memento, nullptr, false), 0u);
    EXPECT_EQ(destinationCounts(), counts);

    d_TransactionC transaction;
    transaction.begin();
    d_Ref_AnyC copyRef;
    memento.mapReference(d_RefC<ApplicationC>(applicationId), copyRef);
    const ApplicationC* copy = in<ApplicationC>(copyRef);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy->getApplId()), u"survey");
    const RexaInstrumentSetupC* setup = copy->getInstrumentSetup().get();
    ASSERT_NE(setup, nullptr);
    // Set-up and application shared one instrument in the source, so their copies must name one
    // instrument too, and the next line makes sure it is the one in the destination.
    EXPECT_EQ(setup->getInstrumentInfo().get_object_id(), copy->getInstrumentInfo().get_object_id());
    EXPECT_TRUE(copy->getInstrumentInfo().get_object_id().get_database_ref() == m_other->get_database_ref());

    d_IteratorC<d_RefC<PointResultC>> results;
    copy->getPointResultSet()->setupIterator(nullptr, results);
    // An element may be fetched only while the iterator is not done, so an empty set has to stop
    // the test here.
    ASSERT_TRUE(results.not_done());
    PointResultC* result = results.get_element().get();
    ASSERT_NE(result, nullptr);
    VariantC value;
    ASSERT_TRUE(result->peekGenericPointResData()->getVariant("vector", value));
    // The variant gives an untyped reference, which is wrapped in a typed one to reach the vector.
    const VectorC* vector = d_RefC<VectorC>(value.getVectorRefVal()).get();
    ASSERT_NE(vector, nullptr);
    EXPECT_TRUE(vector->get_object_id().get_database_ref() == m_other->get_database_ref());
    // One reference comes from the vector named inside the block and the other from the point
    // result itself. Both stood for the target point, so they must lead to the same copy.
    EXPECT_EQ(vector->getEndPoint().get_object_id(), result->getTechnicalPoint().get_object_id());

    d_IteratorC<d_RefC<FeatureResultC>> featureResults;
    copy->getFeatureResultSet()->setupIterator(nullptr, featureResults);
    ASSERT_TRUE(featureResults.not_done());
    FeatureC* feature = featureResults.get_element()->getFeature().get();
    ASSERT_NE(feature, nullptr);
    ASSERT_NE(feature->peekGenericResult(), nullptr);
    // Overwrites the variant that held the vector reference, so 42 can only come from the block of
    // the copied feature.
    ASSERT_TRUE(feature->peekGenericResult()->getVariant("n", value));
    EXPECT_EQ(value.getLongVal(), 42);
    transaction.abort();
}

}  // namespace
