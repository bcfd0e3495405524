// 4 x 4 single-precision matrices for row vectors (a point p maps to p x M), the convention of the
// drawing device: a product A x B applies A first, then B.
#pragma once
#include <cmath>

struct Matrix4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Matrix4 Identity() { return Matrix4{}; }

  static Matrix4 Scaling(float sx, float sy, float sz) {
    Matrix4 r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
  }

  static Matrix4 Translation(float x, float y, float z) {
    Matrix4 r;
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
  }

  // Rotation in the x-y plane by radians: (1, 0) turns toward (cos a, sin a).
  static Matrix4 RotationZ(float radians) {
    Matrix4 r;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
  }

  Matrix4 operator*(const Matrix4& b) const {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) sum += m[i][k] * b.m[k][j];
        r.m[i][j] = sum;
      }
    }
    return r;
  }

  // The point (x, y, 0, 1) mapped; the result's x and y.
  void TransformPoint(float x, float y, float* outX, float* outY) const {
    const float w = x * m[0][3] + y * m[1][3] + m[3][3];
    const float px = x * m[0][0] + y * m[1][0] + m[3][0];
    const float py = x * m[0][1] + y * m[1][1] + m[3][1];
    *outX = w != 0.0f ? px / w : px;
    *outY = w != 0.0f ? py / w : py;
  }

  // A two-dimensional transformation: scaling around the scaling centre, then rotation around the
  // rotation centre, then the translation.
  static Matrix4 Transformation2D(float scaleCenterX, float scaleCenterY, float scaleX, float scaleY,
                                  float rotationCenterX, float rotationCenterY, float radians, float translateX,
                                  float translateY) {
    return Translation(-scaleCenterX, -scaleCenterY, 0.0f) * Scaling(scaleX, scaleY, 1.0f) *
           Translation(scaleCenterX, scaleCenterY, 0.0f) * Translation(-rotationCenterX, -rotationCenterY, 0.0f) *
           RotationZ(radians) * Translation(rotationCenterX, rotationCenterY, 0.0f) *
           Translation(translateX, translateY, 0.0f);
  }

  // A left-handed look-at view matrix.
  static Matrix4 LookAtLH(const float eye[3], const float at[3], const float up[3]) {
    float z[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    Normalize(z);
    float x[3];
    Cross(up, z, x);
    Normalize(x);
    float y[3];
    Cross(z, x, y);
    Matrix4 r;
    for (int i = 0; i < 3; ++i) {
      r.m[i][0] = x[i];
      r.m[i][1] = y[i];
      r.m[i][2] = z[i];
      r.m[i][3] = 0.0f;
    }
    r.m[3][0] = -Dot(x, eye);
    r.m[3][1] = -Dot(y, eye);
    r.m[3][2] = -Dot(z, eye);
    r.m[3][3] = 1.0f;
    return r;
  }

 private:
  static float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
  static void Cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
  }
  static void Normalize(float v[3]) {
    const float length = std::sqrt(Dot(v, v));
    if (length == 0.0f) return;
    for (int i = 0; i < 3; ++i) v[i] /= length;
  }
};
