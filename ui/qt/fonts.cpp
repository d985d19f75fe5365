#include "ui/qt/fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include "conversion/messages.h"

namespace sequora {

bool HasJapaneseFont() {
  return !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
}

void NoticeMissingJapaneseFont(const std::function<void(const std::string&)>& say) {
  if (!HasJapaneseFont())
    say(std::string(texts::kNoJapaneseFont));
}

}  // namespace sequora
