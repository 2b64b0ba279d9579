#pragma once

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace velmora::bullet {

struct PileRows;
struct PileBody;

/// Bullet's sequential impulse solver with its contact and friction rows set up and solved in SSE2 vector
/// arithmetic. Debian's Bullet is built without its own SSE paths; these rows give bit for bit the results of
/// its scalar ones (the same operations in the same order, on four lanes at a time) in fewer instructions.
/// The rows are compact arrays of our own, set up directly; the solver bodies' velocities are copied in for
/// the iterations and handed back before Bullet's finish reads them. A solve with anything but plain
/// contacts (joints, rolling or anisotropic friction, a contact's own stiffness, a shuffled or interleaved
/// order, two friction directions) is left to Bullet whole. The iterations solve four rows at once, one per
/// lane, in an order that keeps every moving body's rows in turn, which is all their result depends on.
class PileSolver final : public btSequentialImpulseConstraintSolver {
 public:
  /// The fewest rows a solve's iterations take four at a time. Below it, batches fill badly: the rows of a
  /// small island share its few bodies. In the game, solves of 15 to 30 rows filled 1.6 to 2 lanes of 4,
  /// of 63 to 126 rows 3.3, larger ones 3.4 to 4; a batch costs about as much as 2.7 rows solved one at a
  /// time, so it pays from three rows in it.
  static constexpr size_t kBatchedFrom = 64;

  explicit PileSolver(size_t inBatchedFrom = kBatchedFrom);
  ~PileSolver() override;

 protected:
  void convertJoints(btTypedConstraint** inConstraints, int inConstraintCount,
                     const btContactSolverInfo& inInfo) override;
  void convertContacts(btPersistentManifold** inManifolds, int inManifoldCount,
                       const btContactSolverInfo& inInfo) override;
  btScalar solveGroupCacheFriendlyIterations(btCollisionObject** inBodies, int inBodyCount,
                                             btPersistentManifold** inManifolds, int inManifoldCount,
                                             btTypedConstraint** inConstraints, int inConstraintCount,
                                             const btContactSolverInfo& inInfo,
                                             btIDebugDraw* inDebugDraw) override;
  btScalar solveGroupCacheFriendlyFinish(btCollisionObject** inBodies, int inBodyCount,
                                         const btContactSolverInfo& inInfo) override;

 private:
  /// Whether this solve's contacts are all plain, so that the compact rows serve it.
  bool Compact(btPersistentManifold** inManifolds, int inManifoldCount,
               const btContactSolverInfo& inInfo) const;
  void GatherBodies();
  /// Hands the velocities the passes moved back to Bullet's solver bodies.
  void ScatterBodies();
  /// Bullet's record of the iteration the solve ended on.
  void NoteEnd(int inIteration, btCollisionObject** inBodies, int inBodyCount, int inManifoldCount);

  bool mCompact = false;  ///< this solve runs on the compact rows
  int mJointCount = 0;    ///< this solve's constraints other than contacts
  std::unique_ptr<PileRows> mRows;
  std::vector<PileBody> mBodies;
  bool mUnitFactors = false;  ///< every moving body's linear and angular factors are exactly 1
  size_t mBatchedFrom;
};

}  // namespace velmora::bullet
