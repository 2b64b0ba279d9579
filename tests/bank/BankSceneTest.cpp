/*
 * Runs BuildBank inside a small scene and checks the result from the outside: element positions,
 * initial visibility, and the two buttons that change coins and debt. Stored values have to be put
 * into memoryStore before Open, because the bank reads them while the scene loads. The tests then
 * step frames, press buttons through their onClick bindings and read the outcome from the bank,
 * the panels and the store.
 */
#include <gtest/gtest.h>

#include <string>

#include "bank/CoinHolder.h"
#include "bank/DataDisplay.h"
#include "bank/StoredKeys.h"
#include "content/PanelWidgets.h"
#include "content/SceneBuilders.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

/// The bank's part of the game scene on its own: the controller, the canvas, and what BuildBank adds.
class BankSceneTest : public ::testing::Test {
 protected:
  void Open() {
    test.Load("GameScene", [this](Scene& scene) {
      context = GameSceneContext{};
      context.controller = &scene.CreateObject("GameController");
      context.canvas = &scene.CreateObject("Canvas");
      BuildBank(scene, context);
    });
    bank = context.controller->GetComponent<CoinHolder>();
    display = context.controller->GetComponent<DataDisplay>();
  }
  void Press(Object* inButton) { test.engine->Invoke(inButton->GetUi()->onClick); }

  test::TestEngine test;
  GameSceneContext context;
  CoinHolder* bank = nullptr;
  DataDisplay* display = nullptr;
};

TEST_F(BankSceneTest, EveryElementLiesOnTheCanvasBelowTheBanner) {
  Open();
  int elements = 0;
  test.GetScene().ForEachObject([&](const Object& object) {
    const UiElement* ui = object.GetUi();
    if (ui == nullptr) return;
    ++elements;
    SCOPED_TRACE(object.GetName());
    EXPECT_GE(ui->rect.x, 0.0f);
    EXPECT_LE(ui->rect.x + ui->rect.w, kCanvasWidth);
    EXPECT_GE(ui->rect.y, widget::kBannerStrip);
    EXPECT_LE(ui->rect.y + ui->rect.h, kCanvasHeight);
  });
  // Guards against a loop that passes because it found nothing: six bars of 25 segments alone make
  // 150 elements, so more than 150 must have been checked.
  EXPECT_GT(elements, 6 * DataDisplay::kMaxSegments) << "six bars of 25 segments and more";
}

TEST_F(BankSceneTest, PanelsStartHiddenAndExposeTheirCaptions) {
  Open();
  test.Step();
  for (Object* caption :
       {context.giveMeCoinText, context.okText, context.dataText, context.dataCoinLabelText,
        context.dataDebtLabelText, context.dataGameLabelText, context.repaymentButtonText}) {
    ASSERT_NE(caption, nullptr);
    EXPECT_NE(caption->GetUi(), nullptr);
  }
  EXPECT_FALSE(context.giveMeCoinPanel->IsActive());
  EXPECT_FALSE(context.dataPanel->IsActive());
  EXPECT_EQ(bank->coinAmountText->GetUi()->text, "200");
  for (const std::vector<Object*>* rod : {&display->dataNowRod, &display->data1Rod, &display->data5Rod})
    EXPECT_EQ(rod->size(), static_cast<size_t>(DataDisplay::kMaxSegments));
  EXPECT_EQ(display->data3BonusImage.size(), 3u);
}

TEST_F(BankSceneTest, TheRefillOffersOkLendsAndCloses) {
  test.memoryStore.SetInt(key::kCoinHolder, 1);
  Open();
  bank->ConsumeCoin();
  // The offer comes about a second after the bank runs empty, and 61 frames are just past that
  // second.
  test.Step(61);
  ASSERT_TRUE(context.giveMeCoinPanel->IsActive());
  Press(context.okText);
  // The empty bank borrows one block, so 0 coins and 0 debt become 200 and 200.
  EXPECT_EQ(bank->GetCoinAmount(), 200);
  EXPECT_EQ(bank->GetNumberDebtCoin(), 200);
  EXPECT_FALSE(context.giveMeCoinPanel->IsActive());
}

TEST_F(BankSceneTest, TheDataPanelsRepaymentButtonPaysTheDebt) {
  test.memoryStore.SetInt(key::kCoinHolder, 500);
  test.memoryStore.SetInt(key::kDebtCoin, 200);
  Open();
  context.dataPanel->SetActive(true);
  test.Step();
  ASSERT_TRUE(display->repaymentButton->IsActive());
  Press(display->repaymentButton);
  EXPECT_EQ(bank->GetCoinAmount(), 300);
  // The default of -1 tells a stored zero from a missing key.
  EXPECT_EQ(test.memoryStore.GetInt(key::kDebtCoin, -1), 0);
  // The button's visibility follows the debt when a frame runs, so it needs a step after the
  // payment.
  test.Step();
  EXPECT_FALSE(display->repaymentButton->IsActive());
}

}  // namespace
}  // namespace velmora
