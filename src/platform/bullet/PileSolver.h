#pragma once

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

#include <memory>
#include <span>
#include <vector>

namespace velmora::bullet {

struct PileBatches;
struct PileBody;

/// Bullet's sequential impulse solver with its contact and friction rows set up and solved in SSE2 vector
/// arithmetic. Debian's Bullet is built without its own SSE paths; these rows give bit for bit the results of
/// its scalar ones (the same operations in the same order, each row in a lane of its own) in fewer
/// instructions. The rows are scheduled first, from their points' bodies alone, into batches of four that
/// share no moving body and keep every moving body's rows in turn, which is all their result depends on;
/// then they are set up four at a time straight into those batches, which the split impulse's pass and the
/// iterations solve four at a time. The island's solver bodies are made as Bullet makes them, with the
/// implicit gyroscopic step of four bodies at a time. The solver bodies' velocities are copied in for the
/// set-up's warm start and the passes and handed back before Bullet's finish reads them. A solve with
/// anything but plain contacts (joints, rolling or anisotropic friction, a contact's own stiffness, linear or
/// angular factors other than 1, a shuffled or interleaved order, two friction directions) is left to Bullet
/// whole.
class PileSolver final : public btSequentialImpulseConstraintSolver {
 public:
  PileSolver();
  ~PileSolver() override;

 protected:
  void convertBodies(btCollisionObject** inBodies, int inBodyCount,
                     const btContactSolverInfo& inInfo) override;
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
  /// Whether the solver's settings and the solve's joints let the batches serve it.
  bool PlainSettings(const btContactSolverInfo& inInfo) const;
  /// Bullet's solver bodies for the manifolds' bodies, in Bullet's order, and the schedule of their rows;
  /// whether every manifold and point is one the batches serve.
  bool ScheduleRows(btPersistentManifold** inManifolds, int inManifoldCount,
                    const btContactSolverInfo& inInfo);
  /// Bullet's implicit gyroscopic impulses in body space, four bodies at a time.
  void AddGyroscopicImpulses(std::span<const int> inBodies, btScalar inStep);
  /// Bullet's getOrInitSolverBody for a body of the island, with initSolverBody inline.
  int SolverBodyOf(btCollisionObject& ioBody, btScalar inTimeStep);
  /// The compact copies of the solver bodies and what the set-up reads of those made since the island's;
  /// whether every factor is 1.
  bool GatherBodies();
  /// The scheduled rows, four at a time, with the warm start's impulses on the compact bodies.
  void SetUpRows(const btContactSolverInfo& inInfo);
  /// Hands the velocities the passes moved back to Bullet's solver bodies.
  void ScatterBodies();
  /// Bullet's record of the iteration the solve ended on.
  void NoteEnd(int inIteration, btCollisionObject** inBodies, int inBodyCount, int inManifoldCount);

  bool mCompact = false;  ///< this solve runs on the batches
  int mJointCount = 0;    ///< this solve's constraints other than contacts
  std::unique_ptr<PileBatches> mBatches;
  std::vector<PileBody> mBodies;
};

}  // namespace velmora::bullet
