#pragma once

#include <span>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace velmora::bullet {

/// Hands the awake islands of a world without joints to the solver exactly as Bullet's island manager and
/// its in-place island callback do: the same sleeping states, the same manifolds in the same order, the same
/// batches. The manifolds are sorted with each one's island read once rather than twice per comparison, by
/// the same quicksort, so the order within an island (which the solver's result depends on) stays Bullet's.
class PileIslands {
 public:
  /// Finds the islands of one substep as Bullet's island manager does, to the same union-find and the same
  /// island of every body, in one walk over the bodies where Bullet takes two, and over the pairs without
  /// reading their bodies: most of both are frozen pieces and scenery, which merge nothing.
  void Find(btDiscreteDynamicsWorld& ioWorld);
  /// Solves the world's contacts for one substep, on the islands Find found.
  void Solve(btDiscreteDynamicsWorld& ioWorld, btContactSolverInfo& ioInfo);

 private:
  struct Movable {
    btCollisionObject* body = nullptr;
    int index = 0;  ///< in the world's objects
  };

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

  /// Find's bodies that are neither static nor kinematic, in the world's order: its union-find's elements.
  std::vector<Movable> mMovables;
  /// By broadphase proxy id: the element of the proxy's body if that body merges islands, otherwise -1.
  /// Only the entries of the world's bodies are written, each substep; the pairs read no others.
  std::vector<int> mMerging;
  std::vector<std::pair<int, int>> mUnions;  ///< the elements of each pair that merges, in the pairs' order
  std::vector<Keyed> mManifolds;             ///< those the solver needs, by island
  std::vector<btCollisionObject*> mIslandBodies;
  std::vector<btCollisionObject*> mBatchBodies;
  std::vector<btPersistentManifold*> mBatchManifolds;
};

}  // namespace velmora::bullet
