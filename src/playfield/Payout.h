#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Scene.h"

namespace velmora {

/// Turns won prizes into pieces: each frame at most one coin from each of the two chutes, one green gem and
/// one red gem, until the counts are used up.
class Payout : public Component {
 public:
  void OnFrame() override;

  /// Sets the coin units still to pay (two coins each); replaces what was pending.
  void CoinPayout(int inCoinAmount);
  /// Sets the green gems still to pay; replaces what was pending.
  void GreenGemPayout(int inGemAmount);
  /// Sets the red gems still to pay; replaces what was pending.
  void RedGemPayout(int inGemAmount);

  TemplateRef coinTemplate;
  std::vector<TemplateRef> redGemTemplates;
  std::vector<TemplateRef> greenGemTemplates;
  std::vector<Object*> paymentArea;  ///< the two chutes; entries 0 and 1 give the spawn positions
  float shotSpeed = 10.0f;           ///< force along the spawner's forward axis, for one physics step
  float shotTorque = 10.0f;          ///< torque about the vertical axis, for one physics step

 private:
  void PayGem(int& ioPending, const std::vector<TemplateRef>& inTemplates);
  void Launch(const ObjectTemplate& inTemplate, Vec3 inPosition);

  int coinAmount = 0;
  int greenGemPayout = 0;
  int redGemPayout = 0;
};

}  // namespace velmora
