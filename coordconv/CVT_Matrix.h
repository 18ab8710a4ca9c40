#pragma once
// Dense matrix of doubles, row by row, used by the transformer, the
// collocation parameters and the least-squares cores. The free functions take
// their result first and size it themselves; none of them checks that the
// operand dimensions agree.

#include <cstdint>
#include <memory>

namespace CVT {

class MatrixC {
public:
    static constexpr int32_t kMaxRows = 4096;
    static constexpr int32_t kMaxColumns = 4096;

    enum ResizeModeT : int32_t {
        eResizeRaw = 0,      // storage reused when large enough, contents unspecified
        eResizeKeep = 1,     // common block kept, the rest unspecified
        eResizeKeepZero = 2, // common block kept, the rest 0
        eResizeZero = 3,     // all 0
    };

    MatrixC() = default;
    // All zero.
    MatrixC(int32_t rows, int32_t columns);
    MatrixC(const MatrixC& other);
    MatrixC& operator=(const MatrixC& other);
    virtual ~MatrixC();

    // Zero rows or columns free the storage in every mode.
    void resize(int32_t rows, int32_t columns, ResizeModeT mode);
    void clear();

    int32_t rows() const { return m_rows; }
    int32_t columns() const { return m_columns; }
    double& operator()(int32_t row, int32_t column) { return m_elements[index(row, column)]; }
    double operator()(int32_t row, int32_t column) const { return m_elements[index(row, column)]; }

private:
    size_t index(int32_t row, int32_t column) const
    {
        return static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column);
    }
    size_t count() const { return static_cast<size_t>(m_rows) * static_cast<size_t>(m_columns); }

    int32_t m_rows = 0;
    int32_t m_columns = 0;
    std::unique_ptr<double[]> m_elements;
    size_t m_capacity = 0;
};

// C = A·B, accumulated in k order.
void matMul(MatrixC& c, const MatrixC& a, const MatrixC& b);
// A = A·B.
void matMulRight(MatrixC& a, const MatrixC& b);
// T = Aᵀ.
void matTranspose(MatrixC& t, const MatrixC& a);
// N = AᵀA.
void matAtA(MatrixC& n, const MatrixC& a);
// N = N⁻¹ by Gauss-Jordan exchange steps with scaled row pivoting. A singular
// matrix gives non-finite elements; nothing is detected here.
void matInvert(MatrixC& n);
// C = A − B.
void matSub(MatrixC& c, const MatrixC& a, const MatrixC& b);
// A = A − B.
void matSubInPlace(MatrixC& a, const MatrixC& b);

} // namespace CVT
