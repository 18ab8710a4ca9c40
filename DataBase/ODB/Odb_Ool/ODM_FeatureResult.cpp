/*
 * Stores an application's result for one feature, with its role name, numbers and an optional
 * owned block. Role names pass one length check on loading and on setting, whereas assignment
 * copies a name that another result already holds. Simple values and references change through
 * inherited helpers; the role name is checked and marked here. Cleaning, releasing and syncing
 * each include the block.
 */
#include "ODB/Odb_Ool/ODM_FeatureResult.h"

#include "ODB/Odb_Ool/ODM_GenericResult.h"

#include <cstring>

namespace ODM {

namespace {

constexpr const char* kFeatureResultSource = "DataBase/ODB/Odb_Ool/ODM_FeatureResult";

// The role name a text gives: null is the empty name; 20027 over the limit.
std::string checkedRoleName(const char* roleName, unsigned long line)
{
    // Must come before strlen, which may not be given a null pointer.
    if (roleName == nullptr) {
        return {};
    }
    // The limit is inclusive: a name of 16 characters is accepted, one of 17 is refused. The
    // length counts bytes up to the terminating zero.
    checkStringLength(std::strlen(roleName), FeatureResultC::MAX_ROLE_ID_SIZE,
                      "FeatureResultC::setRoleName()\nString attribute 'm_strRoleName' has max size 'MAX_ROLE_ID_SIZE'\n",
                      kFeatureResultSource, line);
    return roleName;
}

}  // namespace

FeatureResultC::FeatureResultC(const FeatureResultC& other)
    : PersistentObjectT(other),
      OwnedGenericResultsT(other),
      m_application(keptForCopy(other.m_application)),
      m_feature(keptForCopy(other.m_feature)),
      m_roleName(other.m_roleName),
      m_sequenceNumber(other.m_sequenceNumber),
      m_featureResultFlag(other.m_featureResultFlag),
      m_timeStamp(other.m_timeStamp)
{
}

FeatureResultC::FeatureResultC(const ObjectIdC& storedId, const char* roleName, uint32_t sequenceNumber,
                               GenericResultC* block, uint16_t featureResultFlag, const d_RefC<FeatureC>& feature,
                               const d_RefC<ApplicationC>& application, double timeStamp)
    : PersistentObjectT(storedId),
      m_application(application),
      m_feature(feature),
      m_sequenceNumber(sequenceNumber),
      m_featureResultFlag(featureResultFlag),
      m_timeStamp(timeStamp)
{
    // Ownership is taken before the role name is checked: if the check throws, the destructor
    // never runs for this object, and only this local owner frees the block.
    std::unique_ptr<GenericResultC> owned(block);
    m_roleName = checkedRoleName(roleName, __LINE__);
    replaceBlock(std::move(owned));
}

FeatureResultC& FeatureResultC::operator=(const FeatureResultC& other)
{
    if (&other != this) {
        // Copied first, so that a block that cannot be copied stops the assignment before this
        // result is marked or changed. The copy is handed over as the last step.
        std::unique_ptr<GenericResultC> block = copyOfBlock(other);
        beginAssignment({&other.m_application, &other.m_feature}, kFeatureResultSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_application = other.m_application;
        m_feature = other.m_feature;
        m_roleName = other.m_roleName;
        m_sequenceNumber = other.m_sequenceNumber;
        m_featureResultFlag = other.m_featureResultFlag;
        m_timeStamp = other.m_timeStamp;
        replaceBlock(std::move(block));
    }
    return *this;
}

FeatureResultC::~FeatureResultC()
{
    // The before image has to be recorded while the role name, references and numbers still exist;
    // they are gone once this body has ended.
    record_before_image();
}

void FeatureResultC::setApplication(const d_RefC<ApplicationC>& application)
{
    assignReference(m_application, application, "", kFeatureResultSource, __LINE__);
}

void FeatureResultC::setFeature(const d_RefC<FeatureC>& feature)
{
    assignReference(m_feature, feature, "", kFeatureResultSource, __LINE__);
}

void FeatureResultC::setRoleName(const char* roleName)
{
    // The check comes before the marking, so a refused name leaves the result neither modified nor
    // changed. The checked text is a separate string, so passing this object's own role name is
    // fine too.
    std::string checked = checkedRoleName(roleName, __LINE__);
    mark_modified();
    m_roleName = std::move(checked);
}

void FeatureResultC::setSequenceNumber(uint32_t number)
{
    assignValue(m_sequenceNumber, number);
}

void FeatureResultC::modifyFeatureResultFlag(uint16_t set, uint16_t clear)
{
    // The flag is held in 32 bits but only 16 are public. Widening fills the upper half with
    // zeros, so a mask of 0x8000 becomes 0x00008000 and names no bit that the getter would cut
    // off.
    modifyStatusWord(m_featureResultFlag, uint32_t{set}, uint32_t{clear});
}

void FeatureResultC::setTimeStamp(double timeStamp)
{
    assignValue(m_timeStamp, timeStamp);
}

void FeatureResultC::release_owned_parts()
{
    m_application.clear();
    m_feature.clear();
    releaseBlocks();
}

void FeatureResultC::mark_clean()
{
    clearBlocksModified();
    PersistentObjectT::mark_clean();
}

bool FeatureResultC::sync_references()
{
    bool numbered = d_Ref_AnyC::sync_object_ids({&m_application, &m_feature});
    // Not skipped when the references above are still unnumbered; either part can turn the result
    // to false, and neither can turn it back to true.
    if (!syncBlockReferences()) {
        numbered = false;
    }
    return numbered;
}

}  // namespace ODM
