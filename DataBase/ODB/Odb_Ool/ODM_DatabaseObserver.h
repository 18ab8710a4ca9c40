#pragma once
// What users of the job database implement to hear of its changes: after
// each commit or checkpoint one event per created, modified and deleted
// object, and one event when the database object is destroyed. Observers
// are called on the committing task while it holds the transaction mutex:
// an observer must not wait for another task that needs the job database.
// An exception an observer throws is swallowed; the sequence goes on.
namespace ODM {

class DatabaseEventC;

class DatabaseObserverI {
public:
    virtual ~DatabaseObserverI() = default;
    // The event and everything it points to live only during this call.
    virtual void notify(DatabaseEventC* event) = 0;
};

} // namespace ODM
