/*
 * Writes the four headings of the records scene when it starts, taking the row of the current
 * language from a compile-time table.
 */
#include "i18n/TranslationDataScene.h"

#include "i18n/TextTable.h"
#include "i18n/TranslationTitleScene.h"

namespace velmora {

namespace {

struct DataTexts {
  const char* data;
  const char* coin;
  const char* debtCoin;
  const char* game;
};

// Columns follow the field order of DataTexts. The compiler counts the rows but not the strings in
// them: a row one string short would leave game null.
constexpr i18n::PerLanguage<DataTexts> kDataTexts = {{
    {"Data", "Coin", "Debt", "Game"},
    {"データ", "コイン", "借りコイン", "ゲーム数"},
    {"數據", "硬幣", "債務", "遊戲"},
    {"数据", "硬币", "债务", "游戏"},
    {"Datos", "Moneda", "Deuda", "Juego"},
    {"Les données", "Médailles", "Dette", "Jeu"},
    {"Daten", "Münze", "Schuld", "Spiel"},
    {"Dati", "Moneta", "Debito", "Gioco"},
    {"Данные", "Монета", "задолженности", "Игра"},
}};

// The Russian word for debt is long; a smaller font keeps it on its label.
constexpr int kRussianDebtFontSize = 16;

}  // namespace

void TranslationDataScene::OnCreate() {
  const int language = TranslationTitleScene::languageNum;
  if (!i18n::HasTexts(language)) return;
  const DataTexts& texts = kDataTexts.For(language);
  i18n::WriteText(dataText, texts.data);
  i18n::WriteText(coinText, texts.coin);
  // Language 9 passes 16; the other eight pass 0 and keep the scene's size.
  i18n::WriteText(debtCoinText, texts.debtCoin,
                  language == TranslationTitleScene::RU ? kRussianDebtFontSize : 0);
  i18n::WriteText(gameText, texts.game);
}

}  // namespace velmora
