/*
 * Puts a caption and, if positive, a font size into an object's UI text; objects without one are
 * skipped.
 */
#include "i18n/TextTable.h"

#include <string>

#include "platform/Object.h"

namespace velmora::i18n {

void WriteText(Object* ioText, std::string_view inText, int inFontSize) {
  if (ioText == nullptr || ioText->GetUi() == nullptr) return;
  if (inFontSize > 0) ioText->GetUi()->fontSize = inFontSize;
  ioText->GetUi()->text = std::string(inText);
}

}  // namespace velmora::i18n
