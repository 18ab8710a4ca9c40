#pragma once
// Asked by long selections between slices of records: a caller that wants
// a scan to stop early (a key pressed, a screen closed) answers true, and
// the selection ends without an element and without an error.
namespace ODM {

class DbAbortTesterI {
public:
    virtual ~DbAbortTesterI() = default;
    [[nodiscard]] virtual bool AbortRequested() = 0;

protected:
    DbAbortTesterI() = default;
    DbAbortTesterI(const DbAbortTesterI&) = default;
    DbAbortTesterI& operator=(const DbAbortTesterI&) = default;
};

}  // namespace ODM
