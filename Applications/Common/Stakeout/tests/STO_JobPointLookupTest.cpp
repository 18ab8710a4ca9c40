// The points the stake-out looks up in a real job: the last recorded one
// (newest time stamp, deleted ones passed over) and the first of an id.
#include "STO_JobPointLookup.h"

#include "AblPointStore.h"
#include "AblSurveyJobFixture.h"
#include "Api/ODM_DbTechnicalPoint.h"

#include <gtest/gtest.h>

namespace {

using ABL::TEST::measuredAt;
using FoundT = STO::JobPointLookupC::FoundT;

class JobPointLookupTest : public ABL::TEST::SurveyJobFixture {
protected:
    // `id` stored at `latitude` with `timeStamp`; deleted on request.
    unsigned long store(const char16_t* id, double latitude, double timeStamp, bool deleted = false)
    {
        const unsigned long uniqueId =
            ABL::TEST::storeMeasurement(m_database, id, measuredAt(latitude, 0.12, 400.0), timeStamp);
        if (deleted) {
            ABL::TransactionManagerC transaction;
            transaction.Begin(true, false);
            ABL::TEST::pointOf(m_database, uniqueId)->ModifyStatus(0x1, 0);
            transaction.Commit();
        }
        return uniqueId;
    }
};

TEST_F(JobPointLookupTest, TheLastRecordedPointIsTheNewestNotDeleted)
{
    SDI::PositionC position;
    StringC id;
    EXPECT_EQ(STO::JobPointLookupC::LastRecordedPoint(m_database, position, id), FoundT::NONE) << "an empty job";
    EXPECT_EQ(STO::JobPointLookupC::LastRecordedPoint(nullptr, position, id), FoundT::NONE);

    store(u"K1", 0.801, 1.0);
    store(u"K3", 0.803, 2.0);
    store(u"K2", 0.802, 3.0, true);
    ASSERT_EQ(STO::JobPointLookupC::LastRecordedPoint(m_database, position, id), FoundT::POINT);
    EXPECT_EQ(id, StringC(u"K3"));
    EXPECT_DOUBLE_EQ(position.GetCoords().GetOrd1(), 0.803);

    // Inside a writer's transaction it reads there, and leaves it open. (The
    // store joins the writer's transaction, which the writer checkpoints.)
    ABL::TransactionManagerC writer;
    writer.Begin(true, false);
    store(u"K4", 0.804, 4.0);
    writer.Checkpoint();
    ASSERT_EQ(STO::JobPointLookupC::LastRecordedPoint(m_database, position, id), FoundT::POINT);
    EXPECT_EQ(id, StringC(u"K4"));
    EXPECT_TRUE(writer.IsActive());
    writer.Commit();
}

TEST_F(JobPointLookupTest, APointByItsId)
{
    store(u"A1", 0.811, 1.0);
    store(u"B2", 0.812, 2.0);
    const struct {
        const char16_t* id;
        bool found;
        double latitude;
    } cases[] = {{u"B2", true, 0.812}, {u"A1", true, 0.811}, {u"C3", false, 0.0}, {u"", false, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        SDI::PositionC position;
        ASSERT_EQ(STO::JobPointLookupC::PointById(m_database, StringC(c.id), position),
                  c.found ? FoundT::POINT : FoundT::NONE);
        if (c.found) {
            EXPECT_DOUBLE_EQ(position.GetCoords().GetOrd1(), c.latitude);
        }
    }
    SDI::PositionC position;
    EXPECT_EQ(STO::JobPointLookupC::PointById(nullptr, StringC(u"A1"), position), FoundT::NONE);

    // An id longer than a job keeps cannot be looked for: a failed lookup,
    // told under its message, not a point that is missing.
    ABL::MessageAnswersC::SetHeadless(true);
    const std::size_t before = m_system.LoggedTexts().size();
    EXPECT_EQ(STO::JobPointLookupC::PointById(m_database, StringC(u"P234567890123456789012345678901234567890"), position),
              FoundT::DB_ERROR);
    const std::vector<std::string> logged = m_system.LoggedTexts();
    ASSERT_GT(logged.size(), before);
    EXPECT_EQ(logged[before].rfind("Message 10005030", 0), 0u) << logged[before];
    ABL::MessageAnswersC::SetHeadless(false);
}

} // namespace
