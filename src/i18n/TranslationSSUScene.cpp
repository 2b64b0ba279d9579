/*
 * Writes the title and three headings of the credits scene when it starts, taking the row of the
 * current language from a compile-time table.
 */
#include "i18n/TranslationSSUScene.h"

#include "i18n/TextTable.h"
#include "i18n/TranslationTitleScene.h"

namespace velmora {

namespace {

struct SsuTexts {
  const char* title;
  const char* subTitle1;
  const char* subTitle2;
  const char* subTitle3;
};

// Rows go by language number, columns by the field order of SsuTexts. All fields have one type, so
// swapped strings compile and appear under the wrong heading.
constexpr i18n::PerLanguage<SsuTexts> kSsuTexts = {{
    {"Sound source used", "Coin Sound", "Bonus Sound", "Other Sounds"},
    {"使用音源", "コイン効果音", "ボーナス効果音", "その他の効果音"},
    {"使用的聲源", "投幣音效", "額外的聲音效果", "其他音效"},
    {"使用的声源", "投币音效", "额外的声音效果", "其他音效"},
    {"Fuente de sonido utilizada", "Efecto de sonido de moneda", "efecto de sonido extra",
     "Otros efectos de sonido"},
    {"Source sonore utilisée", "Effet sonore médaille", "effet sonore bonus", "Autres effets sonores"},
    {"Tonquelle verwendet", "Medaille Soundeffekt", "Bonus-Soundeffekt", "Andere Soundeffekte"},
    {"Fonte sonora utilizzata", "Effetti sonori della medaglia", "effetto sonoro bonus",
     "Altri effetti sonori"},
    {"Используемый источник звука", "Медаль звуковой эффект", "бонусный звуковой эффект",
     "Другие звуковые эффекты"},
}};

}  // namespace

void TranslationSSUScene::OnCreate() {
  const int language = TranslationTitleScene::languageNum;
  // Has to precede For, which does no range check; any other number leaves the scene's own texts.
  if (!i18n::HasTexts(language)) return;
  const SsuTexts& texts = kSsuTexts.For(language);
  i18n::WriteText(titleText, texts.title);
  i18n::WriteText(subTitle1Text, texts.subTitle1);
  i18n::WriteText(subTitle2Text, texts.subTitle2);
  i18n::WriteText(subTitle3Text, texts.subTitle3);
}

}  // namespace velmora
