/*
 * Checks matrix inversion, resizing, products, differences and self-assignment against values
 * worked out by hand. matrixOf builds the inputs from flat lists, and results are read back
 * element by element. Whole-number inputs are compared exactly, inverses to 1e-12.
 */
#include "CVT_Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <utility>

namespace {

using CVT::MatrixC;

// Values are taken row by row, so element (1, 2) of a 3-column matrix is values[5]. The list must
// hold at least rows * columns entries, as the index is unchecked.
MatrixC matrixOf(int32_t rows, int32_t columns, const std::vector<double>& values)
{
    MatrixC m(rows, columns);
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j) {
            m(i, j) = values[static_cast<size_t>(i * columns + j)];
        }
    }
    return m;
}

TEST(Matrix, InvertsWithRowPivoting)
{
    struct Case {
        int32_t n;
        std::vector<double> in;
        std::vector<double> expected;
    };
    // {0, 1, 1, 0} has a zero first pivot, so elimination without a row swap would divide by zero.
    const Case cases[] = {
        {2, {2, 0, 0, 4}, {0.5, 0, 0, 0.25}},
        {2, {0, 1, 1, 0}, {0, 1, 1, 0}},
        {2, {4, 7, 2, 6}, {0.6, -0.7, -0.2, 0.4}},
        {1, {8}, {0.125}},
        // Needs a swap in the second column too.
        {3, {0, 2, 1, 1, 0, 0, 3, 1, 4}, {0, 1, 0, 4.0 / 7, 3.0 / 7, -1.0 / 7, -1.0 / 7, -6.0 / 7, 2.0 / 7}},
    };
    for (const Case& c : cases) {
        MatrixC m = matrixOf(c.n, c.n, c.in);
        CVT::matInvert(m);
        for (int32_t i = 0; i < c.n; ++i) {
            for (int32_t j = 0; j < c.n; ++j) {
                EXPECT_NEAR(m(i, j), c.expected[static_cast<size_t>(i * c.n + j)], 1e-12) << c.n << " " << i << j;
            }
        }
    }
    // A singular matrix raises no error: the result is infinite or NaN, which a caller has to test
    // for.
    MatrixC zero(1, 1);
    CVT::matInvert(zero);
    EXPECT_FALSE(std::isfinite(zero(0, 0)));
}

TEST(Matrix, ResizeModesAndProducts)
{
    MatrixC m = matrixOf(2, 3, {1, 2, 3, 4, 5, 6});
    // Elements keep their (row, column) place, not their storage position: 3 and 6 drop out with
    // the third column, and the new row is zero.
    m.resize(3, 2, MatrixC::eResizeKeepZero);
    const double expected[3][2] = {{1, 2}, {4, 5}, {0, 0}};
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 2; ++j) {
            EXPECT_EQ(m(i, j), expected[i][j]);
        }
    }
    // One zero dimension empties the matrix, so the 5 columns are not kept.
    m.resize(0, 5, MatrixC::eResizeZero);
    EXPECT_EQ(m.rows(), 0);
    EXPECT_EQ(m.columns(), 0);

    const MatrixC a = matrixOf(3, 2, {1, 2, 3, 4, 5, 6});
    MatrixC n;
    // AtA must equal the explicit product: 1*1 + 3*3 + 5*5 = 35 and 1*2 + 3*4 + 5*6 = 44.
    CVT::matAtA(n, a);
    MatrixC t;
    CVT::matTranspose(t, a);
    MatrixC n2;
    CVT::matMul(n2, t, a);
    ASSERT_EQ(n.rows(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        for (int32_t j = 0; j < 2; ++j) {
            EXPECT_EQ(n(i, j), n2(i, j));
        }
    }
    EXPECT_EQ(n(0, 0), 35.0);
    EXPECT_EQ(n(0, 1), 44.0);
    MatrixC d;
    CVT::matSub(d, n, n2);
    // The product replaces t, which shrinks from 2 x 3 to 2 x 2.
    CVT::matMulRight(t, a);
    CVT::matSubInPlace(t, n);
    for (int32_t i = 0; i < 2; ++i) {
        for (int32_t j = 0; j < 2; ++j) {
            EXPECT_EQ(d(i, j), 0.0);
            EXPECT_EQ(t(i, j), 0.0);
        }
    }
    MatrixC copy(a);
    copy = std::as_const(copy); // assigned to itself
    EXPECT_EQ(copy(2, 1), 6.0);
}

} // namespace
