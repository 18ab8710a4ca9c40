/*
 * Compares two control points part by part with non-fatal expectations, so one run reports all the
 * parts that differ.
 */
#pragma once
// A control point read back against the one stored: every part of it.
#include "ODB/Odb_Ool/ODM_Transformation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OdmTest {

inline void expectSameControlPoint(const ODM::TransformationControlPointC& expected,
                                   const ODM::TransformationControlPointC& read)
{
    // Wrapping one side in a std::u16string makes this compare characters rather than addresses.
    EXPECT_EQ(std::u16string(expected.getPointId()), read.getPointId());
    EXPECT_EQ(expected.getCoordinateClass(), read.getCoordinateClass());
    EXPECT_TRUE(expected.getCoordinateReferenceSystem().isEqual(read.getCoordinateReferenceSystem()));
    // Equality is exact, without tolerance: storing must not round an ordinate.
    EXPECT_EQ(expected.getCoordinatePoint().getOrd1(), read.getCoordinatePoint().getOrd1());
    EXPECT_EQ(expected.getCoordinatePoint().getOrd2(), read.getCoordinatePoint().getOrd2());
    EXPECT_EQ(expected.getCoordinatePoint().getOrd3(), read.getCoordinatePoint().getOrd3());
    // These local objects stay alive while the references to their Q matrices are used below.
    const ODM::CoordinateQualityC quality = read.getCoordinateQuality();
    const ODM::CoordinateQualityC wanted = expected.getCoordinateQuality();
    EXPECT_TRUE(wanted.isEqual(quality));
    EXPECT_EQ(wanted.getStatus(), quality.getStatus());
    EXPECT_EQ(wanted.getMeanError(), quality.getMeanError());
    const ODM::QMatrixC& q = quality.getQMatrix();
    const ODM::QMatrixC& want = wanted.getQMatrix();
    // Six elements describe the symmetric 3x3 matrix. The extra parentheses keep the commas inside
    // the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<float>{want.getElem11(), want.getElem12(), want.getElem13(), want.getElem22(),
                                  want.getElem23(), want.getElem33()}),
              (std::vector<float>{q.getElem11(), q.getElem12(), q.getElem13(), q.getElem22(), q.getElem23(),
                                  q.getElem33()}));
}

}  // namespace OdmTest
