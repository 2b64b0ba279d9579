#pragma once

#include <span>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace velmora::bullet {

/// Hands the awake islands of a world without joints to the solver exactly as Bullet's island manager and
/// its in-place island callback do: the same sleeping states, the same manifolds in the same order, the same
/// batches. The manifolds are sorted with each one's island read once rather than twice per comparison, by
/// the same quicksort, so the order within an island (which the solver's result depends on) stays Bullet's.
class PileIslands {
 public:
  /// Solves the world's contacts for one substep; the unions of the islands are already found.
  void Solve(btDiscreteDynamicsWorld& ioWorld, btContactSolverInfo& ioInfo);

 private:
  struct Keyed {
    int island = 0;
    btPersistentManifold* manifold = nullptr;
  };

  /// Puts islands that are all asleep to sleep, wakes the others, and lists the manifolds the solver needs.
  void Build(btDiscreteDynamicsWorld& ioWorld);
  /// Passes each island that is awake to AddToBatch, with its manifolds.
  void Process(btDiscreteDynamicsWorld& ioWorld, btContactSolverInfo& ioInfo);
  void AddToBatch(int inFirstManifold, int inEndManifold, btDiscreteDynamicsWorld& ioWorld,
                  btContactSolverInfo& ioInfo);
  void SolveBatch(btDiscreteDynamicsWorld& ioWorld, btContactSolverInfo& ioInfo);
  /// Bullet's own quicksort (btAlignedObjectArray::quickSort), on the island read once: the same pivots and
  /// swaps give the same order of manifolds within an island.
  static void SortByIsland(std::span<Keyed> ioItems, int inLow, int inHigh);
  /// What SortByIsland does to a run of manifolds of one island: it compares them all equal.
  static void Scramble(std::span<Keyed> ioItems, int inLow, int inHigh);

  std::vector<Keyed> mManifolds;  ///< those the solver needs, by island
  std::vector<btCollisionObject*> mIslandBodies;
  std::vector<btCollisionObject*> mBatchBodies;
  std::vector<btPersistentManifold*> mBatchManifolds;
};

}  // namespace velmora::bullet
