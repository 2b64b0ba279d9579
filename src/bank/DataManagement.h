#pragma once

#include "platform/Component.h"

namespace velmora {

/// Lifetime records in the store: total games and bonuses by kind. In the game scene it counts; in the
/// records scene (where its texts are set) it shows the stored values.
class DataManagement : public Component {
 public:
  DataManagement();

  void OnCreate() override;

  /// One game started; the stored total is written at every 20th game of a visit.
  void AddTotalGame();
  /// One bonus of kind 1 bar, 2 seven, 3 second seven, written at once; any other kind only flushes.
  void AddBonusGame(int type);
  /// Deletes the six progress keys without a flush; texts and totals in memory stay as they are.
  void DeleteData();

  // The records scene's texts; absent in the game scene.
  Object* coinText = nullptr;
  Object* debtCoinText = nullptr;
  Object* totalGameText = nullptr;
  Object* barTotalText = nullptr;
  Object* sevenTotalText = nullptr;
  Object* seven1TotalText = nullptr;

 private:
  int count = 0;  ///< games since "TotalGame" was last written in this visit
  int totalGame = 0;
  int barTotal = 0;
  int sevenTotal = 0;
  int seven1Total = 0;
};

}  // namespace velmora
