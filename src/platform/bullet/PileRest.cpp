// The rest and wake rules of the pile: which pieces freeze, and what wakes them.
#include <algorithm>
#include <cmath>

#include "platform/bullet/BulletWorld.h"

namespace velmora::bullet {

namespace {

/// A piece slower than this (m/s, rad/s) for kFreezeDelay seconds, pushed by no kinematic body and lying on
/// nothing that moves, is frozen: it holds still as if static and costs nothing until something disturbs it.
/// Bullet's own sleeping cannot do this in a pile: its islands span the whole pile, and the moving pusher
/// keeps every island awake. A piece that rides a kinematic body (coins on the pusher's table) freezes the
/// same way when it holds still on it: it is carried along as part of that body.
constexpr btScalar kRestSpeed = 0.25f;
constexpr btScalar kRestSpin = 0.4f;
/// A coin turning about its own axis leaves its outline where it is: it may rest while it turns faster.
constexpr btScalar kRestAxialSpin = 2.0f;
constexpr float kFreezeDelay = 0.15f;
/// How far (units) a resting piece may drift over its rest, unless it lies level: contacts whose normals are
/// within about 45 degrees of up carry at least kBorne of its weight.
constexpr btScalar kRestDrift = 0.003f;
constexpr btScalar kFlatSupport = 0.7f;
constexpr btScalar kBorne = 0.8f;
/// Contacts whose normals are within 60 degrees of up carry a piece from below: it lies on what they touch.
constexpr btScalar kBearing = 0.5f;
/// A frozen piece wakes when a body that does not move with it reaches it (a kinematic body, a wall it is
/// carried into), when what it lies on moves under it, when a body comes at it faster than kWakeSpeed (m/s),
/// when a body presses into it deeper than kWakeDepth, or when the solver held it against a sideways push of
/// more than kWakePush times the load on it (its friction could not have).
constexpr btScalar kWakeSpeed = 0.3f;
constexpr btScalar kWakeDepth = 0.005f;
constexpr btScalar kWakePush = 0.5f;
/// A piece woken by a push that then held still (moved less than kStoodDrift) was held by more than its own
/// friction (wedged in the pile, against a wall): frozen again, it stands pushes up to kStoodMargin times as
/// hard without waking, until it moves. In a restless heap half the pushes were of this kind, each waking a
/// piece for kFreezeDelay for nothing. What comes at it fast or presses into it still wakes it.
constexpr btScalar kStoodDrift = 0.003f;
constexpr btScalar kStoodMargin = 1.5f;
/// A disc that rolls or wobbles on its rim loses nothing to Bullet's contacts and would wobble on for ever;
/// the pressure on it resists rolling as if acting kRollingResistance (units) off its contact point.
constexpr btScalar kRollingResistance = 0.01f;
/// A piece that lies on scenery alone (the floor, the pusher) with its centre more than kOverEdge (units)
/// beyond the contacts it lies on hangs over their edge: its weight tips it off, so it never freezes there,
/// nor does Bullet put it to sleep. A frozen piece that it lifts harder than kPinLift times that piece's own
/// weight is pinning it down by more than its weight could, and wakes.
constexpr btScalar kOverEdge = 0.1f;
constexpr btScalar kPinLift = 1.0f;

/// Whether a free piece moved this frame no more than a resting one does, measured against the kinematic
/// support it lies on, if any. A piece that a still body holds back while its support carries it on (a coin
/// dragged along a wall) is not at rest.
bool Resting(const Body& inBody) {
  const btRigidBody& rigid = *inBody.rigid;
  const btVector3 frameVelocity =
      inBody.support != nullptr ? inBody.support->rigid->getLinearVelocity() : btVector3(0.0f, 0.0f, 0.0f);
  auto slow = [&](const btVector3& inVelocity) {
    return (inVelocity - frameVelocity).length2() < kRestSpeed * kRestSpeed;
  };
  btVector3 spin = rigid.getAngularVelocity();
  btScalar axialSpin = 0.0f;
  if (inBody.round) {
    const btVector3 axis = rigid.getWorldTransform().getBasis().getColumn(1);
    axialSpin = spin.dot(axis);
    spin -= axis * axialSpin;
  }
  return slow(rigid.getLinearVelocity()) &&
         (!inBody.onFree || (slow(inBody.freeSupportLow) && slow(inBody.freeSupportHigh))) &&
         spin.length2() < kRestSpin * kRestSpin && std::abs(axialSpin) < kRestAxialSpin &&
         !inBody.unsettled && !(inBody.support != nullptr && inBody.heldBack);
}

/// The scenery's edges run along x and z, so the box of the points a piece lies on it at tells.
bool HangsOverAnEdge(const Body& inBody) {
  return inBody.onHeld && !inBody.onPiece &&
         (inBody.baseLow.x() > kOverEdge || inBody.baseHigh.x() < -kOverEdge ||
          inBody.baseLow.z() > kOverEdge || inBody.baseHigh.z() < -kOverEdge);
}

/// The impulse a contact pushed one of its bodies up with: A's (the normal points from B to A), or B's.
btScalar Lift(const btPersistentManifold& inManifold, bool inOfA) {
  const btScalar toward = inOfA ? 1.0f : -1.0f;
  btScalar lift = 0.0f;
  for (int p = 0; p < inManifold.getNumContacts(); ++p) {
    const btManifoldPoint& point = inManifold.getContactPoint(p);
    lift += point.m_appliedImpulse * point.m_normalWorldOnB.y() * toward;
  }
  return lift;
}

/// The impulse a contact pushed its bodies sideways with (across the vertical).
btScalar Sideways(const btPersistentManifold& inManifold) {
  btScalar sideways = 0.0f;
  for (int p = 0; p < inManifold.getNumContacts(); ++p) {
    const btManifoldPoint& point = inManifold.getContactPoint(p);
    const btVector3& normal = point.m_normalWorldOnB;
    sideways += point.m_appliedImpulse * std::sqrt(normal.x() * normal.x() + normal.z() * normal.z());
  }
  return sideways;
}

}  // namespace

void BulletWorld::BeforeSolve() {
  // A frozen piece that is about to be hit, pushed or left without support wakes before the solver runs, so
  // it takes its share of the blow in this very substep.
  const std::span<btPersistentManifold* const> manifolds = Manifolds();
  for (size_t m = 0; m < manifolds.size(); ++m) {
    if (m + kManifoldsAhead < manifolds.size()) ReadAheadManifold(*manifolds[m + kManifoldsAhead]);
    const btPersistentManifold* manifold = manifolds[m];
    if (manifold->getNumContacts() == 0) continue;
    // Two bodies at rest (static, frozen in place, or asleep) neither hit nor carry each other; in a pile
    // most manifolds are of such pairs, told apart here without reading their pieces.
    if (!manifold->getBody0()->isActive() && !manifold->getBody1()->isActive()) continue;
    auto* a = static_cast<Body*>(manifold->getBody0()->getUserPointer());
    auto* b = static_cast<Body*>(manifold->getBody1()->getUserPointer());
    if (a->trigger || b->trigger) continue;
    if (Held(*a) && Held(*b)) {
      // Held bodies that do not move together have met: only the solver can sort them out.
      if (HeldFrame(*a) != HeldFrame(*b)) {
        Wake(*a, WakeCause::Met);
        Wake(*b, WakeCause::Met);
      }
      continue;
    }
    if (!a->frozen && !b->frozen) continue;
    Body& frozen = a->frozen ? *a : *b;
    const btRigidBody& mover = a->frozen ? *b->rigid : *a->rigid;
    if (!mover.isActive()) continue;
    btScalar deepest = BT_LARGE_FLOAT;
    btVector3 normal(0.0f, 0.0f, 0.0f);  // from B to A
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      deepest = std::min(deepest, manifold->getContactPoint(p).getDistance());
      normal += manifold->getContactPoint(p).m_normalWorldOnB;
    }
    const auto points = static_cast<btScalar>(manifold->getNumContacts());
    const btVector3 towardFrozen = a->frozen ? normal : -normal;
    // Measured against the frozen piece, which moves if it rides a carrier.
    const btVector3 closing = mover.getLinearVelocity() - frozen.rigid->getLinearVelocity();
    const bool onMover = towardFrozen.y() > kBearing * points;
    const bool moverMoves = closing.length2() > kRestSpeed * kRestSpeed;
    if (onMover && moverMoves)
      Wake(frozen, WakeCause::Undercut);
    else if (deepest < -kWakeDepth)
      Wake(frozen, WakeCause::Pressed);
    else if (closing.dot(towardFrozen) / points > kWakeSpeed)
      Wake(frozen, WakeCause::Struck);
  }
}

void BulletWorld::NoteLoads(const btPersistentManifold& inManifold, Body& ioA, Body& ioB) {
  btScalar pressed = 0.0f;
  btScalar downward = 0.0f;
  btScalar upward = 0.0f;  ///< how much A lies on B: the normal points from B to A
  for (int p = 0; p < inManifold.getNumContacts(); ++p) {
    const btManifoldPoint& point = inManifold.getContactPoint(p);
    const btVector3& normal = point.m_normalWorldOnB;
    pressed += point.m_appliedImpulse;
    downward += point.m_appliedImpulse * std::abs(normal.y());
    upward += normal.y();
  }
  Bear(inManifold, ioA, ioB, true);
  Bear(inManifold, ioB, ioA, false);
  ResistRolling(ioA, pressed);
  ResistRolling(ioB, pressed);
  upward /= static_cast<btScalar>(inManifold.getNumContacts());
  const bool aOnB = upward > kBearing;
  const bool bOnA = upward < -kBearing;
  Lean(ioA, ioB, aOnB);
  Lean(ioB, ioA, bOnA);
  // What carries a piece's weight from below.
  if (upward > kFlatSupport) ioA.borne += downward;
  if (upward < -kFlatSupport) ioB.borne += downward;
  // The solver held a frozen piece against a push it could not have stood: loads from above only press it
  // down, a push from the side beyond its friction would move it.
  if (Held(ioA) != Held(ioB) && (ioA.frozen || ioB.frozen)) {
    Body& frozen = ioA.frozen ? ioA : ioB;
    Body& other = ioA.frozen ? ioB : ioA;
    if (!other.rigid->isActive() || other.trigger) return;
    const btScalar lift = Lift(inManifold, ioA.frozen);
    if (lift > other.pinLift) {
      other.pinLift = lift;
      other.pinner = &frozen;
    }
    const btScalar push = Sideways(inManifold) / (downward + frozen.mass * -kGravity * kSubstep);
    if (push > std::max(kWakePush, kStoodMargin * frozen.stood)) {
      if (frozen.push == 0.0f) mToWake.push_back(&frozen);
      frozen.push = std::max(frozen.push, push);
    }
  }
}

// Lean and ResistRolling are inlined by force into NoteLoads, their one caller, which calls each twice for
// every manifold of a substep: most calls return at their first test, and a call costs more than the test.
[[gnu::always_inline]] inline void BulletWorld::Lean(Body& ioPiece, const Body& inOther, bool inLiesOnIt) {
  if (ioPiece.type != BodyType::Dynamic || ioPiece.frozen || inOther.trigger) return;
  if (!Held(inOther)) {
    // A piece may not freeze on a support that moves under it; whether it does depends on what the piece
    // comes to rest on, known when the frame is over.
    if (!inLiesOnIt) return;
    const btVector3 velocity =
        inOther.rigid->isActive() ? inOther.rigid->getLinearVelocity() : btVector3(0, 0, 0);
    if (!ioPiece.onFree) {
      ioPiece.freeSupportLow = velocity;
      ioPiece.freeSupportHigh = velocity;
    }
    ioPiece.freeSupportLow.setMin(velocity);
    ioPiece.freeSupportHigh.setMax(velocity);
    ioPiece.onFree = true;
    return;
  }
  const Body* frame = HeldFrame(inOther);
  if (frame == nullptr) {
    ioPiece.heldBack = true;
  } else if (!inLiesOnIt || (ioPiece.support != nullptr && ioPiece.support != frame)) {
    // Pushed by a kinematic body, or lying on two that move apart.
    ioPiece.unsettled = true;
  } else {
    ioPiece.support = frame;
  }
}

[[gnu::always_inline]] inline void BulletWorld::ResistRolling(Body& ioBody, btScalar inPressed) {
  if (!ioBody.round || Held(ioBody) || inPressed <= 0.0f) return;
  btRigidBody& rigid = *ioBody.rigid;
  const btVector3 axis = rigid.getWorldTransform().getBasis().getColumn(1);
  const btVector3 spin = rigid.getAngularVelocity();
  const btScalar axial = spin.dot(axis);
  const btVector3 rolling = spin - axis * axial;
  const btScalar rate = rolling.length();
  if (rate < SIMD_EPSILON) return;
  // The torque's arm is kRollingResistance; the inertia is the one about a diameter.
  const btScalar slowed = kRollingResistance * inPressed / ioBody.inertia.x();
  rigid.setAngularVelocity(axis * axial + rolling * (std::max(0.0f, rate - slowed) / rate));
}

void BulletWorld::Bear(const btPersistentManifold& inManifold, Body& ioPiece, const Body& inOther,
                       bool inPieceIsA) {
  // A piece found lying on another one hangs over no edge this frame: its other contacts need no look.
  if (ioPiece.type != BodyType::Dynamic || ioPiece.frozen || ioPiece.onPiece || inOther.trigger) return;
  const btVector3 centre = ioPiece.rigid->getWorldTransform().getOrigin();
  const bool held = inOther.type != BodyType::Dynamic;
  for (int p = 0; p < inManifold.getNumContacts(); ++p) {
    const btManifoldPoint& point = inManifold.getContactPoint(p);
    const btScalar up = inPieceIsA ? point.m_normalWorldOnB.y() : -point.m_normalWorldOnB.y();
    if (up < kBearing) continue;
    if (!held) {
      ioPiece.onPiece = true;
      continue;
    }
    const btVector3 offset =
        (inPieceIsA ? point.getPositionWorldOnA() : point.getPositionWorldOnB()) - centre;
    if (!ioPiece.onHeld) {
      ioPiece.onHeld = true;
      ioPiece.baseLow = offset;
      ioPiece.baseHigh = offset;
    }
    ioPiece.baseLow.setMin(offset);
    ioPiece.baseHigh.setMax(offset);
  }
}

void BulletWorld::Freeze(Body& ioBody, const Body* inCarrier) {
  btRigidBody& rigid = *ioBody.rigid;
  // Without mass the solver holds it fixed, and it stops merging the islands around it.
  rigid.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
  rigid.setAngularVelocity({0.0f, 0.0f, 0.0f});
  if (inCarrier == nullptr) {
    rigid.setLinearVelocity({0.0f, 0.0f, 0.0f});
    rigid.setActivationState(ISLAND_SLEEPING);
  } else {
    // A rider is a kinematic body moved with its carrier: what touches it feels the carrier's speed.
    rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    rigid.setLinearVelocity(inCarrier->rigid->getLinearVelocity());
    rigid.setInterpolationWorldTransform(rigid.getWorldTransform());
    rigid.forceActivationState(DISABLE_DEACTIVATION);
  }
  ioBody.frozen = true;
  ioBody.carrier = inCarrier;
  const bool stoodStill =
      (rigid.getWorldTransform().getOrigin() - ioBody.wakePlace).length2() < kStoodDrift * kStoodDrift;
  ioBody.stood = stoodStill ? ioBody.wokenBy : 0.0f;
  ioBody.wokenBy = 0.0f;
}

void BulletWorld::Wake(Body& ioBody, WakeCause inCause) {
  if (!ioBody.frozen) return;
  ++mWakes[static_cast<size_t>(inCause)];
  btRigidBody& rigid = *ioBody.rigid;
  rigid.setCollisionFlags(rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  rigid.setMassProps(ioBody.mass, ioBody.inertia);
  rigid.updateInertiaTensor();
  rigid.forceActivationState(ACTIVE_TAG);
  rigid.setDeactivationTime(0.0f);
  ioBody.frozen = false;
  ioBody.carrier = nullptr;
  ioBody.restTime = 0.0f;
  ioBody.wokenBy = 0.0f;
}

void BulletWorld::WakePushed() {
  for (Body* body : mToWake) {
    const btScalar push = body->push;
    body->push = 0.0f;
    if (!body->frozen) continue;
    Wake(*body, WakeCause::Pushed);
    body->wokenBy = push;
    body->wakePlace = body->rigid->getWorldTransform().getOrigin();
  }
  mToWake.clear();
}

void BulletWorld::FreezeResting(float inElapsed) {
  for (Body* body : mMoving) {
    if (body->type != BodyType::Dynamic || body->frozen || body->trigger || !body->rigid->isActive())
      continue;
    // On a kinematic support, rest is measured on the support.
    const Body* support = body->support;
    const btVector3 frameOrigin =
        support != nullptr ? support->rigid->getWorldTransform().getOrigin() : btVector3(0.0f, 0.0f, 0.0f);
    const bool hanging = HangsOverAnEdge(*body);
    if (hanging) {
      body->rigid->setDeactivationTime(0.0f);
      Body* pinner = body->pinner;
      if (pinner != nullptr && pinner->frozen &&
          body->pinLift > kPinLift * pinner->mass * -kGravity * kSubstep)
        Wake(*pinner, WakeCause::Lifted);
    }
    const bool resting = Resting(*body) && !hanging;
    // A piece that trembles in place rests; one that creeps on no level support (sliding into a hole, off an
    // edge) does not, or it would freeze on its way. One that lies level on others may creep with the pile.
    const btVector3 place = body->rigid->getWorldTransform().getOrigin() - frameOrigin;
    const bool level = body->borne > kBorne * body->mass * -kGravity * inElapsed;
    const bool creeping = !level && (place - body->restPlace).length2() > kRestDrift * kRestDrift;
    if (!resting || body->restTime == 0.0f || creeping || support != body->restSupport) {
      body->restTime = resting ? inElapsed : 0.0f;
      body->restPlace = place;
      body->restSupport = support;
      continue;
    }
    body->restTime += inElapsed;
    if (body->restTime >= kFreezeDelay) Freeze(*body, support);
  }
}

}  // namespace velmora::bullet
