#include "ODB/Odb_Ool/ODM_DatabaseObserver.h"

#include <new>

namespace ODM {

bool notifyObserver(DatabaseObserverI& observer, DatabaseEventC& event)
{
    try {
        observer.notify(&event);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (...) {
        // An observer's failure must not cut the others' sequence short.
    }
    return true;
}

} // namespace ODM
