#pragma once
// A dense matrix of doubles for the plane fits.
//
// Decisions of this library:
// - Elements are addressed (row, column) from 0; an index outside the
//   matrix and operands of unfitting sizes throw std::out_of_range and
//   std::invalid_argument with the sizes in the message.
// - CalcEigenvalueSym solves a symmetric matrix by Jacobi rotations: the
//   eigenvalues come back as a column in ascending order, the unit
//   eigenvectors as the columns of a square matrix in the same order. False
//   (outputs untouched) for a matrix that is not square or not symmetric.
// - Norm scales a column vector to unit length; false for a zero vector or
//   a matrix that is not one column.
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace MAT {

class MatrixC {
public:
    // Zero-filled.
    MatrixC(std::size_t rows, std::size_t cols);
    // From row-major values; their count must be rows * cols.
    MatrixC(std::size_t rows, std::size_t cols, std::initializer_list<double> rowMajor);
    MatrixC(std::size_t rows, std::size_t cols, const std::vector<double>& rowMajor);

    std::size_t GetRows() const { return m_rows; }
    std::size_t GetCols() const { return m_cols; }
    double& operator()(std::size_t row, std::size_t col);
    double operator()(std::size_t row, std::size_t col) const;

    MatrixC operator-(const MatrixC& other) const;
    MatrixC operator*(const MatrixC& other) const;
    MatrixC Transpose() const;
    bool Norm();

    bool CalcEigenvalueSym(MatrixC& eigenvectors, MatrixC& eigenvalues) const;

private:
    std::size_t m_rows;
    std::size_t m_cols;
    std::vector<double> m_values;
};

} // namespace MAT
