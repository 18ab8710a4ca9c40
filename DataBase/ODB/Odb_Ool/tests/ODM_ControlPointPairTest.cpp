/*
 * Checks control points, the pairs that hold them and the two pair filters, on a fixture with two
 * jobs. Pairs are made in three ways: transient on the stack, with new in m_database, and from an
 * explicit object id, which makes them start as Stored. A call that must be refused runs as a
 * lambda through dbErrorOf, which gives back its error number, and several tests then read the
 * object again to show that its old value stayed. Pairs that belong to a job are edited between
 * begin() and abort(), so nothing is committed here.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "ODB/Odb_Ool/ODM_ControlPointPair.h"
#include "ODB/Odb_Ool/ODM_ControlPointPairFilter.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;

class ControlPointPairTest : public OdmTest::TwoJobsFixture {
protected:
    // The reference is built from an id alone: job, class and unique id. These tests create no
    // transformation behind it, so they compare get_object_id() and never open the reference.
    d_RefC<TransformationC> transformationHere(uint32_t uniqueId) const
    {
        return d_RefC<TransformationC>(ObjectIdC(m_database->get_database_ref(), DCI_Transformation, uniqueId));
    }
    // For the same uniqueId this differs from transformationHere() in the job part alone, which
    // lets a test show that the job counts when ids are compared.
    d_RefC<TransformationC> transformationElsewhere(uint32_t uniqueId) const
    {
        return d_RefC<TransformationC>(ObjectIdC(m_other->get_database_ref(), DCI_Transformation, uniqueId));
    }
};

std::string pointIdText(const TransformationControlPointC& point)
{
    // Each UTF-16 unit is cut down to one char, which is right for the ASCII ids used here but
    // would garble others.
    const std::u16string id = point.getPointId();
    return std::string(id.begin(), id.end());
}

TEST_F(ControlPointPairTest, AControlPointTakesSixteenCharactersAndKeepsItsIdOnMore)
{
    const std::u16string id16(16, u'p');
    const std::u16string id17(17, u'p');
    TransformationControlPointC point;
    EXPECT_EQ(point.getCoordinateClass(), TransformationControlPointC::CoordinateClassEnumT{50});
    point.setPointId(id16.c_str());
    EXPECT_EQ(pointIdText(point), std::string(16, 'p'));
    std::string text;
    // 17 characters are one too many. The setter must check the length before it writes, since the
    // 16-character id is read back unchanged below.
    EXPECT_EQ(dbErrorOf([&] { point.setPointId(id17.c_str()); }, &text), 20027u);
    EXPECT_NE(text.find("MAX_POINT_ID_SIZE"), std::string::npos) << text;
    EXPECT_EQ(pointIdText(point), std::string(16, 'p'));
    // The constructor keeps the same limit, so a point cannot start with an id that its setter
    // would refuse.
    EXPECT_EQ(dbErrorOf([&] {
                  TransformationControlPointC tooLong(id17.c_str(), TransformationControlPointC::CoordinateClassEnumT{3},
                                                      CoordinateReferenceSystemC(), CoordinatePointC(),
                                                      CoordinateQualityC());
              }),
              20027u);
}

// A control point read from a pair is a copy: changing it changes the pair
// only when it is set again, which marks a stored pair.
TEST_F(ControlPointPairTest, ControlPointsAreValuesOfThePair)
{
    const TransformationControlPointC source(u"S1", TransformationControlPointC::CoordinateClassEnumT{3},
                                             CoordinateReferenceSystemC(), CoordinatePointC(1.0, 2.0, 3.0),
                                             CoordinateQualityC());
    // Building a pair with an object id needs no transaction and leaves it Stored, not New;
    // begin() comes later, for the setter.
    ControlPointPairC pair(ObjectIdC(m_database->get_database_ref(), DCI_ControlPointPair, 4), transformationHere(1),
                           0, source, TransformationControlPointC(), CoordinatePointC());
    EXPECT_EQ(pair.get_state(), d_ObjectC::Stored);
    d_TransactionC transaction;
    transaction.begin();
    TransformationControlPointC copy = pair.getSourcePoint();
    copy.setCoordinatePoint(CoordinatePointC(7.0, 8.0, 9.0));
    EXPECT_DOUBLE_EQ(pair.getSourcePoint().getCoordinatePoint().getOrd1(), 1.0);
    EXPECT_EQ(pair.get_state(), d_ObjectC::Stored);
    // The copy still carries the id S1 next to its new ordinates 7, 8 and 9, so reading back both
    // 9.0 and S1 shows that the whole point is taken over.
    pair.setDestinationPoint(copy);
    EXPECT_DOUBLE_EQ(pair.getDestinationPoint().getCoordinatePoint().getOrd3(), 9.0);
    EXPECT_EQ(pointIdText(pair.getDestinationPoint()), "S1");
    EXPECT_EQ(pair.get_state(), d_ObjectC::Modified);
    transaction.abort();
}

TEST_F(ControlPointPairTest, StatusBitsAreSetThenCleared)
{
    ControlPointPairC pair;
    pair.modifyStatus(0x06, 0);
    // The first argument is set and the second cleared: 0x06 with 0x01 set is 0x07, and clearing
    // 0x02 leaves 0x05.
    pair.modifyStatus(0x01, 0x02);
    EXPECT_EQ(pair.getStatus(), 0x05u);
}

// A transient pair takes a transformation of any job; a pair in a job
// refuses one of another job, by constructor and by setter.
TEST_F(ControlPointPairTest, APairInAJobRefusesATransformationOfAnotherJob)
{
    ControlPointPairC transient;
    transient.setTransformation(transformationElsewhere(2));
    EXPECT_EQ(transient.getTransformation().get_object_id(), transformationElsewhere(2).get_object_id());

    d_TransactionC transaction;
    transaction.begin();
    // Allocating with a database puts the pair into that job, and from then on its references are
    // checked against the job.
    auto* pair = new (m_database.get(), "ControlPointPairC") ControlPointPairC();
    EXPECT_EQ(dbErrorOf([&] { pair->setTransformation(transformationElsewhere(2)); }), 20015u);
    EXPECT_TRUE(pair->getTransformation().is_null());
    pair->setTransformation(transformationHere(2));
    EXPECT_EQ(pair->getTransformation().get_object_id(), transformationHere(2).get_object_id());
    // The job reaches this constructor through the new expression, not through an argument, and
    // the check must already work at that moment.
    EXPECT_EQ(dbErrorOf([&] {
                  new (m_database.get(), "ControlPointPairC")
                      ControlPointPairC(transformationElsewhere(2), 0, TransformationControlPointC(),
                                        TransformationControlPointC(), CoordinatePointC());
              }),
              20015u);
    transaction.abort();
}

// A pair passes when it has no negative bit and, if positive bits are given, at least one of them.
// With 0x03/0x04, status 0x01 passes, 0x05 fails on bit 0x04, and 0x00 fails for want of a
// positive bit; a positive mask of 0 asks for nothing.
TEST_F(ControlPointPairTest, TheStatusFilterWantsOneOfThePositiveBitsAndNoneOfTheNegative)
{
    struct CaseT {
        uint32_t positive;
        uint32_t negative;
        uint32_t status;
        bool passes;
    };
    const CaseT cases[] = {
        {0x03, 0x04, 0x01, true},  {0x03, 0x04, 0x05, false}, {0x03, 0x04, 0x00, false},
        {0x03, 0x04, 0x02, true},  {0x00, 0x00, 0x00, true},  {0x00, 0x00, 0xff, true},
        {0x00, 0x01, 0x02, true},  {0x00, 0x01, 0x03, false}, {0x06, 0x00, 0x04, true},
        {0x06, 0x00, 0x01, false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::to_string(c.positive) + "/" + std::to_string(c.negative) + " on " +
                     std::to_string(c.status));
        ControlPointPairC pair;
        pair.modifyStatus(c.status, 0);
        const CtrlPntPairStatusFilterC filter(c.positive, c.negative);
        EXPECT_EQ(filter.meets_condition(&pair), c.passes);
        // The caller owns the clone. The cast picks the overload for d_ObjectC, the one reachable
        // when a filter is known just as AnyFilterC.
        const std::unique_ptr<AnyFilterC> copy(filter.clone());
        EXPECT_EQ(copy->meets_condition(static_cast<const d_ObjectC*>(&pair)), c.passes);
    }
    // Masks of 0/0 let each status in the table pass, yet a null pair is still an error and not a
    // match.
    const CtrlPntPairStatusFilterC filter(0, 0);
    EXPECT_EQ(dbErrorOf([&] { (void)filter.meets_condition(static_cast<const ControlPointPairC*>(nullptr)); }),
              20003u);
}

TEST_F(ControlPointPairTest, TheParentFilterPassesThePairsOfItsTransformationOnly)
{
    ControlPointPairC ofFirst;
    ofFirst.setTransformation(transformationHere(1));
    ControlPointPairC ofSecond;
    ofSecond.setTransformation(transformationHere(2));
    ControlPointPairC ofFirstElsewhere;
    // Unique id 1 again, as in ofFirst, but in the other job.
    ofFirstElsewhere.setTransformation(transformationElsewhere(1));
    ControlPointPairC ofNone;

    const CtrlPntPairParentFilterC filter(transformationHere(1));
    EXPECT_TRUE(filter.meets_condition(&ofFirst));
    EXPECT_FALSE(filter.meets_condition(&ofSecond));
    EXPECT_FALSE(filter.meets_condition(&ofFirstElsewhere)) << "the job is part of the id";
    EXPECT_FALSE(filter.meets_condition(&ofNone));
    // With a null parent the pair without a transformation passes, although the filter for
    // transformation 1 turned the same pair away.
    const CtrlPntPairParentFilterC nullParent{d_RefC<TransformationC>()};
    EXPECT_TRUE(nullParent.meets_condition(&ofNone));
    EXPECT_EQ(dbErrorOf([&] { (void)filter.meets_condition(static_cast<const ControlPointPairC*>(nullptr)); }),
              20003u);
}

}  // namespace
