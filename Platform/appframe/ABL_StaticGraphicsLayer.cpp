/*
 * Draws the fixed parts of the map page in pixels measured from the edges of the map's area, so
 * that of these only the scale bar's length depends on the map scale. Draw paints the north arrow,
 * then the scale bar through DrawScaleBar, then the labels, so a later part lies over an earlier
 * one where they meet. No position is kept between calls.
 */
#include "appframe/ABL_StaticGraphicsLayer.h"

#include "uikit/GUI_Canvas.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace ABL {

namespace {

constexpr GUI::ColorT c_staticGraphicsLayerBlack{0, 0, 0};
constexpr int c_margin = 3;

} // namespace

StaticGraphicsLayerC::StaticGraphicsLayerC(long layerId) : LayerC(layerId)
{
    IgnoreExtent(true);
}

void StaticGraphicsLayerC::DrawScaleBar(GUI::MapDialogC& map) const
{
    const GUI::SpatialReferencePtrT& own = GetSpatialReference();
    const GUI::SpatialReferencePtrT& reference = own ? own : map.GetMapView()->GetSpatialReference();
    constexpr int c_longest = 60;
    // The negated comparison also catches a NaN scale; the division and the logarithm below need a
    // positive one. With no reference at all the bar is still drawn.
    if ((reference && reference->GetType() == GMP::SpatialReferenceC::eGeographic) || !(map.GetScale() > 0.0)) {
        return;
    }
    const double fits = c_longest / map.GetScale();
    // Starts from the largest power of ten that fits and then tries 5 times and 2 times that. At
    // 0.25 pixels per unit 240 units fit: the power is 100, 500 is too long, 200 fits, and the bar
    // becomes 50 pixels long.
    double length = std::pow(10.0, std::floor(std::log10(fits)));
    for (const double step : {5.0, 2.0}) {
        if (length * step <= fits) {
            length *= step;
            break;
        }
    }
    const GUI::RectT& area = map.GetArea();
    const int pixels = static_cast<int>(std::lround(length * map.GetScale()));
    const int y = area.bottom - c_margin - 1;
    const int right = area.right - c_margin - 1;
    map.LineAt({right - pixels, y}, {right, y}, c_staticGraphicsLayerBlack);
    map.LineAt({right - pixels, y - 3}, {right - pixels, y}, c_staticGraphicsLayerBlack);
    map.LineAt({right, y - 3}, {right, y}, c_staticGraphicsLayerBlack);
    char text[32];
    std::snprintf(text, sizeof text, "%g m", length);
    const std::u16string label(text, text + std::char_traits<char>::length(text));
    map.TextAt({right - GUI::CanvasC::TextWidth(label), y - 3 - GUI::CanvasC::LineHeight()}, label, c_staticGraphicsLayerBlack);
}

void StaticGraphicsLayerC::Draw(GUI::MapDialogC& map)
{
    const GUI::RectT& area = map.GetArea();
    if (m_northArrow) {
        const int x = area.right - c_margin - 8;
        const int top = area.top + c_margin;
        map.TextAt({x - 4, top}, u"N", c_staticGraphicsLayerBlack);
        const int tip = top + GUI::CanvasC::LineHeight();
        map.LineAt({x, tip}, {x, tip + 16}, c_staticGraphicsLayerBlack);
        map.LineAt({x - 3, tip + 4}, {x, tip}, c_staticGraphicsLayerBlack);
        map.LineAt({x + 3, tip + 4}, {x, tip}, c_staticGraphicsLayerBlack);
    }
    if (m_scaleBar) {
        DrawScaleBar(map);
    }
    int top = area.top + c_margin;
    int bottom = area.bottom - c_margin;
    for (const ElementPtrT& element : m_elements) {
        const auto* text = dynamic_cast<const GUI::TextSymbolC*>(element->GetSymbol().Get());
        if (text == nullptr) {
            continue;
        }
        const GUI::ColorT* background = text->GetFill() ? &text->GetBackgroundColor() : nullptr;
        // bottom moves up before its label is drawn and top moves down after, because text is
        // placed by its upper edge. Any anchor other than bottom left stacks from the top.
        if (element->GetAnchorPosition() == StaticGraphicsSimpleElementC::AP_BottomLeft) {
            bottom -= GUI::CanvasC::LineHeight();
            map.TextAt({area.left + c_margin, bottom}, text->GetText(), text->GetColor(), background);
        } else {
            map.TextAt({area.left + c_margin, top}, text->GetText(), text->GetColor(), background);
            top += GUI::CanvasC::LineHeight();
        }
    }
}

} // namespace ABL
