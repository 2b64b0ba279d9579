#include "platform/bullet/PileIslands.h"

#include <cstddef>
#include <utility>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include "platform/Assert.h"
#include "platform/bullet/BulletWorld.h"

namespace velmora::bullet {

namespace {

/// How far ahead the pass over the manifolds reads the bodies: their addresses come from the manifold's line,
/// asked for kManifoldsAhead manifolds ahead, and must have arrived.
constexpr size_t kBodiesAhead = kManifoldsAhead / 2;

/// The lines of the manifold's bodies with the flags, island and activation state that the pass reads.
[[gnu::always_inline]] inline void ReadAheadBodies(const btPersistentManifold& inManifold) {
  for (const btCollisionObject* body : {inManifold.getBody0(), inManifold.getBody1()}) {
    ReadAhead(&(body->*ObjectFields::kIsland));
    ReadAhead(&(body->*ObjectFields::kActivation));
  }
}

/// A manifold belongs to the island of its first body, or of its second if the first is held.
int IslandOf(const btPersistentManifold& inManifold) {
  const int first = inManifold.getBody0()->getIslandTag();
  return first >= 0 ? first : inManifold.getBody1()->getIslandTag();
}

}  // namespace

void PileIslands::SortByIsland(std::span<Keyed> ioItems, int inLow, int inHigh) {
  const int first = ioItems[inLow].island;
  int same = inLow + 1;
  while (same <= inHigh && ioItems[same].island == first)
    ++same;
  if (same > inHigh) {
    Scramble(ioItems, inLow, inHigh);
    return;
  }
  int i = inLow;
  int j = inHigh;
  const int pivot = ioItems[(inLow + inHigh) / 2].island;
  do {
    while (ioItems[i].island < pivot)
      ++i;
    while (pivot < ioItems[j].island)
      --j;
    if (i <= j) {
      std::swap(ioItems[i], ioItems[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (inLow < j) SortByIsland(ioItems, inLow, j);
  if (i < inHigh) SortByIsland(ioItems, i, inHigh);
}

void PileIslands::Scramble(std::span<Keyed> ioItems, int inLow, int inHigh) {
  int i = inLow;
  int j = inHigh;
  do {
    std::swap(ioItems[i], ioItems[j]);
    ++i;
    --j;
  } while (i <= j);
  if (inLow < j) Scramble(ioItems, inLow, j);
  if (i < inHigh) Scramble(ioItems, i, inHigh);
}

void PileIslands::Find(btDiscreteDynamicsWorld& ioWorld) {
  btCollisionObjectArray& objects = ioWorld.getCollisionObjectArray();
  mMovables.clear();
  for (int i = 0; i < objects.size(); ++i) {
    btCollisionObject& body = *objects[i];
    body.setHitFraction(1.0f);
    const auto id = static_cast<size_t>(body.getBroadphaseHandle()->m_uniqueId);
    if (id >= mMerging.size()) mMerging.resize(id + 1, -1);
    if (body.isStaticOrKinematicObject()) {
      body.setIslandTag(-1);
      body.setCompanionId(-2);
      mMerging[id] = -1;
      continue;
    }
    // Bullet tags the body with its element for the unions; here only the unions read it, from mMerging,
    // and the tag is written once, with the island.
    const int element = static_cast<int>(mMovables.size());
    body.setCompanionId(-1);
    mMerging[id] = body.mergesSimulationIslands() ? element : -1;
    mMovables.push_back({&body, i});
  }
  btUnionFind& unions = ioWorld.getSimulationIslandManager()->getUnionFind();
  unions.reset(static_cast<int>(mMovables.size()));
  // The same unions in the same order as Bullet's, so the same root for every island.
  btOverlappingPairCache& cache = *ioWorld.getPairCache();
  const int pairCount = cache.getNumOverlappingPairs();
  const std::span<const btBroadphasePair> pairs(pairCount > 0 ? cache.getOverlappingPairArrayPtr() : nullptr,
                                                static_cast<size_t>(pairCount));
  // Whether a pair merges is a coin toss in a pile: the pairs that do are listed without a branch first.
  mUnions.resize(pairs.size());
  size_t merging = 0;
  for (const btBroadphasePair& pair : pairs) {
    const int a = mMerging[static_cast<size_t>(pair.m_pProxy0->m_uniqueId)];
    const int b = mMerging[static_cast<size_t>(pair.m_pProxy1->m_uniqueId)];
    mUnions[merging] = {a, b};
    merging += (a | b) >= 0 ? 1 : 0;
  }
  for (size_t u = 0; u < merging; ++u)
    unions.unite(mUnions[u].first, mUnions[u].second);
  for (size_t e = 0; e < mMovables.size(); ++e) {
    const int element = static_cast<int>(e);
    mMovables[e].body->setIslandTag(unions.find(element));
    unions.getElement(element).m_sz = mMovables[e].index;
  }
}

void PileIslands::Solve(btDiscreteDynamicsWorld& ioWorld, btContactSolverInfo& ioInfo) {
  VELMORA_ASSERT(ioWorld.getNumConstraints() == 0 &&
                     ioWorld.getSimulationIslandManager()->getSplitIslands() &&
                     !ioWorld.getDispatchInfo().m_deterministicOverlappingPairs,
                 "The pile's islands only do Bullet's split islands of contacts, without joints");
  btConstraintSolver& solver = *ioWorld.getConstraintSolver();
  solver.prepareSolve(ioWorld.getNumCollisionObjects(), ioWorld.getDispatcher()->getNumManifolds());
  mBatchBodies.clear();
  mBatchManifolds.clear();
  Build(ioWorld);
  Process(ioWorld, ioInfo);
  // Bullet hands over what is left, even nothing.
  SolveBatch(ioWorld, ioInfo);
  solver.allSolved(ioInfo, ioWorld.getDebugDrawer());
}

void PileIslands::Build(btDiscreteDynamicsWorld& ioWorld) {
  btUnionFind& unions = ioWorld.getSimulationIslandManager()->getUnionFind();
  btCollisionObjectArray& objects = ioWorld.getCollisionObjectArray();
  unions.sortIslands();
  const int elements = unions.getNumElements();
  for (int start = 0, end = 0; start < elements; start = end) {
    const int island = unions.getElement(start).m_id;
    for (end = start + 1; end < elements && unions.getElement(end).m_id == island; ++end) {
    }
    bool allSleeping = true;
    for (int e = start; e < end && allSleeping; ++e) {
      const btCollisionObject& body = *objects[unions.getElement(e).m_sz];
      const int state = body.getActivationState();
      if (body.getIslandTag() == island && (state == ACTIVE_TAG || state == DISABLE_DEACTIVATION))
        allSleeping = false;
    }
    for (int e = start; e < end; ++e) {
      btCollisionObject& body = *objects[unions.getElement(e).m_sz];
      if (body.getIslandTag() != island) continue;
      if (allSleeping) {
        body.setActivationState(ISLAND_SLEEPING);
      } else if (body.getActivationState() == ISLAND_SLEEPING) {
        body.setActivationState(WANTS_DEACTIVATION);
        body.setDeactivationTime(0.0f);
      }
    }
  }

  btDispatcher& dispatcher = *ioWorld.getDispatcher();
  mManifolds.clear();
  const int count = dispatcher.getNumManifolds();
  const std::span<btPersistentManifold* const> manifolds(
      count > 0 ? dispatcher.getInternalManifoldPointer() : nullptr, static_cast<size_t>(count));
  for (size_t m = 0; m < manifolds.size(); ++m) {
    // Most manifolds are of two frozen pieces, passed over after reading their bodies' states: the wait is
    // for the manifold's line and then for its bodies' lines, each asked for ahead.
    if (m + kManifoldsAhead < manifolds.size()) ReadAheadManifold(*manifolds[m + kManifoldsAhead]);
    if (m + kBodiesAhead < manifolds.size()) ReadAheadBodies(*manifolds[m + kBodiesAhead]);
    btPersistentManifold* manifold = manifolds[m];
    const btCollisionObject& a = *manifold->getBody0();
    const btCollisionObject& b = *manifold->getBody1();
    const bool aSleeps = a.getActivationState() == ISLAND_SLEEPING;
    const bool bSleeps = b.getActivationState() == ISLAND_SLEEPING;
    if (aSleeps && bSleeps) continue;
    // A moving kinematic body does not merge islands but wakes what it touches.
    if (a.isKinematicObject() && !aSleeps && a.hasContactResponse()) b.activate();
    if (b.isKinematicObject() && b.getActivationState() != ISLAND_SLEEPING && b.hasContactResponse())
      a.activate();
    if (dispatcher.needsResponse(&a, &b)) mManifolds.push_back({IslandOf(*manifold), manifold});
  }
  if (mManifolds.size() > 1) SortByIsland(mManifolds, 0, static_cast<int>(mManifolds.size()) - 1);
}

void PileIslands::Process(btDiscreteDynamicsWorld& ioWorld, btContactSolverInfo& ioInfo) {
  btUnionFind& unions = ioWorld.getSimulationIslandManager()->getUnionFind();
  btCollisionObjectArray& objects = ioWorld.getCollisionObjectArray();
  const int elements = unions.getNumElements();
  const int manifolds = static_cast<int>(mManifolds.size());
  int nextManifold = 0;
  for (int start = 0, end = 0; start < elements; start = end) {
    const int island = unions.getElement(start).m_id;
    bool sleeping = true;
    mIslandBodies.clear();
    for (end = start; end < elements && unions.getElement(end).m_id == island; ++end) {
      btCollisionObject* body = objects[unions.getElement(end).m_sz];
      mIslandBodies.push_back(body);
      if (body->isActive()) sleeping = false;
    }
    int endManifold = nextManifold;
    while (endManifold < manifolds && mManifolds[endManifold].island == island)
      ++endManifold;
    if (!sleeping) AddToBatch(nextManifold, endManifold, ioWorld, ioInfo);
    nextManifold = endManifold;
  }
}

void PileIslands::AddToBatch(int inFirstManifold, int inEndManifold, btDiscreteDynamicsWorld& ioWorld,
                             btContactSolverInfo& ioInfo) {
  mBatchBodies.insert(mBatchBodies.end(), mIslandBodies.begin(), mIslandBodies.end());
  for (int m = inFirstManifold; m < inEndManifold; ++m)
    mBatchManifolds.push_back(mManifolds[m].manifold);
  // Bullet gathers small islands into one call of the solver until they hold enough manifolds.
  if (ioInfo.m_minimumSolverBatchSize <= 1 ||
      static_cast<int>(mBatchManifolds.size()) > ioInfo.m_minimumSolverBatchSize)
    SolveBatch(ioWorld, ioInfo);
}

void PileIslands::SolveBatch(btDiscreteDynamicsWorld& ioWorld, btContactSolverInfo& ioInfo) {
  ioWorld.getConstraintSolver()->solveGroup(
      mBatchBodies.empty() ? nullptr : mBatchBodies.data(), static_cast<int>(mBatchBodies.size()),
      mBatchManifolds.empty() ? nullptr : mBatchManifolds.data(), static_cast<int>(mBatchManifolds.size()),
      nullptr, 0, ioInfo, ioWorld.getDebugDrawer(), ioWorld.getDispatcher());
  mBatchBodies.clear();
  mBatchManifolds.clear();
}

}  // namespace velmora::bullet
