#pragma once

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

#include <vector>

namespace velmora::bullet {

struct PileRow;
struct PileBody;

/// Bullet's sequential impulse solver with its contact and friction rows set up and solved in SSE2 vector
/// arithmetic. Debian's Bullet is built without its own SSE paths; these rows give bit for bit the results of
/// its scalar ones (the same operations in the same order, on four lanes at a time) in fewer instructions.
/// The iterations run on compact copies of the rows and of the bodies' delta velocities, handed back before
/// Bullet's finish reads them. Manifolds and iterations with anything but plain contacts (joints, rolling or
/// anisotropic friction, a contact's own stiffness, a shuffled or interleaved order, two friction directions)
/// are left to Bullet.
class PileSolver final : public btSequentialImpulseConstraintSolver {
 public:
  PileSolver();
  ~PileSolver() override;

 protected:
  void convertContacts(btPersistentManifold** inManifolds, int inManifoldCount,
                       const btContactSolverInfo& inInfo) override;
  btScalar solveGroupCacheFriendlyIterations(btCollisionObject** inBodies, int inBodyCount,
                                             btPersistentManifold** inManifolds, int inManifoldCount,
                                             btTypedConstraint** inConstraints, int inConstraintCount,
                                             const btContactSolverInfo& inInfo,
                                             btIDebugDraw* inDebugDraw) override;

 private:
  /// Whether the iterations meet only plain contact and friction rows, in Bullet's own order.
  bool PlainIterations(int inConstraintCount, const btContactSolverInfo& inInfo) const;
  /// Copies the rows and bodies in.
  void Gather();
  /// Hands the applied impulses and delta velocities back to Bullet's rows and bodies.
  void Scatter();
  /// Bullet's record of the iteration the solve ended on.
  void NoteEnd(int inIteration, btCollisionObject** inBodies, int inBodyCount, int inManifoldCount);

  std::vector<PileRow> mContacts;  ///< kept between solves, so that they only ever grow
  std::vector<PileRow> mFrictions;
  std::vector<PileBody> mBodies;
  size_t mContactCount = 0;
  size_t mFrictionCount = 0;
  bool mUnitFactors = false;  ///< every moving body's linear and angular factors are exactly 1
};

}  // namespace velmora::bullet
