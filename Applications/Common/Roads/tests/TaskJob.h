/*
 * Turns the in-memory straight road into a stored one. Set-up writes the remaining stationing and
 * a layer feature to the design database, empties the wizard's layers so that they have to be read
 * back, then activates a set-out method and opens a project database. Tests fill the wizard
 * through DefineTask and look at stored results by index, id or record lines. RecordOf and
 * PointResultCount open and end their own transaction on the shared m_transaction, whereas
 * AddLayerFeature works inside one its caller has begun.
 */
#pragma once
// The straight road's design job with its layer as the design tools store
// it (a layer feature whose relations lead to the five stringlines, each
// with its road stationing), a stake stringline method active, and a real
// project database, current, in a directory of its own; the task's time
// comes from the test's clock.
#include "BlockReader.h"
#include "StraightRoad.h"

#include "WYM_ProjectManagement.h"
#include "WYM_StringlineSetoutMethod.h"

#include "Api/ODM_DbFeatureRelation.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbPointResultExtent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace WymTest {

using namespace WYM;

class TaskJobFixture : public StraightRoadFixture {
protected:
    static constexpr double MJD = 61391.25;

    void SetUp() override
    {
        StraightRoadFixture::SetUp();
        // The clock reads m_mjd at each call, so a test moves time by assigning to that member.
        SetCurrentTimeClock([this] { return m_mjd; });
        // The layer as the design tools store it: a layer feature whose
        // relations lead to its stringlines, each with its stationing.
        Begin();
        // Index 2 is left out because the base set-up has already stationed the centreline, in two
        // spans of 100 m; the edges and toes get one span of 200 m each.
        for (int k : {0, 1, 3, 4}) {
            AddStationing(m_ids[2], m_ids[k], 0, 0, 0, LENGTH);
        }
        m_layerId = AddLayerFeature(u"ROAD", {0, 1, 2, 3, 4});
        m_database->GetJobObject()->SetCreationTime(61000.5);
        Commit();
        // The base set-up put a hand-built layer into the wizard; with it gone, GetLayerFromDb in
        // DefineTask has to supply the layer.
        m_wizard->ClearLayerVector();

        m_method = new StakeStringlineSetoutMethodC();
        ASSERT_TRUE(m_config->Methods().Add(m_method));
        ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(ST_STAKE_STRINGLINE));

        ASSERT_TRUE(m_projectConnection.SelectStorageType(nullptr));
        std::filesystem::create_directories(ProjectDir());
        m_projectConnection.Connect(ProjectDir().c_str());
        m_projectConnection.CreateDatabase("Project");
        OpenProject();
    }
    void TearDown() override
    {
        // Detached before m_project is destroyed, so that the current project never points at a
        // dead database. The clock goes as well, because its lambda holds this fixture's address.
        AttachCurrentProjectDatabase(nullptr);
        SetCurrentTimeClock({});
        m_project.reset();
        StraightRoadFixture::TearDown();
    }

    std::string ProjectDir() const { return (m_dir.path() / "project").string(); }
    void OpenProject()
    {
        m_project = std::make_unique<ODM::DbDatabaseC>(m_projectName.c_str());
        m_project->UseConnection(&m_projectConnection);
        m_project->Open(m_projectName.c_str(), ODM::AS_Read_Write);
        AttachCurrentProjectDatabase(m_project.get());
    }
    // With OpenProject this makes a reopen: the connection stays, only the database object is
    // replaced, so what is read afterwards comes from a new object.
    void CloseProject()
    {
        AttachCurrentProjectDatabase(nullptr);
        m_project->Close();
        m_project.reset();
    }

    // A layer feature (type 2) with relations to the straight road's
    // stringlines `strings` (by index; the centreline carries role 4).
    unsigned long AddLayerFeature(const char16_t* id, std::initializer_list<int> strings)
    {
        ODM::DbFeatureC* layer = ODM::DbFeatureC::CreateFeature(m_database.get());
        layer->SetFeatureId(id);
        layer->SetFeatureType(2);
        // The checkpoint comes before the id is read, since the relations below refer to the layer
        // by that id.
        m_transaction.Checkpoint();
        const unsigned long layerId = layer->GetUniqueId();
        for (int k : strings) {
            ODM::DbFeatureRelationC* relation = ODM::DbFeatureRelationC::CreateFeatureRelation(m_database.get());
            relation->SetParentFeature(FeatureRef(layerId));
            relation->SetChildFeature(FeatureRef(m_ids[k]));
            // The order comes from STRINGS, not from the list passed in: {4, 0} would still give
            // the sequence numbers 5 and 1.
            relation->SetChildSequenceNumber(static_cast<std::uint32_t>(STRINGS[k].sequence));
            relation->ModifyRolesOfChildFlag(k == 2 ? 4 : k == 0 ? 8 : 0, 0);
        }
        m_transaction.Checkpoint();
        return layerId;
    }

    // A stringline task on the right edge with settings off their defaults.
    void DefineTask(const char16_t* name)
    {
        // The layer is loaded and selected in the start stage, and the settings follow in the view
        // stage. A failed ASSERT leaves only this function, so a caller has to check for fatal
        // failures itself.
        m_wizard->Init(ObjectWizardModelC::STAGE_START);
        ASSERT_TRUE(m_wizard->GetLayerFromDb());
        ASSERT_TRUE(m_wizard->SetSelectedLayer(0));
        m_wizard->Init(ObjectWizardModelC::STAGE_VIEW);
        m_wizard->SetTaskName(StringC(name));
        m_wizard->SetUseZigZag(true);
        m_wizard->SetShiftHoriz(2);
        m_wizard->SetStakeMode(1);
        m_wizard->SetUseMinMax(true);
        m_wizard->GetChainageMin()->SetChainage(20.0);
        m_wizard->GetChainageMax()->SetScopeId(3);
        m_wizard->SetRailOverGroundFill(1.25);
        m_wizard->SetShiftBeginHoriz(0.75);
        m_wizard->SetBeforeAfterVert(2);
        ASSERT_TRUE(m_wizard->SetSelectedLine(m_ids[3], ObjectWizardModelC::LINE_MIDDLE));
    }

    std::vector<std::string> RecordOf(unsigned long taskId, std::string* role = nullptr)
    {
        m_transaction.Begin(true, false);
        const ODM::DbPointResultRefC result = ODM::DbPointResultExtentC(m_project.get(), true).CreateRefForUniqueId(taskId);
        if (role != nullptr) {
            *role = result->GetRoleName();
        }
        BlockReaderC reader;
        reader.AttachPointResult(result.operator->());
        std::vector<std::string> lines = reader.Lines();
        // Nothing was changed, so the transaction is aborted; the lines have been copied out by
        // then.
        m_transaction.Abort();
        return lines;
    }
    unsigned long PointResultCount()
    {
        m_transaction.Begin(false, true);
        const unsigned long count = ODM::DbPointResultExtentC(m_project.get(), true).Cardinality();
        m_transaction.Commit();
        return count;
    }
    std::vector<std::u16string> TaskNames(ObjectWizardModelC& model)
    {
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. The
        // loop ends at the first index GetTask refuses.
        EXPECT_TRUE(model.LoadAllTasks(true));
        std::vector<std::u16string> names;
        StringC name;
        unsigned long id = 0;
        for (unsigned short i = 0; model.GetTask(name, id, i); ++i) {
            names.emplace_back(name.c_str());
        }
        return names;
    }
    unsigned long TaskIdOf(ObjectWizardModelC& model, unsigned short index)
    {
        StringC name;
        unsigned long id = 0;
        EXPECT_TRUE(model.LoadAllTasks(true));
        EXPECT_TRUE(model.GetTask(name, id, index));
        return id;
    }

    double m_mjd = MJD;
    std::string m_projectName = "Project";
    // Declared before m_project, and so destroyed after the database that uses it.
    ODM::DbConnectionC m_projectConnection;
    std::unique_ptr<ODM::DbDatabaseC> m_project;
    StakeStringlineSetoutMethodC* m_method = nullptr;
    unsigned long m_layerId = 0;
};

} // namespace WymTest
