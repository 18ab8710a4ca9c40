/*
 * Implements a dense matrix of doubles held row by row in one vector, with checked access,
 * difference, product, transpose, column normalisation and the eigenvalues of symmetric matrices.
 * Sizes that do not fit throw in the constructors and operators, whereas Norm and
 * CalcEigenvalueSym return false. The arithmetic methods index the vector directly and rely on its
 * length being rows times columns.
 */
#include "mathkit/MAT_Matrix.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>

namespace MAT {

namespace {

std::string sizeText(std::size_t rows, std::size_t cols)
{
    return std::to_string(rows) + "x" + std::to_string(cols);
}

} // namespace

MatrixC::MatrixC(std::size_t rows, std::size_t cols) : m_rows(rows), m_cols(cols), m_values(rows * cols, 0.0) {}

MatrixC::MatrixC(std::size_t rows, std::size_t cols, std::initializer_list<double> rowMajor)
    : MatrixC(rows, cols, std::vector<double>(rowMajor))
{
}

MatrixC::MatrixC(std::size_t rows, std::size_t cols, const std::vector<double>& rowMajor)
    : m_rows(rows), m_cols(cols), m_values(rowMajor)
{
    if (rowMajor.size() != rows * cols) {
        throw std::invalid_argument("matrix " + sizeText(rows, cols) + " given " + std::to_string(rowMajor.size()) +
                                    " values");
    }
}

double& MatrixC::operator()(std::size_t row, std::size_t col)
{
    // The column needs its own check: in a 2x3 matrix, (0, 3) would otherwise reach index 3, which
    // is element (1, 0).
    if (row >= m_rows || col >= m_cols) {
        throw std::out_of_range("element (" + std::to_string(row) + ", " + std::to_string(col) + ") of a " +
                                sizeText(m_rows, m_cols) + " matrix");
    }
    return m_values[row * m_cols + col];
}

double MatrixC::operator()(std::size_t row, std::size_t col) const
{
    // Shares the checked access of the other overload; the cast changes nothing, since the element
    // is only read.
    return const_cast<MatrixC&>(*this)(row, col);
}

MatrixC MatrixC::operator-(const MatrixC& other) const
{
    if (m_rows != other.m_rows || m_cols != other.m_cols) {
        throw std::invalid_argument("difference of " + sizeText(m_rows, m_cols) + " and " +
                                    sizeText(other.m_rows, other.m_cols));
    }
    MatrixC result(*this);
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        result.m_values[i] -= other.m_values[i];
    }
    return result;
}

MatrixC MatrixC::operator*(const MatrixC& other) const
{
    if (m_cols != other.m_rows) {
        throw std::invalid_argument("product of " + sizeText(m_rows, m_cols) + " and " +
                                    sizeText(other.m_rows, other.m_cols));
    }
    // The result starts as zeros because the loops add into it. With k outside c, both operands
    // are walked along their rows in storage order.
    MatrixC result(m_rows, other.m_cols);
    for (std::size_t r = 0; r < m_rows; ++r) {
        for (std::size_t k = 0; k < m_cols; ++k) {
            const double a = m_values[r * m_cols + k];
            for (std::size_t c = 0; c < other.m_cols; ++c) {
                result.m_values[r * other.m_cols + c] += a * other.m_values[k * other.m_cols + c];
            }
        }
    }
    return result;
}

MatrixC MatrixC::Transpose() const
{
    MatrixC result(m_cols, m_rows);
    for (std::size_t r = 0; r < m_rows; ++r) {
        for (std::size_t c = 0; c < m_cols; ++c) {
            // In a 2x3 matrix, element (0, 2) at index 2 moves to index 4, element (2, 0) of the
            // 3x2 result.
            result.m_values[c * m_rows + r] = m_values[r * m_cols + c];
        }
    }
    return result;
}

// Scales a column vector to length 1, so (3, 4) becomes (0.6, 0.8). On false the values are
// unchanged: the matrix has several columns, or its length is zero, infinite or not a number.
bool MatrixC::Norm()
{
    if (m_cols != 1) {
        return false;
    }
    const double length = std::sqrt(std::inner_product(m_values.begin(), m_values.end(), m_values.begin(), 0.0));
    if (length == 0 || !std::isfinite(length)) {
        return false;
    }
    for (double& v : m_values) {
        v /= length;
    }
    return true;
}

// Finds eigenvalues in ascending order, with the unit eigenvector of each in the column of the
// same index. A matrix that is not square or not symmetric gives false and leaves both outputs
// alone.
bool MatrixC::CalcEigenvalueSym(MatrixC& eigenvectors, MatrixC& eigenvalues) const
{
    const std::size_t n = m_rows;
    if (m_cols != n) {
        return false;
    }
    double scale = 0;
    for (double v : m_values) {
        scale = std::max(scale, std::fabs(v));
    }
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t c = r + 1; c < n; ++c) {
            // The tolerance grows with the largest element but never falls below 1e-12, so
            // rounding differences between mirrored elements are accepted.
            if (std::fabs((*this)(r, c) - (*this)(c, r)) > 1e-12 * std::max(scale, 1.0)) {
                return false;
            }
        }
    }
    MatrixC a(*this);
    MatrixC v(n, n);
    for (std::size_t i = 0; i < n; ++i) {
        v(i, i) = 1;
    }
    // Cyclic Jacobi sweeps until the off-diagonal part vanishes.
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0;
        for (std::size_t p = 0; p < n; ++p) {
            for (std::size_t q = p + 1; q < n; ++q) {
                off += a(p, q) * a(p, q);
            }
        }
        // The sum holds squares, so 1e-30 means off-diagonal elements of about 1e-15 of the
        // largest element.
        if (off <= 1e-30 * std::max(scale * scale, 1e-300)) {
            break;
        }
        for (std::size_t p = 0; p < n; ++p) {
            for (std::size_t q = p + 1; q < n; ++q) {
                if (a(p, q) == 0) {
                    continue;
                }
                // t is the smaller root of t*t + 2*theta*t - 1 = 0, the tangent of the rotation
                // that makes a(p, q) zero. For the rows (2, 1) and (1, 2), theta is 0, t is 1, and
                // the diagonal becomes 1 and 3.
                const double theta = (a(q, q) - a(p, p)) / (2 * a(p, q));
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1);
                const double s = t * c;
                for (std::size_t k = 0; k < n; ++k) { // columns p and q
                    const double akp = a(k, p), akq = a(k, q);
                    a(k, p) = c * akp - s * akq;
                    a(k, q) = s * akp + c * akq;
                }
                // The rows must work on the result of the column step; both together form the
                // similarity transform that keeps the eigenvalues.
                for (std::size_t k = 0; k < n; ++k) { // rows p and q
                    const double apk = a(p, k), aqk = a(q, k);
                    a(p, k) = c * apk - s * aqk;
                    a(q, k) = s * apk + c * aqk;
                }
                // Collecting the same rotations in v turns its columns into the eigenvectors.
                for (std::size_t k = 0; k < n; ++k) {
                    const double vkp = v(k, p), vkq = v(k, q);
                    v(k, p) = c * vkp - s * vkq;
                    v(k, q) = s * vkp + c * vkq;
                }
            }
        }
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices instead of values lets each eigenvector column follow its eigenvalue.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) { return a(i, i) < a(j, j); });
    MatrixC values(n, 1), vectors(n, n);
    for (std::size_t k = 0; k < n; ++k) {
        values(k, 0) = a(order[k], order[k]);
        for (std::size_t r = 0; r < n; ++r) {
            vectors(r, k) = v(r, order[k]);
        }
    }
    // The outputs are written last, so the caller may pass this very matrix as one of them.
    eigenvectors = vectors;
    eigenvalues = values;
    return true;
}

} // namespace MAT
