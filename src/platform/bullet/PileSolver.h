#pragma once

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace velmora::bullet {

/// Bullet's sequential impulse solver with its contact and friction rows solved in SSE2 vector arithmetic.
/// Debian's Bullet is built without its own SSE paths; these rows give bit for bit the results of its scalar
/// ones (the same operations in the same order, on four lanes at a time) in fewer instructions. Iterations
/// with anything but plain contacts (joints, rolling friction, a shuffled or interleaved order) are left to
/// Bullet.
class PileSolver final : public btSequentialImpulseConstraintSolver {
 protected:
  btScalar solveSingleIteration(int inIteration, btCollisionObject** inBodies, int inBodyCount,
                                btPersistentManifold** inManifolds, int inManifoldCount,
                                btTypedConstraint** inConstraints, int inConstraintCount,
                                const btContactSolverInfo& inInfo, btIDebugDraw* inDebugDraw) override;
};

}  // namespace velmora::bullet
