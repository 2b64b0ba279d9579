/*
 * Records each address that passes IsWebAddress and refuses the rest, opening nothing.
 */
#include "platform/headless/HeadlessApp.h"

namespace velmora {

bool HeadlessApp::OpenUrl(std::string_view inUrl) {
  if (!IsWebAddress(inUrl)) return false;
  mOpenedUrls.emplace_back(inUrl);
  return true;
}

}  // namespace velmora
