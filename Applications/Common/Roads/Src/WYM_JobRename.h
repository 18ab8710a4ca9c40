#pragma once
// Whether the edit of a project or road job renamed it, and the job's name
// before the first rename of the edit: the edit's name check looks a name
// up among the other jobs only when it is not that name.
#include "utilkit/String.h"

namespace WYM {

class JobRenameC {
public:
    // The edit's `name` taken while the job was named `before`.
    void Note(const StringC& before, const StringC& name)
    {
        if (name != before && m_before.IsEmpty()) {
            m_before = before;
        }
    }
    // Whether `name` is one to look up among the other jobs.
    bool IsNew(const StringC& name) const { return !m_before.IsEmpty() && m_before != name; }
    void Reset() { *this = JobRenameC(); }

private:
    // Empty until the edit first renamed the job (a stored job's name is
    // never empty).
    StringC m_before;
};

} // namespace WYM
