/*
 * Restores the pieces of the playfield at creation and writes them out again when the bank saves.
 * OnFirstCreate fills `toLay` from the kept or the settled field and sets the pusher's stroke,
 * OnFrame lays the pieces one frame later, and WriteWithBank records the field only once `laidFlg`
 * is set.
 */
#include "playfield/FieldKeeper.h"

#include <cmath>

#include "platform/Assert.h"
#include "platform/Log.h"
#include "playfield/Pusher.h"

namespace velmora {

namespace {

/// More pieces than the field could ever hold: a field this large is damage, not play.
constexpr size_t kMaxKeptPieces = 5000;

bool Finite(Vec3 inValue) {
  return std::isfinite(inValue.x) && std::isfinite(inValue.y) && std::isfinite(inValue.z);
}

bool Inside(Vec3 inValue, Vec3 inMin, Vec3 inMax) {
  return glm::all(glm::greaterThanEqual(inValue, inMin)) && glm::all(glm::lessThanEqual(inValue, inMax));
}

}  // namespace

void FieldKeeper::OnFirstCreate() {
  // The first pass: the bank saves at creation, and what it saves must already be this field.
  VELMORA_ASSERT(pusher != nullptr && pusher->GetComponent<Pusher>() != nullptr,
                 "FieldKeeper.pusher must be the object carrying Pusher");
  float pusherAngle = settledPile.pusherAngle;
  std::string reason;
  if (!ReadKept(toLay, pusherAngle, reason)) {
    // An empty reason means there is no failure to report, so the settled pile is taken without a
    // log line and nothing is set aside.
    if (!reason.empty()) {
      GetLog().Write("The kept playfield could not be read (" + reason +
                     "); it was set aside and the field starts from the settled pile.");
      GetStore().SetFieldAside();
    }
    toLay.assign(settledPile.pieces.begin(), settledPile.pieces.end());
    pusherAngle = settledPile.pusherAngle;
  }
  pusher->GetComponent<Pusher>()->ResumeStrokeAt(pusherAngle);
}

void FieldKeeper::OnFrame() {
  if (laidFlg) return;
  // Starting at 1, the first frame sees 1 > 0 and waits, leaving 0; the second sees 0 > 0 fail and
  // lays the pieces.
  if (framesBeforeLaying-- > 0) return;
  Lay();
}

void FieldKeeper::WriteWithBank(KeyValueStore& ioStore) {
  // Before laying, the scene does not yet hold the field, and saving it would replace the kept
  // pieces with an empty table.
  if (!laidFlg) return;
  StoredField field;
  field.pusherAngle = pusher->GetComponent<Pusher>()->GetStrokeAngle();
  GetScene().ForEachObject([&](const Object& inObject) {
    if (inObject.IsDestroyed() || !piece::IsPiece(inObject.GetTag())) return;
    field.pieces.push_back({inObject.GetTag(), inObject.GetWorldPosition(), inObject.GetWorldRotation()});
  });
  ioStore.SetField(field);
}

bool FieldKeeper::ReadKept(std::vector<FieldPiece>& outPieces, float& outPusherAngle,
                           std::string& outReason) {
  StoredField kept;
  const FieldRead read = GetStore().GetField(kept, outReason);
  if (read != FieldRead::Read) return false;
  if (kept.pieces.size() > kMaxKeptPieces || !std::isfinite(kept.pusherAngle)) {
    outReason = "it holds more than a field";
    return false;
  }
  outPieces.clear();
  for (const StoredPiece& stored : kept.pieces) {
    const piece::KindInfo* kind = piece::Find(stored.kind);
    // A rotation should have length 1. Lengths from 0.5 to 2 are accepted and scaled back to 1
    // below; beyond that the value is taken as damaged, which also rules out dividing by zero.
    const float turn = glm::length(stored.rotation);
    if (kind == nullptr || !Finite(stored.position) || !Inside(stored.position, boundsMin, boundsMax) ||
        !std::isfinite(turn) || turn < 0.5f || turn > 2.0f) {
      outReason = "a piece is of no known kind or lies outside the cabinet";
      outPieces.clear();
      // One bad piece rejects the whole field, and `outPusherAngle` keeps the caller's value.
      return false;
    }
    outPieces.push_back({kind->kind, stored.position, stored.rotation / turn});
  }
  outPusherAngle = kept.pusherAngle;
  return true;
}

void FieldKeeper::Lay() {
  for (const FieldPiece& laid : toLay) {
    const TemplateRef& made = templates[static_cast<size_t>(laid.kind)];
    VELMORA_ASSERT(made != nullptr, "FieldKeeper.templates needs a template for every piece kind");
    GetScene().Instantiate(*made, laid.position, laid.rotation);
  }
  toLay.clear();
  toLay.shrink_to_fit();
  laidFlg = true;
}

}  // namespace velmora
