#pragma once

// btVector3's arithmetic in SSE registers (x, y, z and a zero lane) for the narrowphase's inner loops. Every
// operation is btVector3's own, lane by lane and in its order, so every result is bit for bit the scalar one.

#include <LinearMath/btTransform.h>
#include <emmintrin.h>

namespace velmora::bullet {

[[gnu::always_inline]] inline __m128 ToLanes(const btVector3& inVector) {
  return _mm_setr_ps(inVector.x(), inVector.y(), inVector.z(), 0.0f);
}

/// inLanes with the fourth lane +0.
[[gnu::always_inline]] inline __m128 XyzLanes(__m128 inLanes) {
  return _mm_and_ps(inLanes, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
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

/// A vector at rest in memory, read whole (cheaper than ToLanes' three loads, but a vector just written a
/// component at a time would stall the read): x, y and z, with the fourth lane +0 whatever the vector keeps
/// there.
[[gnu::always_inline]] inline __m128 LoadLanes(const btVector3& inVector) {
  return XyzLanes(_mm_loadu_ps(inVector.m_floats));
}

/// inVector's lane inLane in all four lanes.
template <int inLane>
[[gnu::always_inline]] inline __m128 Broadcast(__m128 inVector) {
  return _mm_shuffle_ps(inVector, inVector, _MM_SHUFFLE(inLane, inLane, inLane, inLane));
}

/// The rows of a basis, for products with vectors on its left.
struct BasisLanes {
  __m128 rows[3];

  explicit BasisLanes(const btMatrix3x3& inBasis)
      : rows{LoadLanes(inBasis[0]), LoadLanes(inBasis[1]), LoadLanes(inBasis[2])} {}

  /// btVector3(inX, inY, inZ) * basis: row 0 times x, plus row 1 times y, plus row 2 times z.
  [[gnu::always_inline]] __m128 LeftTimes(btScalar inX, btScalar inY, btScalar inZ) const {
    return _mm_add_ps(_mm_add_ps(Scaled(rows[0], inX), Scaled(rows[1], inY)), Scaled(rows[2], inZ));
  }
  /// The same for a vector in lanes.
  [[gnu::always_inline]] __m128 LeftTimes(__m128 inVector) const {
    return _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(rows[0], Broadcast<0>(inVector)), _mm_mul_ps(rows[1], Broadcast<1>(inVector))),
        _mm_mul_ps(rows[2], Broadcast<2>(inVector)));
  }
};

/// A pose with its basis as columns, so that one product does btMatrix3x3's three row dot products at once:
/// lane i of column 0 times x, plus column 1 times y, plus column 2 times z is row i dot (x, y, z), summed as
/// btVector3::dot sums it. The fourth lanes are zero.
struct PoseLanes {
  __m128 columns[3];
  __m128 origin;

  explicit PoseLanes(const btTransform& inPose) : origin(LoadLanes(inPose.getOrigin())) {
    const BasisLanes basis(inPose.getBasis());
    __m128 row0 = basis.rows[0];
    __m128 row1 = basis.rows[1];
    __m128 row2 = basis.rows[2];
    __m128 none = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(row0, row1, row2, none);
    columns[0] = row0;
    columns[1] = row1;
    columns[2] = row2;
  }

  /// basis * inVector; the fourth lane is a zero of either sign.
  [[gnu::always_inline]] __m128 Turned(__m128 inVector) const {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(columns[0], Broadcast<0>(inVector)),
                                 _mm_mul_ps(columns[1], Broadcast<1>(inVector))),
                      _mm_mul_ps(columns[2], Broadcast<2>(inVector)));
  }

  /// pose(inPoint); adding the origin's +0 makes the fourth lane +0, as btVector3's is.
  [[gnu::always_inline]] __m128 Moved(__m128 inPoint) const { return _mm_add_ps(Turned(inPoint), origin); }
};

}  // namespace velmora::bullet
