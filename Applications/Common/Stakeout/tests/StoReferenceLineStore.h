#pragma once
// A reference line stored in a job as the reference line management stores
// it: built from two points of the job and committed under its name.
#include "STO_RefLineDefinition.h"

#include "AblPointStore.h"

#include "Api/ODM_DbFeature.h"
#include "appframe/ABL_TransactionManager.h"

#include <gtest/gtest.h>

namespace STO::TEST {

inline void storeReferenceLine(ODM::DbDatabaseC* job, const char16_t* name, unsigned long start, unsigned long end)
{
    ABL::TransactionManagerC transaction;
    transaction.Begin(true, false);
    RefLineInputT input;
    input.kind = MK_LINES;
    input.method = ManageReferenceLinesAccessorC::RLM_TWO_POINTS;
    input.name = StringC(name);
    input.start = ABL::TEST::pointOf(job, start);
    input.end = ABL::TEST::pointOf(job, end);
    ODM::DbFeatureC working;
    (void)working.GetGenericResult(""); // the definition record the build fills
    RefInputLineT focus = RIL_NONE;
    ASSERT_TRUE(RefLineDefinitionC::Build(input, working, focus)) << "refused at line " << focus;
    (void)ODM::DbFeatureC::CreateFeature(job, &working); // the job owns it
    transaction.Commit();
}

} // namespace STO::TEST
