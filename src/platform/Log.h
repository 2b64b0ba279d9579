#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velmora {

/// The diagnostic log: plain text lines. Standard error unless a sink is installed (tests capture lines).
class Log {
 public:
  using Sink = std::function<void(std::string_view line)>;

  void Write(std::string_view inLine);
  /// Replaces where lines go; an empty sink restores standard error.
  void SetSink(Sink inSink) { mSink = std::move(inSink); }

 private:
  Sink mSink;
};

}  // namespace velmora
