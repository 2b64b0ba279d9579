#include <cmath>
#include <iterator>
#include <numbers>
#include <string>

#include "content/Meshes.h"
#include "content/PlayfieldLayout.h"
#include "content/SceneBuilders.h"
#include "content/SettledPile.h"
#include "content/sounds/Sounds.h"
#include "playfield/CoinDestroyer.h"
#include "playfield/Destroyer.h"
#include "playfield/FieldKeeper.h"
#include "playfield/LeverOnZone.h"
#include "playfield/MovingWall.h"
#include "playfield/ParticleDestroy.h"
#include "playfield/Payout.h"
#include "playfield/Pusher.h"
#include "playfield/Shooter.h"
#include "playfield/TopBoard.h"

namespace velmora {

namespace {

using namespace playfield;

constexpr float kPocketWallThickness = 0.2f;
/// The pocket's outer walls end level with the volumes' tops: a piece resting on one is inside a volume and
/// taken, so no ledge can hold it outside.
constexpr float kLipTop = kDropTop;
constexpr float kChuteWallThickness = 0.1f;
constexpr float kMovingWallInset = 0.005f;  ///< hidden just inside the side wall's faces at rest

/// A box given by its two corners, as a body of the given type; drawn when a material is given.
Object& AddBlock(Scene& ioScene, std::string inName, Vec3 inMin, Vec3 inMax, BodyType inType,
                 const MaterialRef& inMaterial) {
  Object& block = ioScene.CreateObject(std::move(inName));
  block.SetLocalPosition((inMin + inMax) * 0.5f);
  BodyDef body;
  body.type = inType;
  body.shape.halfExtents = (inMax - inMin) * 0.5f;
  block.SetBody(body);
  if (inMaterial) {
    block.SetRenderable(mesh::kBox, inMaterial);
    block.SetLocalScale(inMax - inMin);
  }
  return block;
}

/// An invisible trigger volume between two corners.
Object& AddVolume(Scene& ioScene, std::string inName, Vec3 inMin, Vec3 inMax) {
  Object& volume = ioScene.CreateObject(std::move(inName));
  volume.SetLocalPosition((inMin + inMax) * 0.5f);
  BodyDef body;
  body.isTrigger = true;
  body.shape.halfExtents = (inMax - inMin) * 0.5f;
  volume.SetBody(body);
  return volume;
}

/// A visual part without a body.
Object& AddLook(Scene& ioScene, std::string inName, const char* inMesh, Vec3 inPosition, Vec3 inScale,
                const MaterialRef& inMaterial) {
  Object& look = ioScene.CreateObject(std::move(inName));
  look.SetLocalPosition(inPosition);
  look.SetLocalScale(inScale);
  look.SetRenderable(inMesh, inMaterial);
  return look;
}

/// How a piece of one kind is built: its body, and the mesh that draws it.
struct PieceLook {
  piece::Kind kind;
  ShapeType shape;
  Vec3 halfExtents;  ///< of the body
  float mass;
  const char* mesh;
  float meshScale;  ///< the mesh's size against its unit shape
  Color main;
  Color emission;
};

// One row per piece kind, in the order of piece::kKinds. No part of the game makes fruit pieces; their rows
// let a kept field hold any kind the pockets take.
constexpr Color kNoGlow{0.0f, 0.0f, 0.0f, 1.0f};
constexpr PieceLook kPieceLooks[] = {
    {.kind = piece::Kind::Coin,
     .shape = ShapeType::Cylinder,
     .halfExtents = {kCoinRadius, kCoinHalfHeight, kCoinRadius},
     .mass = kCoinMass,
     .mesh = mesh::kCoin,
     .meshScale = 1.0f,
     .main = {1.0f, 0.8f, 0.3f, 1.0f},
     .emission = {0.12f, 0.08f, 0.0f, 1.0f}},
    {.kind = piece::Kind::GreenGem,
     .shape = ShapeType::Box,
     .halfExtents = kGemHalfExtents,
     .mass = kGemMass,
     .mesh = mesh::kGem,
     .meshScale = 1.0f,
     .main = {0.15f, 0.9f, 0.35f, 1.0f},
     .emission = {0.0f, 0.25f, 0.05f, 1.0f}},
    {.kind = piece::Kind::RedGem,
     .shape = ShapeType::Box,
     .halfExtents = kGemHalfExtents,
     .mass = kGemMass,
     .mesh = mesh::kGem,
     .meshScale = 1.0f,
     .main = {0.95f, 0.1f, 0.15f, 1.0f},
     .emission = {0.25f, 0.0f, 0.02f, 1.0f}},
    {.kind = piece::Kind::WaterMelon,
     .shape = ShapeType::Box,
     .halfExtents = kFruitHalfExtents,
     .mass = kFruitMass,
     .mesh = mesh::kWatermelon,
     .meshScale = 2.0f * kFruitHalfExtents.x,
     .main = {1.0f, 1.0f, 1.0f, 1.0f},
     .emission = kNoGlow},
    {.kind = piece::Kind::Cherries,
     .shape = ShapeType::Box,
     .halfExtents = kFruitHalfExtents,
     .mass = kFruitMass,
     .mesh = mesh::kCherries,
     .meshScale = 2.0f * kFruitHalfExtents.y,
     .main = {1.0f, 1.0f, 1.0f, 1.0f},
     .emission = kNoGlow},
};
static_assert(std::size(kPieceLooks) == piece::kKindCount, "one row of kPieceLooks per piece::Kind");

TemplateRef PieceTemplate(const PieceLook& inLook) {
  BodyDef body;
  body.type = BodyType::Dynamic;
  body.shape.type = inLook.shape;
  body.shape.halfExtents = inLook.halfExtents;
  body.mass = inLook.mass;
  body.friction = kPieceFriction;
  body.restitution = kPieceRestitution;
  const MaterialRef material = MakeMaterial(inLook.main, inLook.emission);
  const std::string tag(piece::Of(inLook.kind).tag);
  const Vec3 scale(inLook.meshScale);
  const char* mesh = inLook.mesh;
  // The tag is the template's name: the pockets and the start hole tell pieces apart by it.
  return MakeTemplate(tag, [tag, body, mesh, scale, material](Object& ioPiece) {
    ioPiece.SetTag(tag);
    ioPiece.SetBody(body);
    ioPiece.SetRenderable(mesh, material);
    ioPiece.SetLocalScale(scale);
  });
}

TemplateRef EffectTemplate(std::string inName, std::string inEffect, Color inColor) {
  return MakeTemplate(std::move(inName), [inEffect, inColor](Object& ioEffect) {
    ParticleSystem particles;
    particles.effect = inEffect;
    particles.duration = 1.5f;  // s: long enough to catch the eye
    particles.color = inColor;
    ioEffect.SetParticles(particles);
    ioEffect.AddComponent<ParticleDestroy>();
  });
}

void MakeTemplates(GameSceneContext& ioContext) {
  for (const PieceLook& look : kPieceLooks)
    ioContext.pieceTemplates[static_cast<size_t>(look.kind)] = PieceTemplate(look);
  ioContext.redParticleTemplate = EffectTemplate("RedParticle", "red", {1.0f, 0.15f, 0.1f, 1.0f});
  ioContext.starParticleTemplate = EffectTemplate("StarParticle", "star", {1.0f, 0.9f, 0.3f, 1.0f});
}

void BuildFloorAndWalls(Scene& ioScene) {
  const MaterialRef floor = MakeMaterial({0.16f, 0.19f, 0.27f, 1.0f});
  const float hw = kFieldHalfWidth;
  // The boxes around the start hole, their tops flush.
  AddBlock(ioScene, "FloorFront", {-hw, kFloorBottom, kFrontEdgeZ}, {hw, kFloorTop, kStartHoleFrontZ},
           BodyType::Static, floor);
  AddBlock(ioScene, "FloorLeft", {-hw, kFloorBottom, kStartHoleFrontZ},
           {kStartHoleMinX, kFloorTop, kStartHoleBackZ}, BodyType::Static, floor);
  AddBlock(ioScene, "FloorRight", {kStartHoleMaxX, kFloorBottom, kStartHoleFrontZ},
           {hw, kFloorTop, kStartHoleBackZ}, BodyType::Static, floor);
  AddBlock(ioScene, "FloorBack", {-hw, kFloorBottom, kStartHoleBackZ}, {hw, kFloorTop, kBackZ},
           BodyType::Static, floor);

  const MaterialRef acrylic = MakeMaterial({0.7f, 0.85f, 1.0f, 0.25f});
  AddBlock(ioScene, "SideWallLeft", {-hw - kWallThickness, kWallBottom, kSideDropZ}, {-hw, kWallTop, kBackZ},
           BodyType::Static, acrylic);
  AddBlock(ioScene, "SideWallRight", {hw, kWallBottom, kSideDropZ}, {hw + kWallThickness, kWallTop, kBackZ},
           BodyType::Static, acrylic);
  AddBlock(ioScene, "BackWall", {-hw - kWallThickness, kBackWallBottom, kBackWallZ},
           {hw + kWallThickness, kBackWallTop, kBackZ}, BodyType::Static,
           MakeMaterial({0.45f, 0.08f, 0.12f, 1.0f}));
}

Object& BuildPusher(Scene& ioScene) {
  const float hw = kFieldHalfWidth + kPusherOverlap;
  Object& table = AddBlock(ioScene, "Pusher", {-hw, kPusherBottom, kPusherFrontZ},
                           {hw, kPusherTop, kPusherFrontZ + kPusherDepth}, BodyType::Kinematic,
                           MakeMaterial({0.75f, 0.78f, 0.84f, 1.0f}));
  Pusher& pusher = table.AddComponent<Pusher>();
  pusher.amplitude = kPusherAmplitude;
  pusher.speed = kPusherSpeed;
  return table;
}

// The pieces on the field are kept between visits; a first visit finds the settled pile.
void BuildKeptField(GameSceneContext& ioContext, Object& inPusher) {
  FieldKeeper& keeper = ioContext.controller->AddComponent<FieldKeeper>();
  keeper.templates = ioContext.pieceTemplates;
  keeper.settledPile = SettledPile();
  keeper.pusher = &inPusher;
  keeper.boundsMin = kCabinetMin;
  keeper.boundsMax = kCabinetMax;
}

void BuildUpperBoard(Scene& ioScene) {
  // The board's top face runs from its low edge up into the back wall.
  const Vec3 up{0.0f, std::sin(kBoardAngle), std::cos(kBoardAngle)};
  const Vec3 normal{0.0f, std::cos(kBoardAngle), -std::sin(kBoardAngle)};
  const Vec3 low{0.0f, kBoardLowY, kBoardLowZ};
  const Vec3 size{2.0f * (kFieldHalfWidth + kPusherOverlap), kBoardThickness, kBoardLength};
  Object& board = ioScene.CreateObject("TopBoard");
  board.SetLocalPosition(low + up * (kBoardLength * 0.5f) - normal * (kBoardThickness * 0.5f));
  board.SetLocalRotation(glm::angleAxis(-kBoardAngle, Vec3(1.0f, 0.0f, 0.0f)));
  board.SetLocalScale(size);
  board.SetRenderable(mesh::kBox, MakeMaterial({0.16f, 0.32f, 0.72f, 1.0f}));
  BodyDef body;
  body.shape.halfExtents = size * 0.5f;
  body.friction = kBoardFriction;
  body.reportCollisions = true;
  board.SetBody(body);
  board.AddSoundSource();
  TopBoard& topBoard = board.AddComponent<TopBoard>();
  topBoard.coinSe1 = GetSound("coin_strike1");
  topBoard.coinSe2 = GetSound("coin_strike2");
  topBoard.coinSe3 = GetSound("coin_strike3");
}

void BuildPockets(Scene& ioScene, GameSceneContext& ioContext) {
  const float hw = kFieldHalfWidth;
  const float outer = hw + kGutterWidth;
  const float front = kFrontEdgeZ - kPocketDepth;
  const MaterialRef dark = MakeMaterial({0.08f, 0.08f, 0.1f, 1.0f});

  Object& pocket =
      AddVolume(ioScene, "WinningPocket", {-hw, kDropBottom, front}, {hw, kDropTop, kFrontEdgeZ});
  pocket.AddSoundSource();
  CoinDestroyer& destroyer = pocket.AddComponent<CoinDestroyer>();
  destroyer.coinHolder = ioContext.controller;
  destroyer.reward = 1;
  destroyer.getSe = {GetSound("pocket1"), GetSound("pocket2"), GetSound("pocket3")};

  AddVolume(ioScene, "SideDropLeft", {-outer, kDropBottom, front}, {-hw, kDropTop, kSideDropZ})
      .AddComponent<Destroyer>();
  AddVolume(ioScene, "SideDropRight", {hw, kDropBottom, front}, {outer, kDropTop, kSideDropZ})
      .AddComponent<Destroyer>();

  // The pocket's box: an outer lip in front and at the sides, the back of the side drops under the walls'
  // ends, and a tray under everything. The pocket and the drops meet without a divider, whose top would be a
  // ledge at the front corners; a piece is taken by the first volume it falls into.
  const float t = kPocketWallThickness;
  AddBlock(ioScene, "PocketFront", {-outer - t, kCatchTop, front - t}, {outer + t, kLipTop, front},
           BodyType::Static, dark);
  AddBlock(ioScene, "GutterLeft", {-outer - t, kCatchTop, front}, {-outer, kLipTop, kSideDropZ + t},
           BodyType::Static, dark);
  AddBlock(ioScene, "GutterRight", {outer, kCatchTop, front}, {outer + t, kLipTop, kSideDropZ + t},
           BodyType::Static, dark);
  AddBlock(ioScene, "GutterBackLeft", {-outer, kCatchTop, kSideDropZ}, {-hw, kWallBottom, kSideDropZ + t},
           BodyType::Static, dark);
  AddBlock(ioScene, "GutterBackRight", {hw, kCatchTop, kSideDropZ}, {outer, kWallBottom, kSideDropZ + t},
           BodyType::Static, dark);
  // Glass closes the cabinet in front of the pocket, beside the side drops and on top; it is not drawn, the
  // camera looks through it.
  const float glassTop = kWallTop + kGlassThickness;
  AddBlock(ioScene, "FrontGlass", {-outer - t, kLipTop, front - t}, {outer + t, glassTop, front},
           BodyType::Static, nullptr);
  AddBlock(ioScene, "SideGlassLeft", {-outer - t, kLipTop, front}, {-outer, glassTop, kSideDropZ + t},
           BodyType::Static, nullptr);
  AddBlock(ioScene, "SideGlassRight", {outer, kLipTop, front}, {outer + t, glassTop, kSideDropZ + t},
           BodyType::Static, nullptr);
  AddBlock(ioScene, "TopGlass", {-outer - t, kWallTop, front - t}, {outer + t, glassTop, kBackZ},
           BodyType::Static, nullptr);
  AddBlock(ioScene, "CatchTray", {-outer - t, kCatchTop - 0.3f, front - t}, {outer + t, kCatchTop, kBackZ},
           BodyType::Static, dark);
}

void BuildStartHole(Scene& ioScene, GameSceneContext& ioContext) {
  const float left = kStartHoleMinX;
  const float right = kStartHoleMaxX;
  Object& zone = AddVolume(ioScene, "StartHole", {left, kStartZoneBottom, kStartHoleFrontZ},
                           {right, kStartZoneTop, kStartHoleBackZ});
  zone.AddComponent<LeverOnZone>().gameController = ioContext.controller;

  // A chute under the slot leads every piece that passed into a bin that takes it.
  const MaterialRef dark = MakeMaterial({0.05f, 0.05f, 0.07f, 1.0f});
  const float c = kChuteWallThickness;
  const float top = kFloorBottom + 0.05f;
  AddBlock(ioScene, "StartChuteLeft", {left - c, kCatchTop, kStartHoleFrontZ - c},
           {left, top, kStartHoleBackZ + c}, BodyType::Static, dark);
  AddBlock(ioScene, "StartChuteRight", {right, kCatchTop, kStartHoleFrontZ - c},
           {right + c, top, kStartHoleBackZ + c}, BodyType::Static, dark);
  AddBlock(ioScene, "StartChuteFront", {left, kCatchTop, kStartHoleFrontZ - c},
           {right, top, kStartHoleFrontZ}, BodyType::Static, dark);
  AddBlock(ioScene, "StartChuteBack", {left, kCatchTop, kStartHoleBackZ}, {right, top, kStartHoleBackZ + c},
           BodyType::Static, dark);
  AddVolume(ioScene, "StartBin", {left, kDropBottom, kStartHoleFrontZ},
            {right, kStartBinTop, kStartHoleBackZ})
      .AddComponent<Destroyer>();
}

void BuildMovingWalls(Scene& ioScene, GameSceneContext& ioContext) {
  const MaterialRef gold = MakeMaterial({0.95f, 0.75f, 0.2f, 1.0f}, {0.2f, 0.14f, 0.0f, 1.0f});
  const float inner = kFieldHalfWidth + kMovingWallInset;
  const float outer = kFieldHalfWidth + kWallThickness - kMovingWallInset;
  const float top = kWallTop - kMovingWallInset;
  MovingWall& wall = ioContext.controller->AddComponent<MovingWall>();
  // Out, they reach below the floor's top, as the fixed walls do, but stay above the side drops' volumes.
  wall.movingWall = {
      &AddBlock(ioScene, "MovingWallLeft", {-outer, kDropTop + 0.05f, kMovingWallFrontZ},
                {-inner, top, kMovingWallBackZ}, BodyType::Kinematic, gold),
      &AddBlock(ioScene, "MovingWallRight", {inner, kDropTop + 0.05f, kMovingWallFrontZ},
                {outer, top, kMovingWallBackZ}, BodyType::Kinematic, gold),
  };
  wall.speed = kMovingWallSpeed;
}

void BuildShooterAndChutes(Scene& ioScene, GameSceneContext& ioContext) {
  Object& drop = ioScene.CreateObject("Shooter");
  drop.SetLocalPosition(kShooterPosition);
  // Turned to face the player: the push sends coins forward, off the upper board toward the pile.
  drop.SetLocalRotation(glm::angleAxis(std::numbers::pi_v<float>, Vec3(0.0f, 1.0f, 0.0f)));
  drop.AddSoundSource().clip = GetSound("coin_drop");
  Shooter& shooter = drop.AddComponent<Shooter>();
  shooter.coinTemplate = ioContext.PieceTemplate(piece::Kind::Coin);
  shooter.shotSpeed = kShotSpeed;
  shooter.shotTorque = kShotTorque;
  shooter.baseWidth = kShooterBaseWidth;
  shooter.coinHolder = ioContext.controller;
  const MaterialRef metal = MakeMaterial({0.55f, 0.57f, 0.62f, 1.0f});
  AddLook(ioScene, "ShooterRail", mesh::kBox, kShooterPosition + Vec3(0.0f, 0.2f, 0.0f),
          {kShooterBaseWidth + 0.8f, 0.08f, 0.3f}, metal);

  Payout& payout = ioContext.controller->AddComponent<Payout>();
  payout.coinTemplate = ioContext.PieceTemplate(piece::Kind::Coin);
  payout.greenGemTemplates = {ioContext.PieceTemplate(piece::Kind::GreenGem)};
  payout.redGemTemplates = {ioContext.PieceTemplate(piece::Kind::RedGem)};
  for (int i = 0; i < 2; ++i) {
    const std::string name = "PaymentArea" + std::to_string(i + 1);
    Object& chute = ioScene.CreateObject(name);
    chute.SetLocalPosition(kChutePositions[i]);
    payout.paymentArea.push_back(&chute);
    AddLook(ioScene, name + "Tube", mesh::kCylinder, kChutePositions[i] + Vec3(0.0f, 0.45f, 0.0f),
            {0.8f, 0.5f, 0.8f}, metal);
  }
}

}  // namespace

void BuildPlayfield(Scene& ioScene, GameSceneContext& ioContext) {
  MakeTemplates(ioContext);
  BuildFloorAndWalls(ioScene);
  BuildKeptField(ioContext, BuildPusher(ioScene));
  BuildUpperBoard(ioScene);
  BuildPockets(ioScene, ioContext);
  BuildStartHole(ioScene, ioContext);
  BuildMovingWalls(ioScene, ioContext);
  BuildShooterAndChutes(ioScene, ioContext);
}

}  // namespace velmora
