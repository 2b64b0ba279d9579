#pragma once

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace velmora::bullet {

/// Bullet's sequential impulse solver with its contact and friction rows set up and solved in SSE2 vector
/// arithmetic. Debian's Bullet is built without its own SSE paths; these rows give bit for bit the results of
/// its scalar ones (the same operations in the same order, on four lanes at a time) in fewer instructions.
/// Manifolds and iterations with anything but plain contacts (joints, rolling or anisotropic friction, a
/// contact's own stiffness, a shuffled or interleaved order, two friction directions) are left to Bullet.
class PileSolver final : public btSequentialImpulseConstraintSolver {
 protected:
  void convertContacts(btPersistentManifold** inManifolds, int inManifoldCount,
                       const btContactSolverInfo& inInfo) override;
  btScalar solveSingleIteration(int inIteration, btCollisionObject** inBodies, int inBodyCount,
                                btPersistentManifold** inManifolds, int inManifoldCount,
                                btTypedConstraint** inConstraints, int inConstraintCount,
                                const btContactSolverInfo& inInfo, btIDebugDraw* inDebugDraw) override;
};

}  // namespace velmora::bullet
