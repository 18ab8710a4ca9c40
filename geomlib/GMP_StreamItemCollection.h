#pragma once
// A long list of persistent items (such as terrain triangles) kept in parts
// of at most one data-file object: one part in memory, the others stored
// through the list's own part manager. Items are appended; when the part in
// memory is full it is stored and a new one continues the numbering.
// Optionally parts are read from a second manager (the reader) and changes
// are written back to it.

#include "GMP_RefCountPtr.h"

#include <cstdint>

namespace GMP {

class PersistStreamC;
class StreamItemCollectionDataC;
class StreamItemsPartC;
class StreamItemsPartManagerC;

class StreamItemCollectionC {
public:
    StreamItemCollectionC();
    StreamItemCollectionC(const StreamItemCollectionC& other);
    StreamItemCollectionC& operator=(const StreamItemCollectionC& other);
    virtual ~StreamItemCollectionC();

    virtual bool IsDirty() const;
    virtual StreamItemsPartManagerC* GetStreamItemsPartManager();
    virtual const StreamItemsPartManagerC* GetStreamItemsPartManager() const;
    // The owner calls it after loading the local manager.
    virtual void OnStreamItemsPartManagerChanged();

    uint32_t GetItemCount() const;
    [[nodiscard]] int32_t GetItem(uint32_t index, PersistStreamC& item) const;
    [[nodiscard]] int32_t AddItem(const PersistStreamC& item);
    // Into the list's own manager (or its reader) the changed parts; into
    // another, empty manager every part in order.
    [[nodiscard]] int32_t SaveItems(StreamItemsPartManagerC* target);
    // Empties the list: its parts go from the data file, or none does (a
    // list read through another manager's parts refuses, E_NOTIMPL).
    [[nodiscard]] int32_t RemoveAllItems();
    // Lists are otherwise only appended to: these mark the list changed and
    // refuse.
    [[nodiscard]] int32_t InsertItem(const PersistStreamC& item, uint32_t index);
    [[nodiscard]] int32_t UpdateItem(uint32_t index, const PersistStreamC& item);
    [[nodiscard]] int32_t RemoveItems(uint32_t index, uint32_t count);
    // Refused once the list's own manager holds items.
    [[nodiscard]] int32_t SetStreamItemsPartReader(const RefCountPtrC<StreamItemsPartManagerC>& reader);
    RefCountPtrC<StreamItemsPartManagerC> GetStreamItemsPartReader() const;

protected:
    virtual void SetDirty(bool dirty);

private:
    // Writes the current part to the local manager when it changed.
    [[nodiscard]] int32_t Flush() const;
    [[nodiscard]] int32_t LocatePart(uint32_t index, StreamItemsPartC& part, bool& fromReader) const;
    [[nodiscard]] int32_t WriteByMode(StreamItemsPartManagerC* target, int32_t mode, int32_t replaced,
                                      StreamItemsPartC& part) const;

    StreamItemCollectionDataC* m_data;
};

} // namespace GMP
