#pragma once
// One code of a job's code list: its id, description and group, the
// shortcut by which it is picked, when it was last changed and used, how
// what carries it is drawn, what it is meant for and its flags. The
// descriptor makes the code instances that apply it to a point, a free
// code or a feature.
//
// The shortcut is kept as a word and as text; each setter derives the one
// from the other (CodeShortcutC), so that both always agree.
#include "ODB/Odb_Ool/ODM_CodeAttributeSets.h"
#include "ODB/Odb_Ool/ODM_CodeShortcut.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "ODM_WString.h"
#include "SDI_InstrumentInfo.h"

#include <cstdint>

namespace ODM {

class CodeDescriptorC : public PersistentObjectT<CodeDescriptorC> {
public:
    static constexpr unsigned MAX_CODE_ID_SIZE = 16;
    static constexpr unsigned MAX_DESCRIPTION_SIZE = 32;
    static constexpr unsigned MAX_ALPHA_SHORTCUT = CodeShortcutC::c_maxAlphaChars;
    // The storage's orders of code descriptors: by unique id, code id,
    // description, last usage time, shortcut, code group.
    static constexpr int32_t c_sortKeyCount = 6;

    // What the code is meant for: kinds 0 to 6, given meaning by the callers.
    using IntendedUseKindT = int32_t;

    CodeDescriptorC();
    // A code id over MAX_CODE_ID_SIZE characters: 20027, no object.
    explicit CodeDescriptorC(const char16_t* codeId);
    CodeDescriptorC(const CodeDescriptorC& other);
    // As the mapper loads it: code id and description checked as by the
    // setters (20027, no object); the shortcut text is made from the word.
    CodeDescriptorC(const ObjectIdC& storedId, IntendedUseKindT intendedUse, const char16_t* codeId,
                    const char16_t* description, const d_RefC<CodeGroupC>& codeGroup, uint32_t shortCut,
                    double lastModificationTime, double lastUsageTime, const DisplayAttributesC& displayAttributes,
                    uint16_t status);
    // Marks a stored target modified; 20015 for a group of another job.
    CodeDescriptorC& operator=(const CodeDescriptorC& other);
    ~CodeDescriptorC() override;

    const char16_t* getCodeId() const { return m_wstrCodeId.wcstr(); }
    void setCodeId(const char16_t* codeId);
    const char16_t* getDescription() const { return m_wstrDescription.wcstr(); }
    void setDescription(const char16_t* description);
    d_RefC<CodeGroupC> getCodeGroup() const { return m_codeGroup; }
    void setCodeGroup(const d_RefC<CodeGroupC>& codeGroup);
    uint32_t getShortCut() const { return m_shortCut; }
    void setShortCut(uint32_t shortCut);
    const char16_t* getWcharShortCut() const { return m_wstrShortCut.wcstr(); }
    // Over MAX_ALPHA_SHORTCUT characters: 20027, nothing changed. Else the
    // text is kept in 8-bit characters (CodeShortcutC::narrowed).
    void setWcharShortCut(const char16_t* shortCut);
    double getLastModificationTime() const { return m_lastModificationTime; }
    void setLastModificationTime(double time);
    double getLastUsageTime() const { return m_lastUsageTime; }
    void setLastUsageTime(double time);
    DisplayAttributesC getDisplayAttributes() const { return m_displayAttributes; }
    void setDisplayAttributes(const DisplayAttributesC& displayAttributes);
    IntendedUseKindT getIntendedUse() const { return m_intendedUse; }
    void setIntendedUse(IntendedUseKindT intendedUse);
    uint16_t getStatus() const { return m_status; }
    void modifyStatus(uint16_t set, uint16_t clear);
    // A new code instance of this code: transient (the caller's) when asked
    // for or when this descriptor belongs to no job, else created in this
    // descriptor's job, which must be open (20039).
    [[nodiscard]] CodeInstanceC* createCodeInstance(bool transient);
    CodeAttributeDescriptorSetC* getCodeAttributeDescriptorSet() { return &m_attributeDescriptorSet; }

    void release_owned_parts() override;
    bool sync_references() override;

private:
    IntendedUseKindT m_intendedUse = 0;
    WStringC<MAX_CODE_ID_SIZE> m_wstrCodeId;
    WStringC<MAX_DESCRIPTION_SIZE> m_wstrDescription;
    d_RefC<CodeGroupC> m_codeGroup;
    uint32_t m_shortCut;
    CodeShortcutC::TextT m_wstrShortCut;
    double m_lastModificationTime = 0.0;
    double m_lastUsageTime = 0.0;
    DisplayAttributesC m_displayAttributes;
    CodeAttributeDescriptorSetC m_attributeDescriptorSet{this};
    uint16_t m_status = 0;
};

}  // namespace ODM
