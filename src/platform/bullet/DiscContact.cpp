#include "platform/bullet/DiscContact.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/bullet/VectorLanes.h"

namespace velmora::bullet {

namespace {

/// Faces closer to parallel than about 6 degrees touch over a patch; steeper, at a single point.
constexpr btScalar kFaceCos = 0.9945f;
constexpr btScalar kFeatureSin = 0.1045f;
/// Cores closer than this count as overlapping.
constexpr btScalar kTouching = 1e-5f;
constexpr btScalar kTwoPi = 6.28318531f;
constexpr int kRimSamples = 16;
/// Rim points of a disc tried against a box face under it.
constexpr int kFaceRimPoints = 8;
constexpr int kRimRefinements = 14;
constexpr int kGuessRefinements = 16;
/// How much a proven pair's gap may miss the cores' separation along it (units).
constexpr btScalar kProof = 2e-4f;

btVector3 PlanePart(const btVector3& inVector, const btVector3& inNormal) {
  return inVector - inNormal * inVector.dot(inNormal);
}

/// A disc as the rim searches measure against it, in lanes: they measure some twenty points a pair.
struct DiscLanes {
  __m128 centre;
  __m128 normal;
  btScalar radius;

  explicit DiscLanes(const Disc& inDisc)
      : centre(ToLanes(inDisc.centre)), normal(ToLanes(inDisc.normal)), radius(inDisc.radius) {}
};

[[gnu::always_inline]] inline __m128 PlanePart(__m128 inVector, __m128 inNormal) {
  return _mm_sub_ps(inVector, Scaled(inNormal, Dot(inVector, inNormal)));
}

[[gnu::always_inline]] inline __m128 ClosestOnDisc(const DiscLanes& inDisc, __m128 inPoint) {
  __m128 offset = PlanePart(_mm_sub_ps(inPoint, inDisc.centre), inDisc.normal);
  const btScalar length2 = Dot(offset, offset);
  if (length2 > inDisc.radius * inDisc.radius) offset = Scaled(offset, inDisc.radius / std::sqrt(length2));
  return _mm_add_ps(inDisc.centre, offset);
}

btVector3 ClosestOnDisc(const Disc& inDisc, const btVector3& inPoint) {
  return Vector(ClosestOnDisc(DiscLanes(inDisc), ToLanes(inPoint)));
}

/// The rim of a disc: the point at an angle is centre + axisX cos + axisY sin.
struct Rim {
  __m128 centre;
  __m128 axisX;  ///< the disc's axisX, as long as its radius
  __m128 axisY;

  explicit Rim(const Disc& inDisc)
      : centre(ToLanes(inDisc.centre)),
        axisX(ToLanes(inDisc.axisX * inDisc.radius)),
        axisY(ToLanes(inDisc.normal.cross(inDisc.axisX) * inDisc.radius)) {}

  [[gnu::always_inline]] __m128 At(btScalar inCosine, btScalar inSine) const {
    return _mm_add_ps(_mm_add_ps(centre, Scaled(axisX, inCosine)), Scaled(axisY, inSine));
  }
  __m128 At(btScalar inAngle) const { return At(std::cos(inAngle), std::sin(inAngle)); }
};

btVector3 ClosestOnBox(const RoundBox& inBox, const btVector3& inPoint) {
  btVector3 local = inBox.pose.invXform(inPoint);
  for (int i = 0; i < 3; ++i)
    local[i] = std::clamp(local[i], -inBox.half[i], inBox.half[i]);
  return inBox.pose(local);
}

/// std::clamp lane by lane: inLow where inValue is below it, else inHigh where inValue is above that.
[[gnu::always_inline]] inline __m128 Clamped(__m128 inValue, __m128 inLow, __m128 inHigh) {
  const __m128 below = _mm_cmplt_ps(inValue, inLow);
  const __m128 above = _mm_andnot_ps(below, _mm_cmplt_ps(inHigh, inValue));
  const __m128 kept = _mm_andnot_ps(_mm_or_ps(below, above), inValue);
  return _mm_or_ps(_mm_or_ps(_mm_and_ps(below, inLow), _mm_and_ps(above, inHigh)), kept);
}

/// A box as the rim searches measure against it, in lanes: ClosestOnBox with the same operations.
struct BoxLanes {
  PoseLanes pose;
  BasisLanes rows;
  __m128 half;

  explicit BoxLanes(const RoundBox& inBox)
      : pose(inBox.pose), rows(inBox.pose.getBasis()), half(ToLanes(inBox.half)) {}

  [[gnu::always_inline]] __m128 Closest(__m128 inPoint) const {
    const __m128 local = rows.LeftTimes(_mm_sub_ps(inPoint, pose.origin));
    return pose.Moved(Clamped(local, Negated(half), half));
  }
};

/// Cosine and sine of inCount angles evenly round a turn, from 0.
template <int inCount>
const std::array<std::pair<btScalar, btScalar>, inCount>& Ring() {
  static const auto ring = [] {
    std::array<std::pair<btScalar, btScalar>, inCount> result{};
    for (int i = 0; i < inCount; ++i) {
      const btScalar angle = kTwoPi * static_cast<btScalar>(i) / inCount;
      result[i] = {std::cos(angle), std::sin(angle)};
    }
    return result;
  }();
  return ring;
}

/// Narrows [ioLow, ioHigh] about a minimum of inValue by inSteps golden sections.
template <class Value>
void GoldenSections(Value&& inValue, int inSteps, btScalar& ioLow, btScalar& ioHigh) {
  constexpr btScalar golden = 0.618034f;
  btScalar left = ioHigh - golden * (ioHigh - ioLow);
  btScalar right = ioLow + golden * (ioHigh - ioLow);
  btScalar leftValue = inValue(left);
  btScalar rightValue = inValue(right);
  for (int i = 0; i < inSteps; ++i) {
    if (leftValue < rightValue) {
      ioHigh = right;
      right = left;
      rightValue = leftValue;
      left = ioHigh - golden * (ioHigh - ioLow);
      leftValue = inValue(left);
    } else {
      ioLow = left;
      left = right;
      leftValue = rightValue;
      right = ioLow + golden * (ioHigh - ioLow);
      rightValue = inValue(right);
    }
  }
}

/// The rim point of the disc with the smallest distance to a convex set (inClosest maps a point to the set's
/// nearest, in lanes): the best of a ring of samples, refined. Returns that distance.
template <class Closest>
btScalar ClosestRimPoint(const Disc& inDisc, Closest&& inClosest, btVector3& outOnRim,
                         btVector3& outOnOther) {
  const auto& ring = Ring<kRimSamples>();
  const Rim rim(inDisc);
  std::array<btScalar, kRimSamples> sampled{};
  for (int i = 0; i < kRimSamples; ++i) {
    const __m128 onRim = rim.At(ring[i].first, ring[i].second);
    sampled[i] = Distance2(inClosest(onRim), onRim);
  }
  // The distance along the rim can have two dips (two features of the other shape); the two deepest sampled
  // dips are refined by golden sections, which also cope where the distance is flat along the rim.
  int dips[2] = {-1, -1};
  for (int i = 0; i < kRimSamples; ++i) {
    const btScalar before = sampled[(i + kRimSamples - 1) % kRimSamples];
    const btScalar after = sampled[(i + 1) % kRimSamples];
    if (sampled[i] > before || sampled[i] > after) continue;
    if (dips[0] < 0 || sampled[i] < sampled[dips[0]]) {
      dips[1] = dips[0];
      dips[0] = i;
    } else if (dips[1] < 0 || sampled[i] < sampled[dips[1]]) {
      dips[1] = i;
    }
  }
  auto distance2 = [&](btScalar inAngle, __m128& outRim, __m128& outOther) {
    outRim = rim.At(inAngle);
    outOther = inClosest(outRim);
    return Distance2(outOther, outRim);
  };
  constexpr btScalar step = kTwoPi / kRimSamples;
  btScalar best = BT_LARGE_FLOAT;
  __m128 onRim = _mm_setzero_ps();
  __m128 other = _mm_setzero_ps();
  for (int dip : dips) {
    // The distance changes no faster than the arc along the rim, so a dip sampled more than an arc between
    // samples above the lowest cannot hold the minimum.
    if (dip < 0 ||
        (dip != dips[0] && std::sqrt(sampled[dip]) > std::sqrt(sampled[dips[0]]) + inDisc.radius * step))
      continue;
    btScalar low = step * static_cast<btScalar>(dip - 1);
    btScalar high = step * static_cast<btScalar>(dip + 1);
    GoldenSections([&](btScalar inAngle) { return distance2(inAngle, onRim, other); }, kRimRefinements, low,
                   high);
    const btScalar refined = distance2(0.5f * (low + high), onRim, other);
    if (refined < best) {
      best = refined;
      outOnRim = Vector(onRim);
      outOnOther = Vector(other);
    }
  }
  return std::sqrt(best);
}

/// How far a core reaches along a unit direction.
btScalar Reach(const Disc& inDisc, const btVector3& inDirection) {
  const btScalar across = inDirection.dot(inDisc.normal);
  return inDisc.centre.dot(inDirection) + inDisc.radius * std::sqrt(std::max(0.0f, 1.0f - across * across));
}

btScalar Reach(const RoundBox& inBox, const btVector3& inDirection) {
  const btMatrix3x3& basis = inBox.pose.getBasis();
  btScalar reach = inBox.pose.getOrigin().dot(inDirection);
  for (int axis = 0; axis < 3; ++axis)
    reach += inBox.half[axis] * std::abs(basis.getColumn(axis).dot(inDirection));
  return reach;
}

/// How far a rounded disc reaches along a unit axis at inAcross (the axis's cosine with its normal).
btScalar ReachAcross(const Disc& inDisc, btScalar inAcross) {
  return inDisc.radius * std::sqrt(std::max(0.0f, 1.0f - inAcross * inAcross)) + inDisc.margin;
}

/// Whether the gap between the shapes' extents along either disc's axis, a lower bound of their separation,
/// reaches inMaxDistance. The two axes share the cosine between them.
bool ApartAlongNormals(const Disc& inA, const Disc& inB, __m128 inBetween, btScalar inMaxDistance) {
  const __m128 normalA = ToLanes(inA.normal);
  const __m128 normalB = ToLanes(inB.normal);
  const btScalar cosine = Dot(normalA, normalB);
  if (std::abs(Dot(inBetween, normalA)) - ReachAcross(inA, Dot(normalA, normalA)) -
          ReachAcross(inB, cosine) >=
      inMaxDistance)
    return true;
  return std::abs(Dot(inBetween, normalB)) - ReachAcross(inA, cosine) -
             ReachAcross(inB, Dot(normalB, normalB)) >=
         inMaxDistance;
}

/// A lower bound of the separation along a unit axis: the gap between the two shapes' extents.
btScalar AxisGap(const Disc& inA, const Disc& inB, __m128 inBetween, __m128 inAxis) {
  return std::abs(Dot(inBetween, inAxis)) - ReachAcross(inA, Dot(inAxis, ToLanes(inA.normal))) -
         ReachAcross(inB, Dot(inAxis, ToLanes(inB.normal)));
}

/// The gap between the cores' extents along a unit direction from the disc toward the other shape: no pair of
/// their points is closer.
template <class Other>
btScalar GapAlong(const Disc& inDisc, const Other& inOther, const btVector3& inDirection) {
  return -Reach(inOther, -inDirection) - Reach(inDisc, inDirection);
}

/// True when a pair of core points is the closest: the cores' extents along the line between the points leave
/// the same gap, which no pair can beat.
template <class Other>
bool Proven(const Disc& inDisc, const Other& inOther, const btVector3& inOnDisc, const btVector3& inOnOther) {
  const btVector3 gap = inOnOther - inOnDisc;
  const btScalar length = gap.length();
  if (length < kTouching) return false;
  return GapAlong(inDisc, inOther, gap / length) > length - kProof;
}

/// True when the cores of two discs are surely more than inBeyond apart, shown by the gap along the line from
/// A's rim point facing B's centre to B's nearest point. Most pairs that come this far end farther apart than
/// the contact reaches, and the bound spares them the rim searches; it must be short of the separation by
/// more than its own float error, which reaches about 2e-4 (the root of 1 - cos² where the line is nearly
/// along a normal).
bool ShownBeyond(const Disc& inA, const Disc& inB, btScalar inBeyond) {
  constexpr btScalar slack = 1e-3f;
  const btVector3 toward = PlanePart(inB.centre - inA.centre, inA.normal);
  const btScalar towardLength = toward.length();
  if (towardLength < kTouching) return false;
  const btVector3 facing = inA.centre + toward * (inA.radius / towardLength);
  const btVector3 gap = ClosestOnDisc(inB, facing) - facing;
  const btScalar length = gap.length();
  if (length < kTouching) return false;
  return GapAlong(inA, inB, gap / length) >= inBeyond + slack;
}

/// The rim point nearest the other shape within a quarter turn either side of the rim point facing it, by
/// golden sections. Usually the nearest of the whole rim, which Proven can confirm.
template <class Closest>
void NearFacingRimPoint(const Disc& inDisc, const btVector3& inFacing, Closest&& inClosest,
                        btVector3& outOnRim, btVector3& outOnOther) {
  const Rim rim(inDisc);
  const __m128 toward = ToLanes(PlanePart(inFacing - inDisc.centre, inDisc.normal));
  const btScalar middle = std::atan2(Dot(toward, rim.axisY), Dot(toward, rim.axisX));
  auto distance2 = [&](btScalar inAngle) {
    const __m128 onRim = rim.At(inAngle);
    return Distance2(inClosest(onRim), onRim);
  };
  btScalar low = middle - 0.25f * kTwoPi;
  btScalar high = middle + 0.25f * kTwoPi;
  GoldenSections(distance2, kGuessRefinements, low, high);
  const __m128 onRim = rim.At(0.5f * (low + high));
  outOnRim = Vector(onRim);
  outOnOther = Vector(inClosest(onRim));
}

/// The face of the reference disc against the other disc: valid when the other disc's lowest point above the
/// reference plane lies over the reference disc. Then no pair of points can be closer.
bool FaceOfDisc(const Disc& inReference, const Disc& inOther, btVector3& outOnReference,
                btVector3& outOnOther) {
  const DiscLanes reference(inReference);
  const DiscLanes other(inOther);
  const __m128 up = Dot(_mm_sub_ps(other.centre, reference.centre), reference.normal) >= 0.0f
                        ? reference.normal
                        : Negated(reference.normal);
  const __m128 downhill = PlanePart(up, other.normal);
  const btScalar slope = std::sqrt(Dot(downhill, downhill));
  const __m128 lowest = slope > 1e-6f ? _mm_sub_ps(other.centre, Scaled(downhill, inOther.radius / slope))
                                      : ClosestOnDisc(other, reference.centre);
  const btScalar height = Dot(_mm_sub_ps(lowest, reference.centre), up);
  if (height <= kTouching) return false;
  const __m128 below = _mm_sub_ps(lowest, Scaled(up, height));
  if (Distance2(below, reference.centre) > inReference.radius * inReference.radius) return false;
  outOnReference = Vector(below);
  outOnOther = Vector(lowest);
  return true;
}

/// The separation of the rounded shapes at a core pair, and the unit direction from the first to the second.
btScalar Separation(const btVector3& inOnA, const btVector3& inOnB, btScalar inMargins,
                    btVector3& outDirection) {
  const btVector3 gap = inOnB - inOnA;
  const btScalar length = gap.length();
  outDirection = gap / length;
  return length - inMargins;
}

/// Collects candidate points of a patch and keeps at most four that span it, the deepest first.
class Patch {
 public:
  void Add(const btVector3& inOnB, btScalar inDistance) {
    if (mCount < kMaxCandidates) {
      mPoints[mCount] = inOnB;
      mDistances[mCount] = inDistance;
      ++mCount;
    }
  }

  void Reduce(const btVector3& inNormal, btScalar inMaxDistance, DiscContact& outContact) const {
    outContact.count = 0;
    int chosen[DiscContact::kMaxPoints] = {-1, -1, -1, -1};
    int deepest = -1;
    for (int i = 0; i < mCount; ++i) {
      // Points of a flat patch tie; a later one must be clearly deeper to displace an earlier one.
      if (mDistances[i] < inMaxDistance && (deepest < 0 || mDistances[i] < mDistances[deepest] - 1e-4f))
        deepest = i;
    }
    if (deepest < 0) return;
    chosen[0] = deepest;
    chosen[1] = Farthest([&](int i) { return (mPoints[i] - mPoints[deepest]).length2(); }, inMaxDistance);
    if (chosen[1] >= 0) {
      const btVector3 line = mPoints[chosen[1]] - mPoints[deepest];
      auto side = [&](int i) { return (mPoints[i] - mPoints[deepest]).cross(line).dot(inNormal); };
      chosen[2] = Farthest(side, inMaxDistance);
      chosen[3] = Farthest([&](int i) { return -side(i); }, inMaxDistance);
    }
    for (int index : chosen) {
      if (index < 0) continue;
      bool repeated = false;
      for (int k = 0; k < outContact.count; ++k)
        repeated = repeated || (outContact.pointsOnB[k] - mPoints[index]).length2() < 1e-8f;
      if (repeated) continue;
      outContact.pointsOnB[outContact.count] = mPoints[index];
      outContact.distances[outContact.count] = mDistances[index];
      ++outContact.count;
    }
  }

 private:
  static constexpr int kMaxCandidates = 24;

  template <class Score>
  int Farthest(Score&& inScore, btScalar inMaxDistance) const {
    int best = -1;
    btScalar bestScore = 1e-6f;
    for (int i = 0; i < mCount; ++i) {
      if (mDistances[i] >= inMaxDistance) continue;
      const btScalar score = inScore(i);
      if (score > bestScore) {
        bestScore = score;
        best = i;
      }
    }
    return best;
  }

  btVector3 mPoints[kMaxCandidates];
  btScalar mDistances[kMaxCandidates] = {};
  int mCount = 0;
};

void SinglePoint(const btVector3& inOnB, const btVector3& inDirection, btScalar inMarginB,
                 btScalar inDistance, DiscContact& outContact) {
  outContact.normalOnB = -inDirection;
  outContact.pointsOnB[0] = inOnB - inDirection * inMarginB;
  outContact.distances[0] = inDistance;
  outContact.count = 1;
}

/// The part of segment from..to over the disc (seen along its normal), as parameters 0..1; false if none.
bool ClipToDisc(const Disc& inDisc, const btVector3& inFrom, const btVector3& inTo, btScalar& outStart,
                btScalar& outEnd) {
  const btVector3 start = PlanePart(inFrom - inDisc.centre, inDisc.normal);
  const btVector3 along = PlanePart(inTo - inFrom, inDisc.normal);
  const btScalar a = along.length2();
  const btScalar b = 2.0f * start.dot(along);
  const btScalar c = start.length2() - inDisc.radius * inDisc.radius;
  if (a < 1e-12f) {
    outStart = 0.0f;
    outEnd = 1.0f;
    return c <= 0.0f;
  }
  const btScalar discriminant = b * b - 4.0f * a * c;
  if (discriminant < 0.0f) return false;
  const btScalar root = std::sqrt(discriminant);
  outStart = std::max(0.0f, (-b - root) / (2.0f * a));
  outEnd = std::min(1.0f, (-b + root) / (2.0f * a));
  return outStart <= outEnd;
}

/// Whether the cores of two discs in crossing planes cut through each other: they share a stretch of the line
/// where their planes meet.
bool CoresCross(const Disc& inA, const Disc& inB) {
  const btVector3 line = inA.normal.cross(inB.normal);
  const btScalar lineLength2 = line.length2();
  const btVector3 onLine =
      (inB.normal * inA.normal.dot(inA.centre) - inA.normal * inB.normal.dot(inB.centre)).cross(line) /
      lineLength2;
  const btVector3 along = line / std::sqrt(lineLength2);
  auto chord = [&](const Disc& inDisc, btScalar& outFrom, btScalar& outTo) {
    const btVector3 offset = onLine - inDisc.centre;
    const btScalar middle = -offset.dot(along);
    const btScalar spread = middle * middle - offset.length2() + inDisc.radius * inDisc.radius;
    if (spread < 0.0f) return false;
    outFrom = middle - std::sqrt(spread);
    outTo = middle + std::sqrt(spread);
    return true;
  };
  btScalar fromOfA = 0.0f;
  btScalar toOfA = 0.0f;
  btScalar fromOfB = 0.0f;
  btScalar toOfB = 0.0f;
  return chord(inA, fromOfA, toOfA) && chord(inB, fromOfB, toOfB) && fromOfA <= toOfB && fromOfB <= toOfA;
}

/// The closest core points of two discs whose cores are apart and neither face is nearest: a rim point of one
/// disc, mostly the one facing the other. False when they touch.
bool NearestRimPair(const Disc& inA, const Disc& inB, btVector3& outOnA, btVector3& outOnB) {
  btVector3 onA;
  btVector3 onB;
  const DiscLanes discA(inA);
  const DiscLanes discB(inB);
  auto onDiscB = [&](__m128 inPoint) { return ClosestOnDisc(discB, inPoint); };
  auto onDiscA = [&](__m128 inPoint) { return ClosestOnDisc(discA, inPoint); };
  NearFacingRimPoint(inA, inB.centre, onDiscB, onA, onB);
  if (Proven(inA, inB, onA, onB)) {
    outOnA = onA;
    outOnB = onB;
    return true;
  }
  NearFacingRimPoint(inB, inA.centre, onDiscA, onB, onA);
  if (Proven(inA, inB, onA, onB)) {
    outOnA = onA;
    outOnB = onB;
    return true;
  }
  const btScalar fromA = ClosestRimPoint(inA, onDiscB, onA, onB);
  btVector3 otherOnB(0.0f, 0.0f, 0.0f);
  btVector3 otherOnA(0.0f, 0.0f, 0.0f);
  const btScalar fromB = ClosestRimPoint(inB, onDiscA, otherOnB, otherOnA);
  if (fromB < fromA) {
    onA = otherOnA;
    onB = otherOnB;
  }
  if (std::min(fromA, fromB) < kTouching) return false;
  outOnA = onA;
  outOnB = onB;
  return true;
}

/// A box face under the disc's lowest point toward it: the closest pair when the point lies over the face.
bool BoxFaceUnderRim(const Disc& inA, const RoundBox& inB, btVector3& outOnA, btVector3& outOnB) {
  const btMatrix3x3& basis = inB.pose.getBasis();
  const btVector3 discLocal = inB.pose.invXform(inA.centre);
  for (int axis = 0; axis < 3; ++axis) {
    const btScalar side = discLocal[axis] >= 0.0f ? 1.0f : -1.0f;
    const btVector3 up = basis.getColumn(axis) * side;
    const btVector3 downhill = PlanePart(up, inA.normal);
    const btScalar slope = downhill.length();
    const btVector3 lowest = slope > 1e-6f ? inA.centre - downhill * (inA.radius / slope)
                                           : ClosestOnDisc(inA, ClosestOnBox(inB, inA.centre));
    const btVector3 local = inB.pose.invXform(lowest);
    const btScalar height = local[axis] * side - inB.half[axis];
    if (height <= kTouching) continue;
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    if (std::abs(local[u]) > inB.half[u] || std::abs(local[v]) > inB.half[v]) continue;
    outOnA = lowest;
    outOnB = lowest - up * height;
    return true;
  }
  return false;
}

/// The box's lowest point under the disc's face: the closest pair when it lies over the disc.
bool BoxVertexUnderFace(const Disc& inA, const RoundBox& inB, btVector3& outOnA, btVector3& outOnB) {
  const btMatrix3x3& basis = inB.pose.getBasis();
  const btVector3 discLocal = inB.pose.invXform(inA.centre);
  const btVector3 toward =
      (inB.pose.getOrigin() - inA.centre).dot(inA.normal) >= 0.0f ? inA.normal : -inA.normal;
  const btVector3 direction = basis.transpose() * toward;
  btVector3 support;
  for (int axis = 0; axis < 3; ++axis) {
    if (direction[axis] > 1e-6f)
      support[axis] = -inB.half[axis];
    else if (direction[axis] < -1e-6f)
      support[axis] = inB.half[axis];
    else
      support[axis] = std::clamp(discLocal[axis], -inB.half[axis], inB.half[axis]);
  }
  const btVector3 vertex = inB.pose(support);
  const btScalar height = (vertex - inA.centre).dot(toward);
  if (height > kTouching) {
    const btVector3 over = vertex - toward * height;
    if ((over - inA.centre).length2() <= inA.radius * inA.radius) {
      outOnA = over;
      outOnB = vertex;
      return true;
    }
  }
  return false;
}

/// Whether a box edge passes through the disc's face: the cores cut though the rim may pass clear of the box.
bool BoxEdgeThroughFace(const Disc& inA, const RoundBox& inB) {
  for (int axis = 0; axis < 3; ++axis) {
    for (int corner = 0; corner < 4; ++corner) {
      btVector3 from;
      from[axis] = -inB.half[axis];
      from[(axis + 1) % 3] = (corner & 1) != 0 ? inB.half[(axis + 1) % 3] : -inB.half[(axis + 1) % 3];
      from[(axis + 2) % 3] = (corner & 2) != 0 ? inB.half[(axis + 2) % 3] : -inB.half[(axis + 2) % 3];
      btVector3 to = from;
      to[axis] = inB.half[axis];
      const btVector3 start = inB.pose(from);
      const btVector3 end = inB.pose(to);
      const btScalar startHeight = (start - inA.centre).dot(inA.normal);
      const btScalar endHeight = (end - inA.centre).dot(inA.normal);
      if ((startHeight > 0.0f) == (endHeight > 0.0f)) continue;
      const btVector3 crossing = start.lerp(end, startHeight / (startHeight - endHeight));
      if ((crossing - inA.centre).length2() <= inA.radius * inA.radius) return true;
    }
  }
  return false;
}

/// Nearly parallel faces: the patch is where the two discs overlap seen along A's normal. Each point's
/// separation is measured along the contact normal from A's plane to B's, so a slight tilt shows.
void FacePatchOfDiscs(const Disc& inA, const Disc& inB, const btVector3& inOnB, const btVector3& inDirection,
                      btScalar inDistance, btScalar inMaxDistance, DiscContact& outContact) {
  const btVector3 up = inDirection.dot(inA.normal) >= 0.0f ? inA.normal : -inA.normal;
  const btScalar facing = inDirection.dot(inB.normal);
  const btVector3 offset = PlanePart(inB.centre - inA.centre, up);
  const btScalar apart = offset.length();
  btVector3 axisB = PlanePart(inB.axisX, up);
  axisB = axisB.length2() > 1e-6f ? axisB.normalized() : inA.axisX;
  Patch patch;
  auto add = [&](const btVector3& inInPlane) {
    const btVector3 onPlaneA = inA.centre + inInPlane;
    const btScalar height = (inB.centre - onPlaneA).dot(inB.normal) / facing;
    patch.Add(onPlaneA + inDirection * (height - inB.margin), height - inA.margin - inB.margin);
  };
  const btScalar smaller = std::min(inA.radius, inB.radius);
  if (apart < 0.1f * smaller || apart + inB.radius <= inA.radius) {
    // B lies over A: four points of B's rim that turn with B, pulled in to A's rim where they stick out.
    const btVector3 axes[2] = {axisB, up.cross(axisB)};
    for (const btVector3& axis : axes) {
      for (btScalar sign : {1.0f, -1.0f}) {
        btVector3 point = offset + axis * (sign * inB.radius);
        if (point.length2() > inA.radius * inA.radius) point *= inA.radius / point.length();
        add(point);
      }
    }
  } else if (apart + inA.radius <= inB.radius) {
    const btVector3 axes[2] = {inA.axisX, up.cross(inA.axisX)};
    for (const btVector3& axis : axes) {
      for (btScalar sign : {1.0f, -1.0f})
        add(axis * (sign * inA.radius));
    }
  } else {
    // A lens: the rims' two crossings and the lens's ends on the line between the centres.
    const btVector3 along = offset / apart;
    const btVector3 across = up.cross(along);
    const btScalar x = (apart * apart + inA.radius * inA.radius - inB.radius * inB.radius) / (2.0f * apart);
    const btScalar y = std::sqrt(std::max(0.0f, inA.radius * inA.radius - x * x));
    add(along * x + across * y);
    add(along * x - across * y);
    add(along * inA.radius);
    add(offset - along * inB.radius);
  }
  outContact.normalOnB = -inDirection;
  // The closest pair itself, should the patch's outline miss the deepest spot.
  patch.Add(inOnB - inDirection * inB.margin, inDistance);
  patch.Reduce(-inDirection, inMaxDistance, outContact);
}

/// The disc's face against the box's edge or face that is lowest toward it.
void FacePatchOnBox(const Disc& inA, const RoundBox& inB, const btVector3& inOnB,
                    const btVector3& inDirection, btScalar inDistance, btScalar inMaxDistance,
                    DiscContact& outContact) {
  const btScalar margins = inA.margin + inB.margin;
  const btVector3 toward = inDirection.dot(inA.normal) >= 0.0f ? inA.normal : -inA.normal;
  const btMatrix3x3& basis = inB.pose.getBasis();
  const btVector3 local = basis.transpose() * -toward;
  int free[2] = {-1, -1};
  int freeCount = 0;
  btVector3 corner;
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(local[axis]) < kFeatureSin && freeCount < 2) {
      free[freeCount++] = axis;
      corner[axis] = -inB.half[axis];
    } else {
      corner[axis] = local[axis] >= 0.0f ? inB.half[axis] : -inB.half[axis];
    }
  }
  if (freeCount == 0) {
    SinglePoint(inOnB, inDirection, inB.margin, inDistance, outContact);
    return;
  }
  // Each point of the box's feature is measured along the contact normal back to the disc's plane.
  const btScalar slant = inDirection.dot(inA.normal);
  Patch patch;
  auto add = [&](const btVector3& inOnBoxCore) {
    const btScalar height = (inOnBoxCore - inA.centre).dot(inA.normal) / slant;
    patch.Add(inOnBoxCore - inDirection * inB.margin, height - margins);
  };
  auto addSegment = [&](const btVector3& inFrom, const btVector3& inTo, bool inEnds) {
    btScalar start = 0.0f;
    btScalar end = 1.0f;
    if (!ClipToDisc(inA, inFrom, inTo, start, end)) return;
    if (inEnds || start > 0.0f) add(inFrom.lerp(inTo, start));
    if (inEnds || end < 1.0f) add(inFrom.lerp(inTo, end));
  };
  if (freeCount == 1) {
    btVector3 other = corner;
    other[free[0]] = inB.half[free[0]];
    addSegment(inB.pose(corner), inB.pose(other), true);
  } else {
    // A face: its corners over the disc, its edges' crossings of the rim, and rim points over the face.
    const int u = free[0];
    const int v = free[1];
    btVector3 corners[4] = {corner, corner, corner, corner};
    corners[1][u] = inB.half[u];
    corners[2][u] = inB.half[u];
    corners[2][v] = inB.half[v];
    corners[3][v] = inB.half[v];
    for (btVector3& point : corners)
      point = inB.pose(point);
    for (int i = 0; i < 4; ++i) {
      if (PlanePart(corners[i] - inA.centre, inA.normal).length2() <= inA.radius * inA.radius)
        add(corners[i]);
      addSegment(corners[i], corners[(i + 1) % 4], false);
    }
    const btVector3 faceNormal = basis.getColumn(3 - u - v) * (local[3 - u - v] >= 0.0f ? 1.0f : -1.0f);
    const btVector3 faceCentre = inB.pose.getOrigin() + faceNormal * inB.half[3 - u - v];
    const btScalar facing = inDirection.dot(faceNormal);
    const btVector3 axisY = inA.normal.cross(inA.axisX);
    for (const auto& [cosine, sine] : Ring<kFaceRimPoints>()) {
      const btVector3 rim = inA.centre + (inA.axisX * cosine + axisY * sine) * inA.radius;
      const btScalar along = (faceCentre - rim).dot(faceNormal) / facing;
      const btVector3 onFace = rim + inDirection * along;
      const btVector3 onFaceLocal = inB.pose.invXform(onFace);
      if (std::abs(onFaceLocal[u]) <= inB.half[u] && std::abs(onFaceLocal[v]) <= inB.half[v]) add(onFace);
    }
  }
  outContact.normalOnB = -inDirection;
  // The closest pair itself, should the patch's outline miss the deepest spot.
  patch.Add(inOnB - inDirection * inB.margin, inDistance);
  patch.Reduce(-inDirection, inMaxDistance, outContact);
}

/// The closest core points of two discs, as ClosestDiscDisc finds them; Separate instead where the rim
/// searches would be needed but the cores are shown more than inBeyond apart.
ContactResult ClosestCores(const Disc& inA, const Disc& inB, btScalar inBeyond, btVector3& outOnA,
                           btVector3& outOnB) {
  btVector3 onA;
  btVector3 onB;
  if (FaceOfDisc(inA, inB, onA, onB)) {
    outOnA = onA;
    outOnB = onB;
    return ContactResult::Found;
  }
  if (FaceOfDisc(inB, inA, onB, onA)) {
    outOnA = onA;
    outOnB = onB;
    return ContactResult::Found;
  }
  // Side by side in one plane: the rims' nearest points lie on the line between the centres.
  if (std::abs(inA.normal.dot(inB.normal)) > 1.0f - 1e-5f) {
    const btVector3 offset = PlanePart(inB.centre - inA.centre, inA.normal);
    const btScalar apart = offset.length();
    if (apart <= inA.radius + inB.radius) return ContactResult::TooDeep;
    const btVector3 along = offset / apart;
    outOnA = inA.centre + along * inA.radius;
    outOnB = ClosestOnDisc(inB, outOnA);
    return ContactResult::Found;
  }
  if (CoresCross(inA, inB)) return ContactResult::TooDeep;
  if (ShownBeyond(inA, inB, inBeyond)) return ContactResult::Separate;
  return NearestRimPair(inA, inB, outOnA, outOnB) ? ContactResult::Found : ContactResult::TooDeep;
}

}  // namespace

bool ClosestDiscDisc(const Disc& inA, const Disc& inB, btVector3& outOnA, btVector3& outOnB) {
  return ClosestCores(inA, inB, BT_LARGE_FLOAT, outOnA, outOnB) == ContactResult::Found;
}

bool ClosestDiscBox(const Disc& inA, const RoundBox& inB, btVector3& outOnA, btVector3& outOnB) {
  if (BoxFaceUnderRim(inA, inB, outOnA, outOnB) || BoxVertexUnderFace(inA, inB, outOnA, outOnB)) return true;
  if (BoxEdgeThroughFace(inA, inB)) return false;
  btVector3 onA;
  btVector3 onB;
  const BoxLanes box(inB);
  auto onBox = [&](__m128 inPoint) { return box.Closest(inPoint); };
  NearFacingRimPoint(inA, ClosestOnBox(inB, inA.centre), onBox, onA, onB);
  if (Proven(inA, inB, onA, onB)) {
    outOnA = onA;
    outOnB = onB;
    return true;
  }
  const btScalar distance = ClosestRimPoint(inA, onBox, onA, onB);
  if (distance < kTouching) return false;
  outOnA = onA;
  outOnB = onB;
  return true;
}

ContactResult CollideDiscs(const Disc& inA, const Disc& inB, btScalar inMaxDistance,
                           DiscContact& outContact) {
  outContact.count = 0;
  // Most pairs of a pile only share bounds: cheap separating axes dismiss them.
  const __m128 between = _mm_sub_ps(ToLanes(inB.centre), ToLanes(inA.centre));
  if (std::sqrt(Dot(between, between)) - inA.radius - inB.radius - inA.margin - inB.margin >= inMaxDistance)
    return ContactResult::Separate;
  if (ApartAlongNormals(inA, inB, between, inMaxDistance)) return ContactResult::Separate;
  const __m128 sideways = PlanePart(between, ToLanes(inA.normal));
  const btScalar sideways2 = Dot(sideways, sideways);
  if (sideways2 > 1e-8f &&
      AxisGap(inA, inB, between, Scaled(sideways, 1.0f / std::sqrt(sideways2))) >= inMaxDistance)
    return ContactResult::Separate;
  btVector3 onA;
  btVector3 onB;
  const btScalar margins = inA.margin + inB.margin;
  const ContactResult closest = ClosestCores(inA, inB, inMaxDistance + margins, onA, onB);
  if (closest != ContactResult::Found) return closest;
  btVector3 direction;
  const btScalar distance = Separation(onA, onB, margins, direction);
  if (distance >= inMaxDistance) return ContactResult::Separate;
  if (std::abs(direction.dot(inA.normal)) < kFaceCos || std::abs(direction.dot(inB.normal)) < kFaceCos) {
    SinglePoint(onB, direction, inB.margin, distance, outContact);
    return ContactResult::Found;
  }
  FacePatchOfDiscs(inA, inB, onB, direction, distance, inMaxDistance, outContact);
  return ContactResult::Found;
}

ContactResult CollideDiscBox(const Disc& inA, const RoundBox& inB, btScalar inMaxDistance,
                             DiscContact& outContact) {
  outContact.count = 0;
  const btScalar margins = inA.margin + inB.margin;
  if ((ClosestOnBox(inB, inA.centre) - inA.centre).length() - inA.radius - margins >= inMaxDistance)
    return ContactResult::Separate;
  const btMatrix3x3& basis = inB.pose.getBasis();
  btScalar boxReach = 0.0f;
  for (int axis = 0; axis < 3; ++axis)
    boxReach += inB.half[axis] * std::abs(basis.getColumn(axis).dot(inA.normal));
  if (std::abs((inB.pose.getOrigin() - inA.centre).dot(inA.normal)) - boxReach - margins >= inMaxDistance)
    return ContactResult::Separate;
  btVector3 onA;
  btVector3 onB;
  if (!ClosestDiscBox(inA, inB, onA, onB)) return ContactResult::TooDeep;
  btVector3 direction;
  const btScalar distance = Separation(onA, onB, margins, direction);
  if (distance >= inMaxDistance) return ContactResult::Separate;
  if (std::abs(direction.dot(inA.normal)) < kFaceCos) {
    SinglePoint(onB, direction, inB.margin, distance, outContact);
    return ContactResult::Found;
  }
  FacePatchOnBox(inA, inB, onB, direction, distance, inMaxDistance, outContact);
  return ContactResult::Found;
}

}  // namespace velmora::bullet
