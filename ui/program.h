#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window.h"

// What both window programs do the same way around their toolkit: the last resort of their
// start, and the script of the documentation's picture.
namespace sequora {

// Runs a window program's body and returns its exit status. The handlers report their own
// failures; one that escapes them would end the program with the C++ runtime's English
// report, so it ends here with a line the user can read (texts::Quitting) and status 1.
int RunProgram(const std::function<int()>& body);

// What the picture program shows: the window as a user sees it after adding effects (without
// any, 座標 with its X moving 直線移動 to 100, and 色調補正) and, with a project, after 確認
// of it with an object file in the temporary folder. wholeScreen: the picture is the whole
// screen, the window at its top left, so that it shows whether the window fits.
struct PictureRequest {
  bool wholeScreen = false;
  std::string project;
  std::vector<std::string> effects;
  // リージョン名を文字に ticked before the project is checked: its regions as text objects.
  bool texts = false;
  // The arguments before the effects that the program itself takes (the Qt one its output).
  std::vector<std::string> leading;
};
inline constexpr std::string_view kPictureOptions = "[--screen] [--texts] [--project 曲.rpp]";

// Reads "[--screen] [--texts] [--project FILE] LEADING... EFFECT..." (UTF-8, without the program's
// name), leading taking `leading` arguments; nothing when they are missing.
std::optional<PictureRequest> ReadPictureRequest(std::vector<std::string> args,
                                                 std::size_t leading);

// Puts the window's state where the picture shows it; the renderer then shows the state.
// Boxes go to dialogs (the picture program writes them to the console: nobody is there to
// close one).
void StagePicture(WindowState& state, const Dialogs& dialogs, const PictureRequest& request,
                  const std::filesystem::path& temporaryFolder);

}  // namespace sequora
