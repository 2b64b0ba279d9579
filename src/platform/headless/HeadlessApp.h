/*
 * Answers the application services from plain fields, so a run can set the language and platform
 * beforehand and read back afterwards what was asked for.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/App.h"

namespace velmora {

/// Application services without a window: quit requests and opened pages are remembered.
class HeadlessApp final : public AppServices {
 public:
  // Only raises a flag that nothing here lowers again; the caller has to poll IsQuitRequested.
  void Quit() override { mQuitRequested = true; }
  bool OpenUrl(std::string_view inUrl) override;
  std::string SystemLanguage() override { return mLanguage; }
  PlatformKind Platform() override { return mPlatform; }
  void KeepScreenAwake() override { mScreenAwake = true; }

  bool IsQuitRequested() const { return mQuitRequested; }
  bool IsScreenAwake() const { return mScreenAwake; }
  // Holds the accepted addresses in call order, repeats included.
  const std::vector<std::string>& GetOpenedUrls() const { return mOpenedUrls; }
  void SetLanguage(std::string inLanguage) { mLanguage = std::move(inLanguage); }
  void SetPlatform(PlatformKind inPlatform) { mPlatform = inPlatform; }

 private:
  bool mQuitRequested = false;
  bool mScreenAwake = false;
  std::vector<std::string> mOpenedUrls;
  std::string mLanguage = "English";
  PlatformKind mPlatform = PlatformKind::Android;
};

}  // namespace velmora
