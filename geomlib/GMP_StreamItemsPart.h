#pragma once
// One part of a paged item list: an item table (count, then offset and size
// of each item) followed by the items' persisted bytes, presented as one
// stream that is exactly the content of the part's data-file object.
// Writing a stored image at its start rebuilds the part.

#include "GMP_Stream.h"

#include <cstdint>

namespace GMP {

class PersistStreamC;
class StreamItemsPartDataC;

class StreamItemsPartC : public StreamC {
public:
    StreamItemsPartC();
    StreamItemsPartC(const StreamItemsPartC& other);
    StreamItemsPartC& operator=(const StreamItemsPartC& other);
    ~StreamItemsPartC() override;

    // The position moves to the start of the item data.
    [[nodiscard]] int32_t SetMaxSize(uint32_t size) override;
    // At the start: a whole stored image; inside the table: refused;
    // elsewhere into the item data within the room left.
    [[nodiscard]] int32_t Write(const void* source, uint32_t length) override;
    // Keeps the first item index.
    int32_t Clear() override;
    bool IsDirty() const override;
    void SetDirty(bool dirty) override;

    int32_t GetID() const;
    void SetID(int32_t id);
    uint32_t GetItemCount() const;
    uint32_t GetFirstItemIndex() const;
    void SetFirstItemIndex(uint32_t index);
    // The first index for an empty part.
    uint32_t GetLastItemIndex() const;

    // 0x80140200 when the item and its table entry do not fit.
    [[nodiscard]] int32_t AddItem(const PersistStreamC& item);
    [[nodiscard]] int32_t GetItem(uint32_t index, PersistStreamC& item);
    // A part is only appended to: these mark it changed and refuse.
    [[nodiscard]] int32_t InsertItem(const PersistStreamC& item, uint32_t index);
    [[nodiscard]] int32_t UpdateItem(uint32_t index, const PersistStreamC& item);
    [[nodiscard]] int32_t RemoveItems(uint32_t index, uint32_t count);
    [[nodiscard]] int32_t RemoveAllItems();

private:
    uint32_t TableSize() const;
    void ResetTable();

    StreamItemsPartDataC* m_data;
};

} // namespace GMP
