/*
 * Keeps a dense matrix of doubles in one row-major block, with the product, transpose, inverse and
 * difference routines on it. Storage is allocated in resize alone, which the constructors,
 * assignment, clear and the free functions that size a result go through. Results are sized with
 * eResizeRaw and then overwritten element by element, so matMul, matTranspose and matAtA need a
 * result object that is not one of their operands.
 */
#include "CVT_Matrix.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace CVT {

MatrixC::MatrixC(int32_t rows, int32_t columns)
{
    resize(rows, columns, eResizeZero);
}

MatrixC::MatrixC(const MatrixC& other)
{
    if (other.m_rows > 0 && other.m_columns > 0) {
        *this = other;
    }
}

MatrixC& MatrixC::operator=(const MatrixC& other)
{
    if (this != &other) {
        resize(other.m_rows, other.m_columns, eResizeRaw);
        if (count() > 0) {
            std::copy_n(other.m_elements.get(), count(), m_elements.get());
        }
    }
    return *this;
}

MatrixC::~MatrixC() = default;

void MatrixC::resize(int32_t rows, int32_t columns, ResizeModeT mode)
{
    if (rows <= 0 || columns <= 0) {
        m_elements.reset();
        m_capacity = 0;
        m_rows = 0;
        m_columns = 0;
        return;
    }
    const size_t needed = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    const bool keep = mode == eResizeKeep || mode == eResizeKeepZero;
    if (keep) {
        if (rows == m_rows && columns == m_columns) {
            return;
        }
        // A new column count moves elements, (1,0) going from index 2 to 3 when 2 columns become
        // 3, so the common block is copied into a new zeroed one. The members must still hold the
        // old dimensions here, because operator() reads the old block through them.
        std::unique_ptr<double[]> fresh(new double[needed]());
        const int32_t commonRows = std::min(rows, m_rows);
        const int32_t commonColumns = std::min(columns, m_columns);
        for (int32_t i = 0; i < commonRows; ++i) {
            for (int32_t j = 0; j < commonColumns; ++j) {
                fresh[static_cast<size_t>(i) * static_cast<size_t>(columns) + static_cast<size_t>(j)] = (*this)(i, j);
            }
        }
        m_elements = std::move(fresh);
        m_capacity = needed;
    } else if (m_capacity < needed) {
        // The block only grows here: a 4 by 4 matrix made 2 by 2 in raw mode keeps its capacity of
        // 16 and can become 3 by 3 without allocating.
        m_elements.reset(new double[needed]());
        m_capacity = needed;
    }
    m_rows = rows;
    m_columns = columns;
    if (mode == eResizeZero) {
        std::fill_n(m_elements.get(), needed, 0.0);
    }
}

void MatrixC::clear()
{
    resize(0, 0, eResizeRaw);
}

void matMul(MatrixC& c, const MatrixC& a, const MatrixC& b)
{
    c.resize(a.rows(), b.columns(), MatrixC::eResizeRaw);
    for (int32_t i = 0; i < a.rows(); ++i) {
        for (int32_t j = 0; j < b.columns(); ++j) {
            double sum = 0.0;
            for (int32_t k = 0; k < a.columns(); ++k) {
                sum += a(i, k) * b(k, j);
            }
            c(i, j) = sum;
        }
    }
}

void matMulRight(MatrixC& a, const MatrixC& b)
{
    // The copy keeps the left operand readable while matMul writes into a; b must be another
    // object than a.
    const MatrixC left(a);
    matMul(a, left, b);
}

void matTranspose(MatrixC& t, const MatrixC& a)
{
    t.resize(a.columns(), a.rows(), MatrixC::eResizeRaw);
    for (int32_t i = 0; i < a.rows(); ++i) {
        for (int32_t j = 0; j < a.columns(); ++j) {
            t(j, i) = a(i, j);
        }
    }
}

void matAtA(MatrixC& n, const MatrixC& a)
{
    n.resize(a.columns(), a.columns(), MatrixC::eResizeRaw);
    for (int32_t i = 0; i < a.columns(); ++i) {
        for (int32_t j = 0; j < a.columns(); ++j) {
            double sum = 0.0;
            for (int32_t k = 0; k < a.rows(); ++k) {
                sum += a(k, i) * a(k, j);
            }
            n(i, j) = sum;
        }
    }
}

// Works in place, one exchange step per row, on a square matrix. Rows {2,1},{1,1} become
// {0.5,-0.5},{0.5,0.5} after step 0 and {1,-1},{-1,2}, the inverse, after step 1.
void matInvert(MatrixC& n)
{
    const int32_t size = n.rows();
    std::vector<int32_t> piv(static_cast<size_t>(std::max(size, 0)), 0);
    for (int32_t i = 0; i < size; ++i) {
        double best = 0.0;
        for (int32_t j = i; j < size; ++j) {
            double s = 0.0;
            for (int32_t k = i; k < size; ++k) {
                s += std::fabs(n(j, k));
            }
            // Dividing by the row's remaining absolute sum keeps a row from winning by size alone:
            // {1,100} scores 0.0099, {0.5,0.5} scores 0.5.
            const double ratio = std::fabs(n(j, i)) / s;
            if (ratio > best) {
                best = ratio;
                piv[i] = j;
            }
        }
        if (piv[i] != i) {
            for (int32_t k = 0; k < size; ++k) {
                std::swap(n(i, k), n(piv[i], k));
            }
        }
        const double p = n(i, i);
        // Column i has to keep its old values until this loop ends, since n(k, i) multiplies the
        // new n(i, j); it is scaled afterwards.
        for (int32_t j = 0; j < size; ++j) {
            if (j == i) {
                continue;
            }
            n(i, j) = (-1.0 / p) * n(i, j);
            for (int32_t k = 0; k < size; ++k) {
                if (k != i) {
                    n(k, j) = n(k, j) + n(k, i) * n(i, j);
                }
            }
        }
        for (int32_t k = 0; k < size; ++k) {
            n(k, i) = (1.0 / p) * n(k, i);
        }
        n(i, i) = 1.0 / p;
    }
    // Row swaps before the inversion are column swaps of the inverse, undone last first.
    for (int32_t i = size - 2; i >= 0; --i) {
        if (piv[i] != i) {
            for (int32_t k = 0; k < size; ++k) {
                std::swap(n(k, i), n(k, piv[i]));
            }
        }
    }
}

void matSub(MatrixC& c, const MatrixC& a, const MatrixC& b)
{
    c.resize(a.rows(), a.columns(), MatrixC::eResizeRaw);
    for (int32_t i = 0; i < a.rows(); ++i) {
        for (int32_t j = 0; j < a.columns(); ++j) {
            c(i, j) = a(i, j) - b(i, j);
        }
    }
}

void matSubInPlace(MatrixC& a, const MatrixC& b)
{
    // a must already have the dimensions of b; the raw resize then leaves its elements in place
    // for the subtraction.
    a.resize(b.rows(), b.columns(), MatrixC::eResizeRaw);
    for (int32_t i = 0; i < b.rows(); ++i) {
        for (int32_t j = 0; j < b.columns(); ++j) {
            a(i, j) = a(i, j) - b(i, j);
        }
    }
}

} // namespace CVT
