#pragma once

#include <array>
#include <span>

#include "bank/SavedWithBank.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Scene.h"
#include "platform/Store.h"
#include "playfield/Pieces.h"

namespace velmora {

/// One piece of a field the game ships: its kind, where it lies and how it is turned.
struct FieldPiece {
  piece::Kind kind;
  Vec3 position;
  Quat rotation;
};

/// A field as the game ships it: the pieces and where the pusher's stroke stood when they came to rest.
struct ShippedField {
  std::span<const FieldPiece> pieces;
  float pusherAngle = 0.0f;  ///< radians
};

/// Keeps the pieces on the playfield between visits. At creation it reads the kept field, or takes the
/// settled pile when none is kept or the kept one cannot be read (set aside, with one log line), and resumes
/// the pusher's stroke where that field left it; once the pusher stands there, the pieces are laid. The coin
/// bank saves the pieces as they lie with every save of its own, in the same transaction.
class FieldKeeper : public Component, public SavedWithBank {
 public:
  void OnFirstCreate() override;
  void OnFrame() override;
  void WriteWithBank(KeyValueStore& ioStore) override;

  /// Whether the pieces are on the field; until then a save of the bank leaves the kept field as it is.
  bool IsLaid() const { return laidFlg; }

  std::array<TemplateRef, piece::kKindCount> templates;  ///< by piece::Kind
  ShippedField settledPile;                              ///< the field of a first visit
  Object* pusher = nullptr;                              ///< carries the pusher table's `Pusher`
  Vec3 boundsMin{0.0f, 0.0f, 0.0f};  ///< a kept piece outside this box makes the field unreadable
  Vec3 boundsMax{0.0f, 0.0f, 0.0f};

 private:
  /// The kept field, checked piece by piece; false with the reason when it cannot be laid.
  bool ReadKept(std::vector<FieldPiece>& outPieces, float& outPusherAngle, std::string& outReason);
  void Lay();

  std::vector<FieldPiece> toLay;
  bool laidFlg = false;
  int framesBeforeLaying = 1;  ///< the pusher takes its place in the first frame's physics step
};

}  // namespace velmora
