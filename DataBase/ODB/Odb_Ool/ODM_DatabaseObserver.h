#pragma once
// What users of the job database implement to hear of its changes: after
// each commit or checkpoint one event per created, modified and deleted
// object, and one event when the database object is destroyed. Observers
// are called on the committing task while it holds the transaction mutex:
// an observer must not wait for another task that needs the job database.
// An exception an observer throws is swallowed; the sequence goes on. An
// observer that runs out of memory makes the commit or checkpoint fail with
// 10001 once every observer has been told.
namespace ODM {

class DatabaseEventC;

class DatabaseObserverI {
public:
    virtual ~DatabaseObserverI() = default;
    // The event and everything it points to live only during this call.
    virtual void notify(DatabaseEventC* event) = 0;
};

// Tells the observer of the event, swallowing what it throws; false when it
// ran out of memory (std::bad_alloc), which the caller must not hide.
[[nodiscard]] bool notifyObserver(DatabaseObserverI& observer, DatabaseEventC& event);

} // namespace ODM
