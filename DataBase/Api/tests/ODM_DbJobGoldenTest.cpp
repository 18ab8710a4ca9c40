// A small job as this build writes it, kept byte for byte beside the tests
// (tests/data/golden-job): the job database must keep opening the jobs
// that are out in the field, and a change to what it writes must be meant.
//
// One test opens a copy of the kept job and reads every record back; the
// other writes the same job now and holds each of its files against the
// kept one, but for the bytes that tell when it was written (comparable).
// A difference keeps the new job in the build folder (FS_BINARY_DIR, else
// the system's temporary folder) as golden-job-actual, for a look and, when
// the change is meant, to replace the kept one: a job of the format before
// must still open then (keep the old job for the first test).
#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbPointResultExtent.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTransaction.h"

#include "ODM_DbJobFixture.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace JobGolden {

namespace fs = std::filesystem;

constexpr const char* kJob = "Golden";
constexpr double kStoredAt = 58000.25;

struct GoldenPointT {
    const char16_t* id;
    double x, y, z;
};
constexpr GoldenPointT kPoints[] = {{u"P1", 1000.125, 2000.5, 410.25}, {u"P2", 1010.0, 1995.75, 409.5}};

fs::path goldenDir()
{
    return TestSupport::sourcePath("DataBase/Api/tests/data/golden-job");
}

// The job: its record, an application, two points with a point result
// each, and a line feature.
void writeGoldenJob(const std::string& work)
{
    ODM::DbConnectionC connection;
    ASSERT_TRUE(connection.SelectStorageType(nullptr));
    connection.Connect(work.c_str());
    connection.CreateDatabase(kJob);
    ODM::DbDatabaseC database(kJob);
    database.UseConnection(&connection);
    database.Open(kJob, ODM::AS_Read_Write);
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    ODM::DbJobC* job = database.GetJobObject().Ptr();
    ASSERT_NE(job, nullptr);
    job->SetName(u"Golden job");
    job->SetComment(u"kept byte for byte");
    job->SetCreationTime(kStoredAt);
    ODM::DbApplicationC source(u"Golden survey", ODM::DbApplicationC::ApplDomainKindT{1}, 10000);
    ODM::DbApplicationC* application = ODM::DbApplicationC::CreateApplication(&database, &source);
    application->SetCreationTime(kStoredAt);
    application->SetModificationTime(kStoredAt);
    for (const GoldenPointT& p : kPoints) {
        ODM::DbAbstractPointC* owner = ODM::DbAbstractPointC::CreateAbstractPoint(&database);
        owner->SetPointId(p.id);
        ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(&database);
        point->SetAbstractPoint(ODM::DbAbstractPointRefC(owner));
        point->SetPosition(OdmTest::positionAt(p.x, p.y, p.z, 35));
        point->SetTimeStamp(kStoredAt);
        point->SetCreatorApplication(ODM::DbApplicationRefC(application));
        ODM::DbPointResultC* result = ODM::DbPointResultC::CreatePointResult(&database);
        result->SetTechnicalPoint(ODM::DbTechnicalPointRefC(point));
        result->SetApplication(ODM::DbApplicationRefC(application));
        result->SetRoleName("Golden");
        result->SetTimeStamp(kStoredAt);
    }
    ODM::DbFeatureC* feature = ODM::DbFeatureC::CreateFeature(&database);
    feature->SetFeatureId(u"FENCE 1");
    feature->SetFeatureType(2);
    feature->SetCreationTime(kStoredAt);
    feature->SetModificationTime(kStoredAt);
    transaction.Commit();
    database.Close();
}

// Where the bytes that tell when a job was written lie: the time a record
// file was made (a double at 116 of its header) and, in the control file,
// the project's last update (a double at 310), followed by the spatial
// trees' ids and the slot states (25 bytes at 338). The states are written
// at a close only when the last update moved on, which it does by whole
// seconds, so a job written within one second keeps those of its files'
// creation, 3 (open) for 2 (there): both read as there.
constexpr std::size_t kFileMadeAt = 116;
constexpr std::size_t kLastUpdateAt = 310;
constexpr std::size_t kSlotStatesAt = 338;
constexpr std::size_t kSlotStates = 25;
constexpr std::uint8_t kSlotPresent = 2;
constexpr std::uint8_t kSlotOpen = 3;

void clearBytes(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t count)
{
    for (std::size_t i = at; i < at + count && i < bytes.size(); ++i) {
        bytes[i] = 0;
    }
}

// The file as compared: its times cleared, its slot states as read.
std::vector<std::uint8_t> comparable(const std::string& name, std::vector<std::uint8_t> bytes)
{
    if (name.ends_with(".XCF")) {
        clearBytes(bytes, kLastUpdateAt, sizeof(double));
        for (std::size_t i = kSlotStatesAt; i < kSlotStatesAt + kSlotStates && i < bytes.size(); ++i) {
            bytes[i] = bytes[i] == kSlotOpen ? kSlotPresent : bytes[i];
        }
    } else {
        clearBytes(bytes, kFileMadeAt, sizeof(double));
    }
    return bytes;
}

// Every file of a job folder by name, as compared.
std::map<std::string, std::vector<std::uint8_t>> filesOf(const fs::path& folder)
{
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            const std::string name = entry.path().filename().string();
            files[name] = comparable(name, TestSupport::readBytes(entry.path()));
        }
    }
    return files;
}

fs::path keptFolder()
{
    const char* build = std::getenv("FS_BINARY_DIR");
    return (build != nullptr ? fs::path(build) : fs::temp_directory_path()) / "golden-job-actual";
}


TEST(DbJobGoldenTest, AJobKeptFromAnEarlierBuildOpensWithEveryRecord)
{
    ASSERT_TRUE(fs::is_directory(goldenDir())) << goldenDir();
    TestSupport::TempDir dir("goldjob");
    const fs::path work = dir / "work";
    fs::copy(goldenDir(), work);
    ODM::DbConnectionC connection;
    ASSERT_TRUE(connection.SelectStorageType(nullptr));
    connection.Connect(work.string().c_str());
    ODM::DbDatabaseC database(kJob);
    database.UseConnection(&connection);
    database.Open(kJob, ODM::AS_Read_Write);
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    const ODM::DbJobRefC job = database.GetJobObject();
    EXPECT_EQ(std::u16string(job->GetName()), u"Golden job");
    EXPECT_EQ(std::u16string(job->GetComment()), u"kept byte for byte");

    std::vector<std::u16string> ids;
    ODM::DbTechnicalPointIteratorC points;
    ODM::DbTechnicalPointExtentC(&database, false).SetupIterator(nullptr, points);
    for (ODM::DbTechnicalPointRefC point; points.Next(point);) {
        const std::u16string id = point->GetAbstractPoint()->GetPointId();
        ids.push_back(id);
        const GoldenPointT* expected = id == kPoints[0].id ? &kPoints[0] : &kPoints[1];
        const SDI::CoordinatePointC at = point->GetPosition().GetCoords();
        EXPECT_EQ(at.GetOrd1(), expected->x);
        EXPECT_EQ(at.GetOrd2(), expected->y);
        EXPECT_EQ(at.GetOrd3(), expected->z);
        EXPECT_EQ(point->GetTimeStamp(), kStoredAt);
        EXPECT_FALSE(point->GetCreatorApplication().IsNull());
    }
    EXPECT_EQ(ids, (std::vector<std::u16string>{u"P1", u"P2"}));

    unsigned results = 0;
    ODM::DbPointResultIteratorC each;
    ODM::DbPointResultExtentC(&database, false).SetupIterator(nullptr, each);
    for (ODM::DbPointResultRefC result; each.Next(result);) {
        ++results;
        EXPECT_EQ(std::string(result->GetRoleName()), "Golden");
        EXPECT_FALSE(result->GetTechnicalPoint().IsNull());
    }
    EXPECT_EQ(results, 2u);
    EXPECT_EQ(ODM::DbApplicationExtentC(&database, false).Cardinality(), 1u);
    ODM::DbFeatureIteratorC features;
    ODM::DbFeatureExtentC(&database, false).SetupIterator(nullptr, features);
    ODM::DbFeatureRefC feature;
    ASSERT_TRUE(features.Next(feature));
    EXPECT_EQ(std::u16string(feature->GetFeatureId()), u"FENCE 1");
    EXPECT_FALSE(features.Next(feature));
    transaction.Commit();
}

TEST(DbJobGoldenTest, TheSameJobWrittenNowHasTheKeptBytes)
{
    TestSupport::TempDir dir("goldjob");
    const std::string work = (dir / "work").string();
    writeGoldenJob(work);
    const auto written = filesOf(work);
    const auto kept = fs::is_directory(goldenDir()) ? filesOf(goldenDir()) : decltype(written){};
    std::vector<std::string> differing;
    for (const auto& [name, bytes] : written) {
        const auto golden = kept.find(name);
        if (golden == kept.end() || golden->second != bytes) {
            differing.push_back(name);
        }
    }
    for (const auto& [name, bytes] : kept) {
        if (written.count(name) == 0) {
            differing.push_back(name + " (not written)");
        }
    }
    if (!differing.empty()) {
        fs::remove_all(keptFolder());
        fs::copy(work, keptFolder());
        std::string names;
        for (const std::string& name : differing) {
            names += " " + name;
        }
        ADD_FAILURE() << "the job's files differ from the kept ones:" << names << "; the job written is kept in "
                      << keptFolder();
    }
}

} // namespace JobGolden
