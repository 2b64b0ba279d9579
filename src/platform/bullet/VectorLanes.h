#pragma once

// btVector3's arithmetic in SSE registers (x, y, z and a zero lane) for the narrowphase's inner loops. Every
// operation is btVector3's own, lane by lane and in its order, so every result is bit for bit the scalar one.

#include <LinearMath/btMatrix3x3.h>
#include <emmintrin.h>

namespace velmora::bullet {

[[gnu::always_inline]] inline __m128 ToLanes(const btVector3& inVector) {
  return _mm_setr_ps(inVector.x(), inVector.y(), inVector.z(), 0.0f);
}

inline btVector3 Vector(__m128 inLanes) {
  btVector3 result;
  _mm_storeu_ps(result.m_floats, inLanes);
  return result;
}

/// x*x' + y*y' + z*z', summed left to right as btVector3::dot does.
[[gnu::always_inline]] inline btScalar Dot(__m128 inA, __m128 inB) {
  const __m128 product = _mm_mul_ps(inA, inB);
  const __m128 xy = _mm_add_ss(product, _mm_shuffle_ps(product, product, _MM_SHUFFLE(1, 1, 1, 1)));
  return _mm_cvtss_f32(_mm_add_ss(xy, _mm_shuffle_ps(product, product, _MM_SHUFFLE(2, 2, 2, 2))));
}

[[gnu::always_inline]] inline __m128 Scaled(__m128 inVector, btScalar inFactor) {
  return _mm_mul_ps(inVector, _mm_set1_ps(inFactor));
}

/// -inVector: the signs of x, y and z flipped.
[[gnu::always_inline]] inline __m128 Negated(__m128 inVector) {
  return _mm_xor_ps(inVector, _mm_setr_ps(-0.0f, -0.0f, -0.0f, 0.0f));
}

/// (inA - inB).length2().
[[gnu::always_inline]] inline btScalar Distance2(__m128 inA, __m128 inB) {
  const __m128 gap = _mm_sub_ps(inA, inB);
  return Dot(gap, gap);
}

/// The rows of a basis, for products with vectors on its left.
struct BasisLanes {
  __m128 rows[3];

  explicit BasisLanes(const btMatrix3x3& inBasis)
      : rows{ToLanes(inBasis[0]), ToLanes(inBasis[1]), ToLanes(inBasis[2])} {}

  /// btVector3(inX, inY, inZ) * basis: row 0 times x, plus row 1 times y, plus row 2 times z.
  [[gnu::always_inline]] __m128 LeftTimes(btScalar inX, btScalar inY, btScalar inZ) const {
    return _mm_add_ps(_mm_add_ps(Scaled(rows[0], inX), Scaled(rows[1], inY)), Scaled(rows[2], inZ));
  }
};

}  // namespace velmora::bullet
