/*
 * Fills the text fields of a database description through OS::copyText, so a job name of 40
 * characters keeps its first 32.
 */
#include "ODB/Odb_Ool/ODM_DatabaseInfo.h"

#include "os/FixedText.h"

namespace ODM {

void DatabaseInfoC::setDatabaseName(const char* name)
{
    OS::copyText(m_databaseName, name);
}

void DatabaseInfoC::setJobName(const char16_t* name)
{
    OS::copyText(m_jobName, name);
}

void DatabaseInfoC::setCreator(const char16_t* creator)
{
    OS::copyText(m_creator, creator);
}

void DatabaseInfoC::setDescription(const char16_t* description)
{
    OS::copyText(m_description, description);
}

} // namespace ODM
