#pragma once
// The parent filters of the code attributes: the attribute descriptors of
// one code descriptor (801) and the attribute instances of one code
// instance (1001), each compared by the whole object id (class, unique id
// and job). The storage looks candidates up by the parent and also tests
// each with these.
#include "ODB/Odb_Ool/ODM_Filter.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

namespace ODM {

class CodeAttributeDescriptorParentFilterC : public FilterC<CodeAttributeDescriptorC> {
public:
    explicit CodeAttributeDescriptorParentFilterC(const d_RefC<CodeDescriptorC>& parent);
    CodeAttributeDescriptorParentFilterC(const CodeAttributeDescriptorParentFilterC& other) = default;
    CodeAttributeDescriptorParentFilterC& operator=(const CodeAttributeDescriptorParentFilterC& other) = default;

    void setParent(const d_RefC<CodeDescriptorC>& parent) { m_parent = parent; }
    d_RefC<CodeDescriptorC> getParent() const { return m_parent; }

    using FilterC::meets_condition;
    // 20003 for null.
    [[nodiscard]] bool meets_condition(const CodeAttributeDescriptorC* descriptor) const override;
    [[nodiscard]] AnyFilterC* clone() const override;
    // Its exported handle, DbCodeAttributeDescriptorParentFilterC, made on first request.
    API::BaseC* GetApiBase() const override;

private:
    d_RefC<CodeDescriptorC> m_parent;
};

class CodeAttributeInstanceParentFilterC : public FilterC<CodeAttributeInstanceC> {
public:
    explicit CodeAttributeInstanceParentFilterC(const d_RefC<CodeInstanceC>& parent);
    CodeAttributeInstanceParentFilterC(const CodeAttributeInstanceParentFilterC& other) = default;
    CodeAttributeInstanceParentFilterC& operator=(const CodeAttributeInstanceParentFilterC& other) = default;

    void setParent(const d_RefC<CodeInstanceC>& parent) { m_parent = parent; }
    d_RefC<CodeInstanceC> getParent() const { return m_parent; }

    using FilterC::meets_condition;
    // 20003 for null.
    [[nodiscard]] bool meets_condition(const CodeAttributeInstanceC* instance) const override;
    [[nodiscard]] AnyFilterC* clone() const override;
    // Its exported handle, DbCodeAttributeInstanceParentFilterC, made on first request.
    API::BaseC* GetApiBase() const override;

private:
    d_RefC<CodeInstanceC> m_parent;
};

}  // namespace ODM
