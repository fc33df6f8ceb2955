// Matrix4x4: a 4x4 float matrix: object placement (translation, rotation, scale) and camera
// projection.
#pragma once

#include "kestrel/engine/math/Quaternion.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/math/Vector4.h"

namespace Engine
{

// Stands for the engine's matrix. mRC is row R, column C; the members lie column by column
// (m00 m10 m20 m30 m01 ...), as the engine stores them. Points are columns: M * p. The
// projections follow the engine's convention: camera space looks down -z and clip space spans
// -1..1 on every axis. == compares exactly.
struct Matrix4x4
{
    float m00 = 0, m10 = 0, m20 = 0, m30 = 0;
    float m01 = 0, m11 = 0, m21 = 0, m31 = 0;
    float m02 = 0, m12 = 0, m22 = 0, m32 = 0;
    float m03 = 0, m13 = 0, m23 = 0, m33 = 0;

    static constexpr Matrix4x4 zero() { return {}; }
    static constexpr Matrix4x4 identity()
    {
        Matrix4x4 m;
        m.m00 = m.m11 = m.m22 = m.m33 = 1;
        return m;
    }

    bool operator==(const Matrix4x4&) const = default;

    // By column-major index 0..15; out of range throws EngineException.
    float operator[](int index) const;
    float& operator[](int index);
    float operator()(int row, int column) const { return (*this)[row + column * 4]; }
    float& operator()(int row, int column) { return (*this)[row + column * 4]; }
    Vector4 GetColumn(int index) const;
    Vector4 GetRow(int index) const;
    void SetColumn(int index, Vector4 column);
    void SetRow(int index, Vector4 row);

    Matrix4x4 operator*(const Matrix4x4& b) const;
    Vector4 operator*(Vector4 v) const;

    // The inverse; a singular matrix (determinant 0) gives the zero matrix.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    float determinant() const;
    static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
    static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }
    static float Determinant(const Matrix4x4& m) { return m.determinant(); }

    // The point transformed with the projective divide by w.
    Vector3 MultiplyPoint(Vector3 point) const;
    // The point transformed by the upper 3x4 only (an affine matrix; no divide).
    Vector3 MultiplyPoint3x4(Vector3 point) const;
    // The direction transformed by the upper 3x3 only (no translation).
    Vector3 MultiplyVector(Vector3 vector) const;

    static Matrix4x4 Translate(Vector3 offset);
    static Matrix4x4 Rotate(Quaternion q);
    static Matrix4x4 Scale(Vector3 scale);
    // Scale, then rotate, then translate.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    // fov is the vertical field of view in degrees; aspect is width over height.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // An object placed at from with its forward toward to and its up as near upwards as that
    // allows (not a view matrix): TRS(from, LookRotation(to - from, up), one).
    static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up);
};

}  // namespace Engine
