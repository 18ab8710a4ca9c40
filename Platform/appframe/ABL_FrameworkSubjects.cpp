/*
 * Hands out two process-wide subjects, each created by its first call and shared by all later
 * callers.
 */
#include "appframe/ABL_FrameworkSubjects.h"

#include "obs/OBS_Subject.h"

namespace ABL {

OBS::SubjectC* GetSystemStartSubject()
{
    static OBS::SubjectC* const subject = new OBS::SubjectC;
    return subject;
}

OBS::SubjectC* GetConfigSubject()
{
    static OBS::SubjectC* const subject = new OBS::SubjectC;
    return subject;
}

} // namespace ABL
