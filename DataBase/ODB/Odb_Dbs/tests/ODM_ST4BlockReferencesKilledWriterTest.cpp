// Blocks whose values name points made in the same commit, committed by a
// writer killed before its file-changing calls: a point written while the
// point its block names has no number yet is written again once it has.
// Every commit that returned reads back with the value naming its point;
// of the commit cut short a point is there or not, and its value names its
// point or none, never a record that is not there.
#include "ODM_ST4SweptJob.h"

#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_Variant.h"

#include <gtest/gtest.h>

#include "KillSweep.h"
#include "TestSupport.h"

#include <filesystem>
#include <map>
#include <string>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4BlockReferencesKilledWriterTests {

using ODM::TechnicalPointC;

constexpr int kCommits = 3;
constexpr std::int32_t kCommitted = 1;

std::u16string pointName(char16_t kind, int commit)
{
    return std::u16string(1, kind) + std::u16string(1, char16_t(u'0' + commit));
}

TechnicalPointC* newNamedPoint(ODM::d_DatabaseC& database, const std::u16string& pointId)
{
    auto* abstractPoint = new (&database, "AbstractPointC") ODM::AbstractPointC(pointId.c_str());
    auto* point = new (&database, "TechnicalPointC") TechnicalPointC();
    point->setAbstractPoint(ODM::d_Ref_AnyC(abstractPoint));
    return point;
}

// Commit n: point On, whose block names point Tn made after it (so On is
// written before Tn has its number).
void writeKilledBlocks(const std::string& work)
{
    OdmTest::ST4SweptJobC swept(work);
    swept.open();
    ODM::d_DatabaseC& database = swept.database();
    for (int n = 1; n <= kCommits; ++n) {
        ODM::d_TransactionC transaction;
        transaction.begin();
        TechnicalPointC* owner = newNamedPoint(database, pointName(u'O', n));
        TechnicalPointC* target = newNamedPoint(database, pointName(u'T', n));
        ODM::VariantC value;
        value.setTechPointRefVal(ODM::d_RefC<TechnicalPointC>(target));
        owner->getGenericResult("Stake")->setVariant("target", value);
        transaction.commit();
        TestSupport::KillSweep::note(kCommitted, n);
    }
    swept.database().close();
}

std::u16string pointIdOf(TechnicalPointC* point)
{
    const ODM::d_RefC<ODM::AbstractPointC> reference(point->getAbstractPoint());
    ODM::AbstractPointC* abstractPoint = reference.get();
    return abstractPoint != nullptr ? std::u16string(abstractPoint->getPointId()) : u"";
}

TEST(ST4BlockReferencesKilledWriterTest, AValueNamingAPointOfItsCommitNamesItOrNoneNeverAMissingRecord)
{
    TestSupport::TempDir dir("st4blockkill");
    const std::string work = (dir / "work").string();
    const auto makeJob = [&] {
        std::filesystem::remove_all(work);
        OdmTest::ST4SweptJobC(work).connection().createDatabase("Job");
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        return OdmTest::checkSweptJob(work, run, [&](ODM::d_DatabaseC& database) {
            const auto committed = static_cast<int>(run.last(kCommitted));
            std::map<std::u16string, TechnicalPointC*> points;
            for (TechnicalPointC* point : OdmTest::selectAll<TechnicalPointC>(database, nullptr)) {
                points[pointIdOf(point)] = point;
            }
            for (int n = 1; n <= kCommits; ++n) {
                SCOPED_TRACE(n);
                const auto owner = points.find(pointName(u'O', n));
                const bool targetThere = points.count(pointName(u'T', n)) != 0;
                if (n > committed + 1) {
                    EXPECT_EQ(points.end(), owner) << "never committed";
                    EXPECT_FALSE(targetThere) << "never committed";
                    continue;
                }
                if (owner == points.end()) {
                    EXPECT_EQ(n, committed + 1) << "committed, not there";
                    continue;
                }
                ODM::VariantC value;
                ASSERT_NE(nullptr, owner->second->peekGenericResult());
                ASSERT_TRUE(owner->second->peekGenericResult()->getVariant("target", value));
                const ODM::d_RefC<TechnicalPointC> named(value.getTechPointRefVal());
                if (n <= committed || named.has_object_id()) {
                    ASSERT_TRUE(targetThere) << "the value names a point that is not there";
                    TechnicalPointC* target = named.get();
                    ASSERT_NE(nullptr, target) << "the value names none";
                    EXPECT_EQ(pointName(u'T', n), pointIdOf(target));
                }
            }
        });
    };
    const TestSupport::KillSweep::Run whole =
        TestSupport::KillSweep(work).before(makeJob).budget(40).sweep([&] { writeKilledBlocks(work); }, check);
    EXPECT_EQ(kCommits, whole.last(kCommitted));
}

}  // namespace ST4BlockReferencesKilledWriterTests
