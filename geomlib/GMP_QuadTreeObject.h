#pragma once
// Values the quadtree index stores and hands out: the indexed objects
// (points and rectangles, each with the caller's object identifier and data
// item) and the item identifier through which leaf lists, nodes and the
// rectangle store refer to each other. Also the quadrant rules that every
// search and split applies.

#include "GMP_PersistStream.h"
#include "GMP_RefCount.h"

#include <cstdint>

namespace GMP {

class EnvelopeC;

// Quadrants of a node, clockwise from the upper left (X to the right, Y up).
enum QuadTreeQuadrantT : int32_t { eUpperLeft = 0, eUpperRight = 1, eLowerRight = 2, eLowerLeft = 3 };

class QuadTreeObjectC : public RefCountC, public PersistStreamC {
public:
    // Bits, so that a query can ask for several kinds at once: bit 0 points,
    // bits 1 to 4 the four rectangle kinds.
    enum TypeT : int32_t {
        eTypeNone = 0,
        eTypePoint = 1,
        eTypeRect2 = 2,
        eTypeRect4 = 4,
        eTypeRect8 = 8,
        eTypeRect16 = 16,
        eTypeAllRects = 30,
        eTypeAll = 31,
    };

    QuadTreeObjectC();
    // A copy is a fresh counted object with the other's fields.
    QuadTreeObjectC(const QuadTreeObjectC& other);
    QuadTreeObjectC& operator=(const QuadTreeObjectC& other);
    ~QuadTreeObjectC() override;

    uint32_t GetObjectID() const { return m_objectId; }
    void SetObjectID(uint32_t id) { m_objectId = id; }
    uint32_t GetDataItem() const { return m_dataItem; }
    void SetDataItem(uint32_t item) { m_dataItem = item; }

    [[nodiscard]] virtual int32_t SetType(TypeT type);
    virtual TypeT GetType() const { return m_type; }
    virtual void GetEnvelope(EnvelopeC& envelope) const;
    virtual bool IsValid() const { return true; }

    // Type, object identifier and data item equal.
    bool operator==(const QuadTreeObjectC& other) const;
    // Type (signed), then object identifier, then data item decide.
    bool operator>=(const QuadTreeObjectC& other) const;

    void GetVersion(unsigned char& major, unsigned char& minor) const override;
    uint32_t GetStreamSize() const override { return Size(); }
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

    static uint32_t Size() { return 12; }

protected:
    void SetTypeUnchecked(TypeT type) { m_type = type; }

private:
    uint32_t m_objectId = 0;
    uint32_t m_dataItem = 0;
    TypeT m_type = eTypeNone;
};

class QuadTreePointC : public QuadTreeObjectC {
public:
    QuadTreePointC();
    QuadTreePointC(double x, double y);
    QuadTreePointC(const QuadTreePointC& other) = default;
    QuadTreePointC& operator=(const QuadTreePointC& other) = default;
    ~QuadTreePointC() override;

    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    void SetX(double x) { m_x = x; }
    void SetY(double y) { m_y = y; }
    void GetCoords(double& x, double& y) const
    {
        x = m_x;
        y = m_y;
    }
    void SetCoords(double x, double y)
    {
        m_x = x;
        m_y = y;
    }

    // Only type 1.
    [[nodiscard]] int32_t SetType(TypeT type) override;
    void GetEnvelope(EnvelopeC& envelope) const override;
    bool IsValid() const override;

    // On the vertical centre line a point belongs to the left quadrants, on
    // the horizontal one to the upper ones; the centre itself (and every
    // comparison with a NaN) gives quadrant 0.
    QuadTreeQuadrantT DetermineQuadrant(double cx, double cy) const;

    uint32_t GetStreamSize() const override { return Size(); }
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

    static uint32_t Size() { return 28; }

private:
    double m_x;
    double m_y;
};

class QuadTreeRectC : public QuadTreeObjectC {
public:
    QuadTreeRectC();
    QuadTreeRectC(const QuadTreeRectC& other) = default;
    QuadTreeRectC& operator=(const QuadTreeRectC& other) = default;
    ~QuadTreeRectC() override;

    double GetXMin() const { return m_xMin; }
    double GetYMin() const { return m_yMin; }
    double GetXMax() const { return m_xMax; }
    double GetYMax() const { return m_yMax; }
    double GetDeltaX() const { return m_xMax - m_xMin; }
    double GetDeltaY() const { return m_yMax - m_yMin; }
    // Leaf lists that refer to the stored rectangle.
    uint32_t GetRefCount() const { return m_refCount; }
    void SetRefCount(uint32_t count) { m_refCount = count; }
    // Takes the envelope's plan bounds; an empty envelope leaves all four NaN.
    void SetEnvelope(const EnvelopeC& envelope);
    void SetCoords(double xMin, double yMin, double xMax, double yMax);

    // Only the rectangle kinds 2, 4, 8 and 16.
    [[nodiscard]] int32_t SetType(TypeT type) override;
    void GetEnvelope(EnvelopeC& envelope) const override;
    bool IsValid() const override;

    // Marks each quadrant the rectangle reaches. The bounds differ from the
    // point rule on the centre lines: a right edge on X = cx reaches the
    // right quadrants, a top edge on Y = cy does not reach the upper ones.
    void DetermineQuadrants(double cx, double cy, bool quadrants[4]) const;

    uint32_t GetStreamSize() const override { return Size(); }
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

    static uint32_t Size() { return 48; }

private:
    double m_xMin;
    double m_yMin;
    double m_xMax;
    double m_yMax;
    uint32_t m_refCount = 0;
};

// Persistent reference inside one index file. Object identifier > 0: item
// number n of that data object (a leaf list or a stored rectangle). Object
// identifier 0 with item number n > 0: node n - 1 of the same tree. Both 0:
// empty.
class _ITEMID : public PersistStreamC {
public:
    _ITEMID() = default;
    _ITEMID(int32_t objectId, int32_t itemNumber) : m_objectId(objectId), m_itemNumber(itemNumber) {}
    _ITEMID(const _ITEMID& other) : PersistStreamC(other), m_objectId(other.m_objectId), m_itemNumber(other.m_itemNumber) {}
    _ITEMID& operator=(const _ITEMID& other)
    {
        m_objectId = other.m_objectId;
        m_itemNumber = other.m_itemNumber;
        return *this;
    }
    ~_ITEMID() override;

    int32_t GetObjectID() const { return m_objectId; }
    int32_t GetItemNumber() const { return m_itemNumber; }
    bool IsLeaf() const { return m_objectId > 0; }
    bool IsSet() const { return m_objectId != 0 || m_itemNumber != 0; }
    // The node index, or -1 when this is no node reference.
    int32_t GetNodeIndex() const { return m_objectId == 0 ? m_itemNumber - 1 : -1; }
    void SetNodeIndex(int32_t index)
    {
        m_objectId = 0;
        m_itemNumber = index + 1;
    }
    bool IsEqual(const _ITEMID& other) const
    {
        return m_objectId == other.m_objectId && m_itemNumber == other.m_itemNumber;
    }

    void GetVersion(unsigned char& major, unsigned char& minor) const override;
    uint32_t GetStreamSize() const override { return Size(); }
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

    static uint32_t Size() { return 8; }

private:
    int32_t m_objectId = 0;
    int32_t m_itemNumber = 0;
};

} // namespace GMP
