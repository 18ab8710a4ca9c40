#pragma once
// How records carry the display attributes of what they describe: the
// colour, six 16-bit values (point size, icon reference, rotation angle,
// line thickness, line style, shading style) and the shading colour, in
// this order.
#include "SDI_InstrumentInfo.h"

#include <cstdint>

namespace ODM {

inline void displayAttributesToRecord(const DisplayAttributesC& attributes, std::uint32_t& colour,
                                      std::uint16_t (&values)[6], std::uint32_t& shadingColour)
{
    colour = attributes.getColour();
    values[0] = attributes.getPointSize();
    values[1] = attributes.getIconReference();
    values[2] = attributes.getRotationAngle();
    values[3] = attributes.getLineThickness();
    values[4] = attributes.getLineStyle();
    values[5] = attributes.getShadingStyle();
    shadingColour = attributes.getShadingColour();
}

[[nodiscard]] inline DisplayAttributesC recordToDisplayAttributes(std::uint32_t colour,
                                                                  const std::uint16_t (&values)[6],
                                                                  std::uint32_t shadingColour)
{
    DisplayAttributesC attributes;
    attributes.setColour(colour);
    attributes.setPointSize(values[0]);
    attributes.setIconReference(values[1]);
    attributes.setRotationAngle(values[2]);
    attributes.setLineThickness(values[3]);
    attributes.setLineStyle(values[4]);
    attributes.setShadingStyle(values[5]);
    attributes.setShadingColour(shadingColour);
    return attributes;
}

}  // namespace ODM
