#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/Simulation.h"
#include "lottery/LotteryTable.h"

namespace velmora {

namespace {

const char* RoleName(int inRole) {
  switch (inRole) {
    case RoleCode::Lose:
      return "Lose";
    case RoleCode::NearMiss:
      return "NearMiss";
    case RoleCode::Seven:
      return "Seven";
    case RoleCode::Seven1:
      return "Seven1";
    case RoleCode::Bar:
      return "Bar";
    case RoleCode::Cherries:
      return "Cherries";
    case RoleCode::Cherries1:
      return "Cherries1";
    case RoleCode::WaterM:
      return "WaterM";
    case RoleCode::WaterM1:
      return "WaterM1";
    case RoleCode::Bell:
      return "Bell";
    case RoleCode::Replay:
      return "Replay";
    default:
      return "Other";
  }
}

constexpr int kRoleOrder[] = {RoleCode::Lose,   RoleCode::NearMiss, RoleCode::Replay,  RoleCode::Bell,
                              RoleCode::WaterM, RoleCode::Cherries, RoleCode::WaterM1, RoleCode::Cherries1,
                              RoleCode::Bar,    RoleCode::Seven,    RoleCode::Seven1};

template <class... Args>
std::string Format(const char* inFormat, Args... inArgs) {
  char buffer[256];
  std::snprintf(buffer, sizeof(buffer), inFormat, inArgs...);
  return buffer;
}

// JSON has no NaN or infinity: such a figure (a frame cost of a run too short to time) is written as null.
std::string JsonNumber(const char* inFormat, double inValue) {
  return std::isfinite(inValue) ? Format(inFormat, inValue) : "null";
}

long RoleCount(const std::map<int, long>& inRoles, int inRole) {
  auto it = inRoles.find(inRole);
  return it == inRoles.end() ? 0 : it->second;
}

double Predicted(const std::map<int, double>& inRoles, int inRole) {
  auto it = inRoles.find(inRole);
  return it == inRoles.end() ? 0.0 : it->second;
}

}  // namespace

std::string SimulationReport::ToText() const {
  std::string text;
  text += Format("Simulated play: %.1f game minutes, seed %llu, %.2f taps per second\n", minutes,
                 static_cast<unsigned long long>(seed), tapsPerSecond);
  text += Format("  taps %ld, coins dropped %ld, coins lent %ld\n", taps, coinsDropped, coinsLent);
  text += Format("  winning pocket: %ld coins, %ld gems, %ld fruit pieces, worth %ld coins\n", creditedCoins,
                 creditedGems, creditedFruit, creditedValue);
  text += Format("  lost to the side drops %ld, removed otherwise %ld\n", lostToSides, removedOtherwise);
  text += Format("  prizes dropped: %ld coins, %ld green gems, %ld red gems\n", paidCoins, paidGreenGems,
                 paidRedGems);
  text += Format("  payout rate %.3f overall; per 10 game minutes:", PayoutRate());
  for (double rate : payoutRatePer10Minutes)
    text += Format(" %.3f", rate);
  text += "\n";
  text += Format("  bank at the end %ld, debt %ld\n", bankAtEnd, debtAtEnd);
  text += Format("  games %ld; roles played (the table predicts):\n", games);
  for (int role : kRoleOrder) {
    text += Format("    %-10s %7ld (%9.1f)\n", RoleName(role), RoleCount(roles, role),
                   Predicted(predictedRoles, role));
  }
  text += Format("  bonuses: bar %ld, seven %ld, second seven %ld; bonus games %ld; chance zones %ld\n",
                 barBonuses, sevenBonuses, seven1Bonuses, bonusGames, chanceZones);
  text += Format("  pieces on the field: mean %.1f, max %ld, at the end %ld; unaccounted %ld\n", piecesMean,
                 piecesMax, piecesAtEnd, Unaccounted());
  text += Format("  frame cost: median %.3f ms, 99th percentile %.3f ms; %.1f x real time\n",
                 timing.frameMedianMs, timing.frameP99Ms, timing.speedVsRealTime);
  return text;
}

std::string SimulationReport::ToJson() const {
  std::string json = "{\n";
  json += Format("  \"minutes\": %s,\n  \"seed\": %llu,\n  \"tapsPerSecond\": %s,\n",
                 JsonNumber("%.6g", minutes).c_str(), static_cast<unsigned long long>(seed),
                 JsonNumber("%.6g", tapsPerSecond).c_str());
  json += Format("  \"taps\": %ld,\n  \"coinsDropped\": %ld,\n  \"coinsLent\": %ld,\n", taps, coinsDropped,
                 coinsLent);
  json += Format("  \"credited\": {\"coins\": %ld, \"gems\": %ld, \"fruit\": %ld, \"value\": %ld},\n",
                 creditedCoins, creditedGems, creditedFruit, creditedValue);
  json += Format("  \"lostToSides\": %ld,\n  \"removedOtherwise\": %ld,\n", lostToSides, removedOtherwise);
  json += Format("  \"prizes\": {\"coins\": %ld, \"greenGems\": %ld, \"redGems\": %ld},\n", paidCoins,
                 paidGreenGems, paidRedGems);
  json += Format("  \"payoutRate\": %s,\n  \"payoutRatePer10Minutes\": [",
                 JsonNumber("%.6f", PayoutRate()).c_str());
  for (size_t i = 0; i < payoutRatePer10Minutes.size(); ++i) {
    json += (i == 0 ? "" : ", ") + JsonNumber("%.6f", payoutRatePer10Minutes[i]);
  }
  json += "],\n";
  json += Format("  \"bankAtEnd\": %ld,\n  \"debtAtEnd\": %ld,\n  \"games\": %ld,\n  \"roles\": {", bankAtEnd,
                 debtAtEnd, games);
  for (size_t i = 0; i < std::size(kRoleOrder); ++i) {
    const int role = kRoleOrder[i];
    json += Format("%s\"%s\": {\"played\": %ld, \"predicted\": %s}", i == 0 ? "" : ", ", RoleName(role),
                   RoleCount(roles, role), JsonNumber("%.3f", Predicted(predictedRoles, role)).c_str());
  }
  json += "},\n";
  json += Format("  \"bonuses\": {\"bar\": %ld, \"seven\": %ld, \"seven1\": %ld},\n", barBonuses,
                 sevenBonuses, seven1Bonuses);
  json += Format("  \"bonusGames\": %ld,\n  \"chanceZones\": %ld,\n", bonusGames, chanceZones);
  json += Format("  \"pieces\": {\"mean\": %s, \"max\": %ld, \"atEnd\": %ld, \"unaccounted\": %ld},\n",
                 JsonNumber("%.3f", piecesMean).c_str(), piecesMax, piecesAtEnd, Unaccounted());
  json +=
      Format("  \"timing\": {\"frameMedianMs\": %s, \"frameP99Ms\": %s, \"speedVsRealTime\": %s}\n",
             JsonNumber("%.4f", timing.frameMedianMs).c_str(), JsonNumber("%.4f", timing.frameP99Ms).c_str(),
             JsonNumber("%.2f", timing.speedVsRealTime).c_str());
  json += "}\n";
  return json;
}

std::string SimulationReport::ToSvg() const {
  constexpr double kWidth = 960.0, kHeight = 540.0, kLeft = 70.0, kRight = 70.0, kTop = 40.0, kBottom = 50.0;
  const double plotWidth = kWidth - kLeft - kRight, plotHeight = kHeight - kTop - kBottom;
  const double endMinute = std::max(minutes, 1e-6);
  double coinTop = 1.0, piecesTop = 1.0;
  for (const Sample& sample : samples) {
    coinTop = std::max({coinTop, static_cast<double>(sample.bank), static_cast<double>(sample.debt)});
    piecesTop = std::max(piecesTop, static_cast<double>(sample.pieces));
  }
  auto x = [&](double inMinute) { return kLeft + plotWidth * inMinute / endMinute; };
  auto yCoins = [&](double inValue) { return kTop + plotHeight * (1.0 - inValue / coinTop); };
  auto yPieces = [&](double inValue) { return kTop + plotHeight * (1.0 - inValue / piecesTop); };
  auto polyline = [&](const char* inColour, auto inValueOf, auto inY) {
    std::string line =
        Format("<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"1.5\" points=\"", inColour);
    for (const Sample& sample : samples)
      line += Format("%.1f,%.1f ", x(sample.minute), inY(inValueOf(sample)));
    return line + "\"/>\n";
  };

  std::string svg = Format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
      "font-family=\"sans-serif\" font-size=\"12\">\n",
      kWidth, kHeight, kWidth, kHeight);
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += Format(
      "<text x=\"%.0f\" y=\"24\" font-size=\"15\">Simulated play, seed %llu: bank, debt and pieces on the "
      "field</text>\n",
      kLeft, static_cast<unsigned long long>(seed));
  svg +=
      Format("<rect x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\" fill=\"none\" stroke=\"#888\"/>\n",
             kLeft, kTop, plotWidth, plotHeight);
  for (int tick = 0; tick <= 5; ++tick) {
    const double minute = endMinute * tick / 5.0;
    svg += Format("<text x=\"%.1f\" y=\"%.0f\" text-anchor=\"middle\">%.0f</text>\n", x(minute),
                  kHeight - kBottom + 18.0, minute);
    svg += Format("<text x=\"%.0f\" y=\"%.1f\" text-anchor=\"end\">%.0f</text>\n", kLeft - 6.0,
                  yCoins(coinTop * tick / 5.0) + 4.0, coinTop * tick / 5.0);
    svg += Format("<text x=\"%.0f\" y=\"%.1f\">%.0f</text>\n", kWidth - kRight + 6.0,
                  yPieces(piecesTop * tick / 5.0) + 4.0, piecesTop * tick / 5.0);
  }
  svg += Format("<text x=\"%.1f\" y=\"%.0f\" text-anchor=\"middle\">game minutes</text>\n",
                kLeft + plotWidth / 2, kHeight - 10.0);
  for (double minute : bonusStartMinutes) {
    svg += Format(
        "<line x1=\"%.1f\" y1=\"%.0f\" x2=\"%.1f\" y2=\"%.0f\" stroke=\"#d4a017\" stroke-dasharray=\"4 "
        "3\"/>\n",
        x(minute), kTop, x(minute), kTop + plotHeight);
  }
  svg += polyline(
      "#1f77b4", [](const Sample& s) { return s.bank; }, yCoins);
  svg += polyline(
      "#d62728", [](const Sample& s) { return s.debt; }, yCoins);
  svg += polyline(
      "#2ca02c", [](const Sample& s) { return s.pieces; }, yPieces);
  const char* legend[][2] = {{"#1f77b4", "bank (coins, left axis)"},
                             {"#d62728", "debt (coins, left axis)"},
                             {"#2ca02c", "pieces on the field (right axis)"},
                             {"#d4a017", "bonus start"}};
  for (int i = 0; i < 4; ++i) {
    const double ly = kTop + 16.0 + 16.0 * i;
    svg +=
        Format("<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"%s\" stroke-width=\"3\"/>\n",
               kLeft + 10.0, ly, kLeft + 30.0, ly, legend[i][0]);
    svg += Format("<text x=\"%.0f\" y=\"%.0f\">%s</text>\n", kLeft + 36.0, ly + 4.0, legend[i][1]);
  }
  return svg + "</svg>\n";
}

}  // namespace velmora
