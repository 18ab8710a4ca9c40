#pragma once
// The iterator implementations of code attribute descriptors. The record
// layer has no filter for them, so the filtered one tests the selection's
// filters on each loaded candidate (ODM_ST4RestFilteredIteratorImpl.h).
//
// The parent filter (the descriptors of one code descriptor) is also a
// shortcut: positioned on the first or last element, the iteration jumps to
// that code descriptor's records and goes on in code descriptor order,
// ending at the first candidate of another code descriptor.
#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeDescriptorMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4RestFilteredIteratorImpl.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeParentFilters.h"

namespace ODM {

using ST4CodeAttributeDescriptorIteratorImplC = ST4ObjectIteratorImplT<ST4CodeAttributeDescriptorMapperC>;

struct ST4CodeAttributeDescriptorFilteringT {
    using MapperT = ST4CodeAttributeDescriptorMapperC;
    using PositioningFilterT = CodeAttributeDescriptorParentFilterC;
    using FilterListT = FilterListC<CodeAttributeDescriptorC, FT_CodeAttributeDescriptorList>;
    // Code descriptor order.
    [[nodiscard]] static ST4PositioningT positioning(const CodeAttributeDescriptorParentFilterC& /*filter*/)
    {
        return {CodeAttributeDescriptorC::c_codeDescriptorSortKey, ST4_KEY_ATTRDESCR_CODEDESCR, ST4_COMP_EQUAL};
    }
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4CodeAttributeDescriptorFilteredIteratorImpl";

    static void aimProbe(CodeAttributeDescriptorC& probe, const CodeAttributeDescriptorParentFilterC& filter,
                         bool /*last*/)
    {
        probe.setCodeDescriptor(filter.getParent());
    }
};

using ST4CodeAttributeDescriptorFilteredIteratorImplC = ST4RestFilteredIteratorImplT<ST4CodeAttributeDescriptorFilteringT>;

}  // namespace ODM
