#pragma once

#include <functional>
#include <string>

namespace sequora {

// Whether an installed font writes Japanese. Without one, Qt draws every label of the window
// as a row of boxes and every text is wider or narrower than it should be.
bool HasJapaneseFont();

// Says kNoJapaneseFont, naming the package to install, when no installed font writes
// Japanese; says nothing otherwise. Needs a QGuiApplication.
void NoticeMissingJapaneseFont(const std::function<void(const std::string&)>& say);

}  // namespace sequora
