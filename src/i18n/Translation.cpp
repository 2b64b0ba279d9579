/*
 * Puts the game scene's captions into its UI texts once, when the scene starts. The texts are
 * compile-time rows that pair nine strings with nine font sizes; OnCreate takes the number in
 * TranslationTitleScene::languageNum and sends each field with its row through Write, which picks
 * string and size by that number. Nothing here watches the number afterwards, so a language
 * changed later shows only when this component is created again. Null fields are skipped, and a
 * number without texts leaves the whole scene as it was built.
 */
#include "i18n/Translation.h"

#include <span>

#include "i18n/TextTable.h"
#include "i18n/TranslationTitleScene.h"

namespace velmora {

namespace {

/// One caption in every language, with the font size each needs (0 keeps the scene's).
struct TextRow {
  // No entry may be null: WriteText takes a std::string_view, whose constructor reads the
  // characters up to the closing zero.
  i18n::PerLanguage<const char*> text;
  // Each size belongs to the string at the same position in text. Only the length of the two lists
  // is checked, so swapped entries compile and give a language the wrong string or size.
  i18n::PerLanguage<int> fontSize;
};

// The order is that of the language numbers: English, Japanese, traditional Chinese, simplified
// Chinese, Spanish, French, German, Italian, Russian. Language 7, for instance, reads index 6 of
// both lists: the German question and size 0.
constexpr TextRow kGoToMainMenu = {
    {"Exit game and return to main menu?", "ゲームを終了してメインメニューに戻りますか？",
     "退出遊戲並返回主菜單？", "退出游戏并返回主菜单？", "¿Salir del juego y volver al menú principal?",
     "Quitter le jeu et revenir au menu principal?", "Spiel beenden und zum Hauptmenü zurückkehren?",
     "Esci dal gioco e ritorna al menu principale?", "Выйти из игры и вернуться в главное меню?"},
    {0, 0, 0, 0, 0, 0, 0, 0, 0}};
constexpr TextRow kYes = {{"Yes", "はい", "是", "是", "si", "Oui", "Ja", "sì", "да"},
                          {0, 0, 0, 0, 0, 0, 0, 0, 0}};
constexpr TextRow kNo = {{"No", "いいえ", "沒有", "没有", "No", "non", "Nein", "no", "нет"},
                         {0, 0, 0, 0, 0, 0, 0, 0, 0}};
// The amount 200 is written out in all nine strings, so a different refill means editing each of
// them. The line breaks are part of the text.
constexpr TextRow kGiveMeCoin = {
    {"Sorry!!\nThere are no coins.\nReplenish 200 coins.", "コインがなくなった。\n200コイン補充します。",
     "抱歉！\n沒有硬幣\n補充200個硬幣。", "抱歉！\n没有硬币\n补充200个硬币。",
     "Las monedas se han ido.\nAgrega 200 monedas.", "Les pièces ont disparu.\nAjoutez 200 pièces.",
     "Münzen sind weg.\nFügen Sie 200 Münzen hinzu.", "Le monete sono sparite.\nAggiungi 200 monete.",
     "Монеты ушли.\nДобавьте 200 монет."},
    {0, 0, 0, 0, 0, 0, 0, 0, 0}};
// The 26 stands in ninth place, so only the Russian word, much longer than "OK", gets its own
// size.
constexpr TextRow kOk = {{"OK", "OK", "好", "好", "OK", "OK", "OK", "bene", "понимание"},
                         {0, 0, 0, 0, 0, 0, 0, 0, 26}};
// The words of this row and of kCoin, kDebtCoin and kGame also stand in kDataTexts for the records
// scene; a changed wording belongs in both places.
constexpr TextRow kData = {
    {"Data", "データ", "數據", "数据", "Datos", "Les données", "Daten", "Dati", "Данные"},
    {0, 0, 0, 0, 0, 0, 0, 0, 0}};
constexpr TextRow kCoin = {
    {"Coin", "コイン", "硬幣", "硬币", "Moneda", "Médailles", "Münze", "Moneta", "Монета"},
    {0, 0, 0, 0, 0, 0, 0, 0, 0}};
// Russian takes size 16, the same value as kRussianDebtFontSize in the records scene.
constexpr TextRow kDebtCoin = {
    {"Debt", "借りコイン", "債務", "债务", "Deuda", "Dette", "Schuld", "Debito", "задолженности"},
    {0, 0, 0, 0, 0, 0, 0, 0, 16}};
// OnCreate writes this row to two objects, so a new wording changes the data panel and the count
// label together.
constexpr TextRow kGame = {{"Game", "ゲーム数", "遊戲", "游戏", "Juego", "Jeu", "Spiel", "Gioco", "Игра"},
                           {0, 0, 0, 0, 0, 0, 0, 0, 0}};
// French gets size 13 and German 18; the other seven languages keep the scene's size.
constexpr TextRow kRepaymentButton = {{"Repayment", "返済", "還款", "还款", "Reembolso", "Remboursement",
                                       "Rückzahlung", "Rimborso", "погашение"},
                                      {0, 0, 0, 0, 0, 13, 18, 0, 0}};
// The sizes are for French (34), German (35) and Italian (35).
constexpr TextRow kSetting = {
    {"Game Settings", "ゲーム設定", "遊戲設定", "游戏设定", "Ajustes del juego", "Paramètres du jeu",
     "Spieleinstellungen", "Impostazioni del gioco", "Настройки игры"},
    {0, 0, 0, 0, 0, 34, 35, 35, 0}};
// Spanish (18) and Russian (16) have their own sizes, the same pair as in kSeVolume.
constexpr TextRow kDistanceToMachine = {
    {"Distance to machine", "ゲーム機との距離", "距遊戲機的距離", "距游戏机的距离",
     "Distancia a la consola de juegos", "Distance à la console de jeu", "Entfernung zur Spielekonsole",
     "Distanza dalla console di gioco", "Расстояние до игровой приставки"},
    {0, 0, 0, 0, 18, 0, 0, 0, 16}};
constexpr TextRow kFar = {
    {"Far", "遠い", "遙遠的", "遥远的", "Distante", "Éloigné", "Fern", "lontano", "отдаленный"},
    {0, 0, 0, 0, 0, 0, 0, 0, 0}};
constexpr TextRow kNear = {
    {"Near", "近い", "近處", "近处", "Cerca de", "Proche", "In der Nähe", "vicino", "возле"},
    {0, 0, 0, 0, 0, 0, 0, 0, 0}};
constexpr TextRow kLightIntensity = {
    {"Light intensity", "発光強さ", "發光強度", "发光强度", "Intensidad luminosa", "Intensité lumineuse",
     "Lichtstärke", "Intensità luminosa", "Сила света"},
    {0, 0, 0, 0, 0, 0, 0, 0, 0}};
// Kept apart from kSeLow although English says "Low" in both: here the word means weak (弱,
// "Faible"), there it means small (小, "Petit"). One shared row would be wrong in the other
// languages.
constexpr TextRow kLightLow = {{"Low", "弱", "弱", "弱", "Débil", "Faible", "Schwach", "debole", "слабый"},
                               {0, 0, 0, 0, 0, 0, 0, 0, 0}};
// Strong, as light is; kSeHigh says large instead, for the same reason as with the two "Low" rows.
constexpr TextRow kLightHigh = {
    {"High", "強", "強壯的", "强壮的", "Fuerte", "Fort", "Stark", "forza", "сильный"},
    {0, 0, 0, 0, 0, 0, 0, 0, 0}};
constexpr TextRow kSeVolume = {
    {"Sound effect volume", "効果音量", "音效音量", "音效音量", "Volumen de efectos de sonido",
     "Volume d'effet sonore", "Lautstärke der Soundeffekte", "Volume degli effetti sonori",
     "Громкость звукового эффекта"},
    {0, 0, 0, 0, 18, 0, 0, 0, 16}};
constexpr TextRow kSeLow = {
    {"Low", "小", "小的", "小的", "Pequeño", "Petit", "Klein", "piccolo", "небольшой"},
    {0, 0, 0, 0, 0, 0, 0, 0, 0}};
constexpr TextRow kSeHigh = {{"High", "大", "大的", "大的", "Grande", "Grand", "Groß", "grande", "большой"},
                             {0, 0, 0, 0, 0, 0, 0, 0, 0}};
// Russian shows the sign "<" in place of a word, at size 30, and kNextButton mirrors it with ">".
constexpr TextRow kBackButton = {
    {"Back", "戻る", "回去", "回去", "Volver", "Retour", "Zurück", "ritorno", "<"},
    {0, 0, 0, 0, 0, 0, 0, 0, 30}};
// Unlike the back button, this one also needs sizes for Spanish (18) and Italian (17).
constexpr TextRow kNextButton = {
    {"Next", "次へ", "下一個", "下一个", "Siguiente", "Suivant", "Weiter", "prossimo", ">"},
    {0, 0, 0, 0, 18, 0, 0, 17, 30}};
// The last four languages each have a size: French 30, German 26, Italian 32, Russian 30.
constexpr TextRow kCoinWinners = {
    {"Coin Winners", "払出枚数", "支付數量", "支付数量", "Numero de pagos", "Nombre de paiements",
     "Anzahl der Auszahlungen", "Numero di pagamenti", "Количество выплат"},
    {0, 0, 0, 0, 0, 30, 26, 32, 30}};
constexpr TextRow kGameFlow = {{"Game Flow", "ゲームフロー", "遊戲流程", "游戏流程", "Flujo del juego",
                                "Flux de jeu", "Spielablauf", "Flusso di gioco", "Ход игры"},
                               {0, 0, 0, 0, 0, 0, 0, 0, 0}};
// Spanish gets size 20 and Russian 26.
constexpr TextRow kBonusGame = {
    {"Bonus Game", "ボーナスゲーム", "獎勵遊戲", "奖励游戏", "Juego de bonificación", "Jeu bonus",
     "Bonusspiel", "Gioco bonus", "Бонусная игра"},
    {0, 0, 0, 0, 20, 0, 0, 0, 26}};
// Spanish gets size 20, French 26 and Italian 24, while Russian keeps the scene's size here.
constexpr TextRow kChanceZone = {{"Chance Zone", "チャンスゾーン", "機會區", "机会区", "Zona de oportunidad",
                                  "Zone de chance", "Zufallszone", "Zona di possibilità", "Шанс зона"},
                                 {0, 0, 0, 0, 20, 26, 0, 24, 0}};
constexpr TextRow kNormalState = {{"Normal State", "通常状態", "正常狀態", "正常状态", "Estado normal",
                                   "État normal", "Normalzustand", "Stato normale", "Нормальное состояние"},
                                  {0, 0, 0, 0, 0, 0, 0, 0, 21}};
// Only the German sentence has its own size, 9.
constexpr TextRow kGemComment = {
    {"If you put gem into the hole, it will have the effect of cherry and watermelon.",
     "宝石をスタートの穴に入れるとチェリーやスイカが保留される。",
     "如果您一開始在孔中放了一顆寶石，櫻桃和西瓜將被擱置。",
     "如果您一开始在孔中放了一颗宝石，樱桃和西瓜将被搁置。",
     "Si pones una joya en el agujero al principio, se llevarán a cabo la cereza y la sandía.",
     "Si vous mettez un bijou dans le trou au début, la cerise et la pastèque seront mises en attente.",
     "Wenn Sie zu Beginn ein Juwel in das Loch stecken, werden Kirsche und Wassermelone zurückgestellt.",
     "Se metti un gioiello nella buca all'inizio, si terranno ciliegia e anguria.",
     "Если вы положите драгоценный камень в отверстие в начале, вишня и арбуз будут проведены."},
    {0, 0, 0, 0, 0, 0, 9, 0, 0}};
// Literals that follow each other without a comma are one entry, as in the Spanish, French and
// German sentences. Forgetting a comma between two languages would therefore leave eight entries,
// which PerLanguage refuses to compile.
constexpr TextRow kCzUpComment = {
    {"If a watermelon or cherry appears, you will enter the chance zone with a probability.",
     "チェリーやスイカが当たると一定確率でチャンスゾーンになる。",
     "如果您碰到櫻桃或西瓜，它將很有可能成為機會區。", "如果您碰到樱桃或西瓜，它将很有可能成为机会区。",
     "Si golpeas una cereza o una sandía, se convertirá en una zona de oportunidad con una cierta "
     "probabilidad.",
     "Si vous frappez une cerise ou une pastèque, elle deviendra une zone de chance avec une certaine "
     "probabilité.",
     "Wenn Sie eine Kirsche oder eine Wassermelone treffen, wird diese mit einer bestimmten "
     "Wahrscheinlichkeit zu einer Zufallszone.",
     "Se colpisci una ciliegia o un'anguria, diventerà una zona di probabilità con una certa probabilità.",
     "Если вы попали в вишню или арбуз, это станет зоной шансов с определенной вероятностью."},
    {0, 0, 0, 0, 0, 9, 8, 0, 0}};
// Uses the sizes of kCzUpComment: French 9, German 8.
constexpr TextRow kBonusUpComment = {
    {"A bonus game with a certain probability if a watermelon or cherry is displayed during the chance zone.",
     "チャンスゾーン中にチェリーやスイカが当たると一定確率でボーナス確定！",
     "在機會區碰到櫻桃或西瓜時，有一定機率獲得獎勵!", "在机会区碰到樱桃或西瓜时，有一定几率获得奖励！ ",
     "¡Bonificación con una cierta probabilidad cuando golpeas una cereza o una sandía en la zona de "
     "oportunidad!",
     "Bonus avec une certaine probabilité lorsque vous frappez une cerise ou une pastèque dans la zone de "
     "chance!",
     "Bonus mit einer bestimmten Wahrscheinlichkeit, wenn Sie eine Kirsche oder eine Wassermelone in der "
     "Zufallszone treffen!",
     "Bonus con una certa probabilità quando colpisci una ciliegia o un'anguria nella zona della fortuna!",
     "Бонус с определенной вероятностью при попадании вишни или арбуза в зону шансов!"},
    {0, 0, 0, 0, 0, 9, 8, 0, 0}};
// Here German and Russian take size 8, and French keeps the scene's size.
constexpr TextRow kCzDownComment = {
    {"When the chance zone ends, it returns to the normal state.", "一定ゲーム数で通常状態に戻る。",
     "玩了一定數量的遊戲後即可恢復正常。", "玩了一定数量的游戏后即可恢复正常。",
     "Vuelve a la normalidad con un cierto número de juegos.",
     "Revenez à la normale avec un certain nombre de parties.",
     "Kehren Sie mit einer bestimmten Anzahl von Spielen zum Normalzustand zurück.",
     "Ritorna alla normalità con un certo numero di giochi.",
     "Вернитесь в нормальное состояние с определенным количеством игр."},
    {0, 0, 0, 0, 0, 0, 8, 0, 8}};
// Sizes as in kCzDownComment, with 9 for Spanish added.
constexpr TextRow kBonusDownComment = {
    {"When the bonus game is over, it will return to normal.", "ボーナスゲームが終わると通常状態に戻る。",
     "當獎勵遊戲結束時，它將返回到正常狀態。", "当奖励游戏结束时，它将返回到正常状态。",
     "Cuando finaliza el juego de bonificación, vuelve al estado normal.",
     "Lorsque le jeu bonus se termine, il revient à son état normal.",
     "Wenn das Bonusspiel endet, kehrt es in den normalen Zustand zurück.",
     "Quando il gioco bonus termina, ritorna allo stato normale.",
     "Когда бонусная игра заканчивается, она возвращается в нормальное состояние."},
    {0, 0, 0, 0, 9, 0, 8, 0, 8}};
constexpr TextRow kNsToBonusUpComment = {
    {"Sometimes a bonus game starts suddenly.", "突然ボーナス確定することも！？", "突如其來的獎金!?",
     "突如其来的奖金！？", "Una bonificación repentina!?", "Un bonus soudain!?", "Ein plötzlicher Bonus!?",
     "Un bonus improvviso!?", "Внезапный бонус!?"},
    {0, 0, 0, 0, 0, 0, 0, 0, 0}};

// Gives every target the same string and size. An empty list writes nothing and a null target is
// skipped by WriteText, but the language must already be checked, since For indexes with
// inLanguage - 1 and does no range check.
void Write(std::span<Object* const> inTargets, const TextRow& inRow, int inLanguage) {
  for (Object* target : inTargets)
    i18n::WriteText(target, inRow.text.For(inLanguage), inRow.fontSize.For(inLanguage));
}

}  // namespace

// The number is the static one that the title scene sets from the store; until a title scene has
// started it holds its initial value 1, English.
void Translation::OnCreate() {
  const int n = TranslationTitleScene::languageNum;
  // Must come before the first Write: 0 or 10 would index outside the nine entries.
  if (!i18n::HasTexts(n)) return;
  // Wraps a single field as a list of one so that Write serves both kinds of field. The parameter
  // has to be a reference: the span then points at the member itself, whereas a by-value parameter
  // would be gone before Write reads it.
  const auto one = [](Object*& ioField) { return std::span<Object* const>(&ioField, 1); };
  // Field and row are paired by hand and all rows share one type, so a wrong pairing compiles and
  // shows only on screen.
  Write(one(goToMainMenuText), kGoToMainMenu, n);
  Write(one(yesText), kYes, n);
  Write(one(noText), kNo, n);
  Write(one(giveMeCoinText), kGiveMeCoin, n);
  Write(one(okText), kOk, n);
  Write(one(dataText), kData, n);
  Write(one(coinText), kCoin, n);
  Write(one(debtCoinText), kDebtCoin, n);
  Write(one(gameText), kGame, n);
  Write(one(gameCountLabelText), kGame, n);
  Write(one(repaymentButtonText), kRepaymentButton, n);
  Write(one(settingText), kSetting, n);
  Write(one(distanceToMachineText), kDistanceToMachine, n);
  Write(one(farText), kFar, n);
  Write(one(nearText), kNear, n);
  Write(one(lightIntensityText), kLightIntensity, n);
  Write(one(lightLowText), kLightLow, n);
  Write(one(lightHighText), kLightHigh, n);
  Write(one(seVolumeText), kSeVolume, n);
  Write(one(seLowText), kSeLow, n);
  Write(one(seHighText), kSeHigh, n);
  // These two fields are vectors and convert to a span directly, without the wrapper.
  Write(backButtonText, kBackButton, n);
  Write(nextButtonText, kNextButton, n);
  Write(one(coinWinnersText), kCoinWinners, n);
  Write(one(gameFlowText), kGameFlow, n);
  Write(one(bonusGameText), kBonusGame, n);
  Write(one(chanceZoneText), kChanceZone, n);
  Write(one(normalStateText), kNormalState, n);
  Write(one(gemCommentText), kGemComment, n);
  Write(one(czUpCommentText), kCzUpComment, n);
  Write(one(bonusUpCommentText), kBonusUpComment, n);
  Write(one(czDownCommentText), kCzDownComment, n);
  Write(one(bonusDownCommentText), kBonusDownComment, n);
  Write(one(nsToBonusUpCommentText), kNsToBonusUpComment, n);
}

}  // namespace velmora
