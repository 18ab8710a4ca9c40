#pragma once
// A job's code list made as the office would, through the job database:
// group TOPO with the point code TREE (attributes Height, 1 to 30 m with the
// default 5 m and a range test; Species, text, default ASH; Count, a whole
// number, default 1) and the line code FENCE, quick codes 1 and 2; and what the job keeps of
// the codes of a point, read back.
#include "AblPointStore.h"
#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbCodeAttributeDescriptor.h"
#include "Api/ODM_DbCodeAttributeInstance.h"
#include "Api/ODM_DbCodeAttributeInstanceExtent.h"
#include "Api/ODM_DbCodeAttributeInstanceIterator.h"
#include "Api/ODM_DbCodeAttributeInstanceSet.h"
#include "Api/ODM_DbCodeDescriptor.h"
#include "Api/ODM_DbCodeGroup.h"
#include "Api/ODM_DbCodeInstance.h"
#include "Api/ODM_DbCodeInstanceExtent.h"
#include "Api/ODM_DbCodeInstanceIterator.h"
#include "Api/ODM_DbCodeInstanceSet.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTransaction.h"
#include "appframe/ABL_TransactionManager.h"

#include <string>
#include <vector>

namespace ABL::TEST {

struct CodeListT {
    unsigned long tree = 0;  // point code: Height (1 to 30 m, default 5), Species, Count
    unsigned long fence = 0; // line code
};

// The job's code list, made as the office would.
inline CodeListT makeCodeList(ODM::DbDatabaseC* database)
{
    ABL::TransactionManagerC transaction;
    transaction.Begin(true, false);
    ODM::DbCodeGroupC* group = ODM::DbCodeGroupC::CreateCodeGroup(database);
    group->SetName(u"TOPO");
    const auto code = [&](const char16_t* id, long use, unsigned long shortcut) {
        ODM::DbCodeDescriptorC* made = ODM::DbCodeDescriptorC::CreateCodeDescriptor(database);
        made->SetCodeId(id);
        made->SetIntendedUse(ODM::DbCodeDescriptorC::IntendedUseKindT(use));
        made->SetCodeGroup(ODM::DbCodeGroupRefC(group));
        made->SetShortCut(shortcut);
        return made;
    };
    ODM::DbCodeDescriptorC* tree = code(u"TREE", 2, 1);
    ODM::DbCodeDescriptorC* fence = code(u"FENCE", 4, 2);
    const auto attribute = [&](const char16_t* name) {
        ODM::DbCodeAttributeDescriptorC* made = ODM::DbCodeAttributeDescriptorC::CreateCodeAttributeDescriptor(database);
        made->SetAttrDescrName(name);
        made->SetCodeDescriptor(ODM::DbCodeDescriptorRefC(tree));
        return made;
    };
    ODM::DbCodeAttributeDescriptorC* height = attribute(u"Height");
    height->SetRangeFrom(ODM::DbVariantC(ODM::VariantC::VT_Double, 1.0, ODM::VariantC::PQ_Length));
    height->SetRangeTo(ODM::DbVariantC(ODM::VariantC::VT_Double, 30.0, ODM::VariantC::PQ_Length));
    height->SetDefault(ODM::DbVariantC(ODM::VariantC::VT_Double, 5.0, ODM::VariantC::PQ_Length));
    height->ModifyCodeAttrDescrStatus(ODM::DbCodeAttributeDescriptorC::SB_Range |
                                          ODM::DbCodeAttributeDescriptorC::SB_DefaultRequired,
                                      0);
    attribute(u"Species")->SetDefault(ODM::DbVariantC(ODM::VariantC::VT_ASCIIString, "ASH", 0xFFFFFFFFu));
    attribute(u"Count")->SetDefault(ODM::DbVariantC(ODM::VariantC::VT_UShort, static_cast<unsigned short>(1), ODM::VariantC::PQ_None));
    // The numbers name the codes once written. A job's set-up that makes the
    // list inside its own transaction (this manager joined it, and so
    // checkpoints nothing) has that transaction write them.
    ODM::DbTransactionC::Current()->Checkpoint();
    const CodeListT list{tree->GetUniqueId(), fence->GetUniqueId()};
    transaction.Commit();
    return list;
}

// What the job keeps of the codes of the abstract point `id`: each code
// instance's code id with its attribute values as text.
struct StoredCodeT {
    std::u16string codeId;
    long ownerType = 0;
    std::vector<std::string> values;
};

inline std::string valueText(const ODM::DbVariantC& value)
{
    switch (value.GetValueType()) {
    case ODM::VariantC::VT_Double: return std::to_string(value.GetDoubleVal());
    case ODM::VariantC::VT_UShort: return std::to_string(value.GetUShortVal());
    case ODM::VariantC::VT_ASCIIString: {
        char text[256] = {};
        unsigned count = 255;
        value.CopyASCIIStringVal(text, count);
        return std::string(text, count);
    }
    default: return "type " + std::to_string(value.GetValueType());
    }
}

// The codes of the measured point `id` (coordinate class mask `classMask`).
inline std::vector<StoredCodeT> codesOf(ODM::DbDatabaseC* database, const char16_t* id, unsigned long classMask)
{
    std::vector<StoredCodeT> found;
    const auto points = pointsOf(database, id, classMask);
    if (points.empty()) {
        return found;
    }
    ODM::DbCodeInstanceIteratorC instances;
    points.front()->GetAbstractPoint()->GetCodeInstanceSet()->SetupIterator(nullptr, instances);
    for (ODM::DbCodeInstanceRefC instance; instances.Next(instance);) {
        StoredCodeT code{instance->GetDescriptor()->GetCodeId(), static_cast<long>(instance->GetOwnerType()), {}};
        ODM::DbCodeAttributeInstanceIteratorC values;
        instance->GetCodeAttributeInstanceSet()->SetupIterator(nullptr, values);
        for (ODM::DbCodeAttributeInstanceRefC value; values.Next(value);) {
            const std::u16string_view name(value->GetCodeAttributeDescriptor()->GetAttrDescrName());
            code.values.push_back(std::string(name.begin(), name.end()) + "=" + valueText(value->GetAttributeValue()));
        }
        found.push_back(code);
    }
    return found;
}

// Code and attribute instances of the job.
inline unsigned long codeRecordsOf(ODM::DbDatabaseC* database)
{
    return ODM::DbCodeInstanceExtentC(database, false).Count(nullptr, nullptr, nullptr) +
           ODM::DbCodeAttributeInstanceExtentC(database, false).Count(nullptr, nullptr, nullptr);
}

} // namespace ABL::TEST
