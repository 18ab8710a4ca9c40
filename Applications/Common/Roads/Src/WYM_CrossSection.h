#pragma once
// The picture the cross-section plot draws: the layer cut at the current
// chainage, seen along the road, as a doubly linked list of points (offset
// from the centreline, height, symbol, weight of the line to the next
// point on the layer surface), with the pole, the PI where the plot writes
// its differences and the one-line deltas string.
//
// Decisions:
// - Points and sections are not copyable: a section owns its points and
//   each owns its data.
// - The deltas string holds at most 51 characters; a longer text (its
//   labels are outside text tokens) is cut there.
#include "WYM_RoadValues.h"

#include <cstdint>
#include <memory>

namespace WYM {

class CrossSectionPointC {
public:
    enum SymbolT : std::int32_t {
        SYM_NONE = 0,
        SYM_STRINGLINE = 1,
        SYM_REFERENCE = 2,
        SYM_REFERENCE_ARROW = 3,
        SYM_SETOUT_STRINGLINE = 6,
        SYM_ARROW_HALFWAY = 7,
        SYM_ARROW = 8,
    };
    enum LineWeightT : std::int32_t {
        LW_NONE = 0,
        LW_THIN = 1,
        LW_THICK = 2,
        LW_THIN_ARROW = 3,
        LW_THICK_ARROW = 4,
        LW_THIN_SECOND = 5,
        LW_THICK_SECOND = 6,
    };

    CrossSectionPointC();
    virtual ~CrossSectionPointC();
    CrossSectionPointC(const CrossSectionPointC&) = delete;
    CrossSectionPointC& operator=(const CrossSectionPointC&) = delete;

    DoubleC GetOff() const;
    void SetOff(const DoubleC& offset);
    DoubleC GetHgt() const;
    void SetHgt(const DoubleC& height);
    SymbolT GetSymbol() const;
    void SetSymbol(SymbolT symbol);
    LineWeightT GetLineWeight() const;
    void SetLineWeight(LineWeightT weight);
    unsigned long GetUniqueId() const;
    void SetUniqueId(unsigned long id);
    bool IsOnLayerSurface() const;
    void SetOnLayerSurface(bool on);
    CrossSectionPointC* GetNext() const;
    void SetNext(CrossSectionPointC* next);
    CrossSectionPointC* GetPrevious() const;
    void SetPrevious(CrossSectionPointC* previous);
    CrossSectionPointC* GetNextOnSurface() const;
    CrossSectionPointC* GetPreviousOnSurface() const;

    // The six values of `other` (offset, height, symbol, weight, unique id,
    // surface flag); the links stay.
    void CopyValues(const CrossSectionPointC& other);

private:
    struct DataC;
    std::unique_ptr<DataC> m_data;
};

class CrossSectionC : public CrossSectionPointC {
public:
    static constexpr int DELTAS_CHARS = 52; // with the terminator

    CrossSectionC();
    ~CrossSectionC() override;

    void AddEnd(const CrossSectionPointC& point);
    void AddEnd(const DoubleC& offset, const DoubleC& height, SymbolT symbol, LineWeightT weight,
                unsigned long uniqueId, bool onLayerSurface);
    void AddPoint(const DoubleC& offset, const DoubleC& height, SymbolT symbol, unsigned long uniqueId,
                  bool onLayerSurface);
    void AddLine(const DoubleC& offset1, const DoubleC& height1, const DoubleC& offset2, const DoubleC& height2,
                 LineWeightT weight);
    void Copy(const CrossSectionPointC& point);
    void Copy(const DoubleC& offset, const DoubleC& height, SymbolT symbol, LineWeightT weight,
              unsigned long uniqueId, bool onLayerSurface);

    CrossSectionPointC* GetStart() const;
    CrossSectionPointC* GetCurr() const;
    CrossSectionPointC* GetSelected() const;
    void SetSelected(CrossSectionPointC* point);
    CrossSectionPointC* GetCenterline() const;
    void SetCenterline(CrossSectionPointC* point);
    void GotoStart();
    void GotoEnd();
    bool Advance();
    bool StepBack();
    bool ChangeLineWeightAtIndex(short index, LineWeightT weight);
    bool ChangeSymbolAtIndex(short index, SymbolT symbol);
    bool GetIsEmpty() const;
    void Destroy();

    DoubleC GetPoleHgt() const;
    void SetPoleHgt(const DoubleC& value);
    DoubleC GetPoleOff() const;
    void SetPoleOff(const DoubleC& value);
    DoubleC GetPoleLev() const;
    void SetPoleLev(const DoubleC& value);
    void SetPI(const DoubleC& offset, const DoubleC& height);
    DoubleC GetPIOffset() const;
    DoubleC GetPIHeight() const;
    // Copies the deltas string into `buffer` (at least 52 characters).
    void GetDeltasString(char16_t* buffer) const;
    void SetDeltasString(bool withValues);

private:
    CrossSectionPointC* AtIndex(short index);
    void SetDeltas(const StringC& text);

    struct SectionDataC;
    std::unique_ptr<SectionDataC> m_section;
};

} // namespace WYM
