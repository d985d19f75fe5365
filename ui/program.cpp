#include "ui/program.h"

#include <exception>

#include "conversion/console.h"
#include "conversion/failure.h"
#include "conversion/messages.h"
#include "conversion/paths.h"

namespace sequora {

int RunProgram(const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    WriteConsoleLine(stderr, texts::Quitting(FailureText(e)));
  } catch (...) {
    WriteConsoleLine(stderr, texts::Quitting(texts::kUnknownFailure));
  }
  return 1;
}

std::optional<PictureRequest> ReadPictureRequest(std::vector<std::string> args,
                                                 std::size_t leading) {
  PictureRequest request;
  auto next = args.begin();
  if (next != args.end() && *next == "--screen") {
    request.wholeScreen = true;
    ++next;
  }
  if (next != args.end() && *next == "--texts") {
    request.texts = true;
    ++next;
  }
  if (next != args.end() && *next == "--project") {
    if (++next == args.end())
      return std::nullopt;
    request.project = *next++;
  }
  if (static_cast<std::size_t>(args.end() - next) < leading)
    return std::nullopt;
  request.leading.assign(next, next + static_cast<std::ptrdiff_t>(leading));
  request.effects.assign(next + static_cast<std::ptrdiff_t>(leading), args.end());
  return request;
}

void StagePicture(WindowState& state, const Dialogs& dialogs, const PictureRequest& request,
                  const std::filesystem::path& temporaryFolder) {
  const bool usual = request.effects.empty();
  const std::vector<std::string> effects =
      usual ? std::vector<std::string>{"座標", "色調補正"} : request.effects;
  for (const std::string& name : effects) {
    state.effectChoice = name;
    Press(Handler::AddEffect, state, dialogs);
  }
  if (usual && !state.rows.values.empty()) {
    state.rows.values.front().movement = "直線移動";
    state.rows.values.front().end = "100";
  }
  if (!request.project.empty()) {
    const std::filesystem::path project = PathFromUtf8(request.project);
    ValueOf(state, Field::RPPPath).text = request.project;
    ValueOf(state, Field::EXOPath).text =
        PathToUtf8(temporaryFolder / project.stem().concat(".exo"));
    ValueOf(state, Field::RegionTexts).checked = request.texts;
    Press(Handler::Check, state, dialogs);
  }
}

}  // namespace sequora
