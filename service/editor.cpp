/*
 * Turns a look at the running editor into the status lines and rate comparison the user sees, and
 * hands the editor a finished file. The status and refusal functions work from an EditorLook
 * alone, without contacting the editor. SendToEditor takes a look of its own, passes it through
 * SendRefusal and sends when that returns nothing; the editor's answer then becomes a SendReport.
 * No state is kept between calls.
 */
#include "service/editor.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

#include "conversion/messages.h"
#include "conversion/object_format.h"
#include "conversion/paths.h"
#include "conversion/text_codec.h"

namespace sequora {

namespace {

std::string Name(const EditorBlock& block) {
  return std::string(EditorName(EditorOf(block)));
}

// The rate as a person reads it: 30, 29.97, 23.976.
std::string ShortFps(const EditorBlock& block) {
  // The remainder and the division need a nonzero videoScale; EditorStatusOf calls this after
  // EditorFps has given a rate.
  if (block.videoRate % block.videoScale == 0)
    return std::to_string(block.videoRate / block.videoScale);
  std::array<char, 64> text{};
  const double fps = static_cast<double>(block.videoRate) / block.videoScale;
  const auto r =
      std::to_chars(text.data(), text.data() + text.size(), fps, std::chars_format::fixed, 3);
  std::string shown(text.data(), r.ptr);
  // The decimal point stops this loop, so zeros of the whole part survive: 30000/1001 is written
  // "29.970" and becomes "29.97", while "30.000" becomes "30." and then "30".
  while (shown.ends_with('0'))
    shown.pop_back();
  if (shown.ends_with('.'))
    shown.pop_back();
  return shown;
}

std::string Extension(Editor editor) {
  return editor == Editor::AviUtl2 ? "GCMZDrops2" : "GCMZDrops";
}

// 5, 0.5: the wait as the user reads it.
std::string Seconds(int ms) {
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    // Adding 1000 keeps the fraction's leading zeros: 1050 ms leaves 50, "1050" without its first
    // digit is "050", and the result reads "1.05".
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.ends_with('0'))
      fraction.pop_back();
    text += "." + fraction;
  }
  return text;
}

std::string ProjectName(const EditorBlock& block) {
  if (block.projectPath.empty())
    return std::string(texts::kUnsavedProject);
  const std::string path = Utf16ToUtf8(block.projectPath);
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file as the editor must be told it: absolute, without "." or "..", with the
// platform's separators.
std::string FullPath(const std::string& path) {
  // With an error code the call reports failure instead of throwing, and the path is then used as
  // given.
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(PathFromUtf8(path), ec);
  if (ec)
    full = PathFromUtf8(path);
  // Normalizing works on the text alone: ".." removes the folder named before it without following
  // links on disk.
  full = full.lexically_normal().make_preferred();
#ifdef _WIN32
  // Windows drops the dots and spaces that end a name: "曲.object." is written as
  // "曲.object", and only that name finds the file.
  std::wstring name = full.filename().wstring();
  while (!name.empty() && (name.back() == L'.' || name.back() == L' '))
    name.pop_back();
  // A name of nothing but dots and spaces would end up empty, so it is left as it was.
  if (!name.empty())
    full.replace_filename(name);
#endif
  return PathToUtf8(full);
}

std::string ProblemText(Editor editor, const PathProblem& problem, const std::string& path) {
  const std::string_view name = EditorName(editor);
  switch (problem.kind) {
    case PathProblem::NotShiftJis:
      return texts::PathNotShiftJis(DescribeCodePoint(problem.ch), path);
    case PathProblem::NotDriveRooted:
      return texts::PathNotDriveRooted(name, path);
    case PathProblem::DotDot:
      return texts::PathWithDotDot(name, path);
    case PathProblem::TooLong:
      return texts::PathTooLong(name, problem.units, path);
  }
  return path;
}

}  // namespace

// Half a link counts as none. SendToEditor asks this first, since calling an empty std::function
// throws.
bool CanReachEditor(const EditorLink& link) {
  return link.look && link.send;
}

EditorStatus EditorStatusOf(const EditorLook& look) {
  switch (look.seen) {
    case EditorSeen::None:
      return {std::string(texts::kNoEditorStatus), std::string(texts::kNoEditorWhere)};
    case EditorSeen::Busy:
      return {std::string(texts::kEditorBusyStatus), ""};
    case EditorSeen::Seen:
      break;
  }
  const EditorBlock& b = look.block;
  // A width of 0 means that no project is open; SendRefusal applies the same test.
  if (b.width == 0)
    return {Name(b), std::string(texts::kNoProjectStatus)};
  std::string editor = Name(b) + ": " + std::to_string(b.width) + "×" + std::to_string(b.height);
  if (EditorFps(b))
    editor += " " + ShortFps(b) + "fps";
  return {editor, ProjectName(b)};
}

std::optional<double> EditorProjectFps(const EditorLook& look) {
  if (look.seen != EditorSeen::Seen)
    return std::nullopt;
  return EditorFps(look.block);
}

std::optional<double> FpsDiffersFromEditor(const EditorLook& look, const FrameRate& entry) {
  const std::optional<double> editor = EditorProjectFps(look);
  if (!editor)
    return std::nullopt;
  const std::optional<double> typed = entry.number;
  // Compared exactly, without tolerance: 29.97 against 29.97003 counts as another rate.
  if (!typed || *typed == *editor)
    return std::nullopt;
  return editor;
}

std::optional<SendReport> SendRefusal(const EditorLook& seen, const std::string& path) {
  SendReport report;
  report.seen = seen;
  // Moves the report out, so it may be called once per run; each use returns at once.
  const auto refuse = [&report](SendOutcome said, std::string text) {
    report.outcome = said;
    report.text = std::move(text);
    return std::optional<SendReport>(std::move(report));
  };
  if (seen.seen == EditorSeen::Busy)
    return refuse(SendOutcome::NoAnswer, std::string(texts::kEditorBusy));
  const EditorBlock& block = seen.block;
  // A block that names no window leaves nobody to hand the request to, so it counts as no editor.
  if (seen.seen == EditorSeen::None || block.window == 0)
    return refuse(SendOutcome::NoEditor, std::string(texts::kNoEditor));
  const Editor editor = EditorOf(block);
  const std::string_view name = EditorName(editor);
  if (block.width == 0)
    return refuse(SendOutcome::NoProject, texts::EditorHasNoProject(name));
  if (path.empty())
    return std::nullopt;

  // The checks use the same full path that SendToEditor puts in its request. The extension can
  // depend on it: on Windows "a.object." ends in ".object" only after FullPath.
  const std::string full = FullPath(path);
  const ObjectFormat& taken = FormatTakenBy(editor);
  // Formats are compared by address, so both functions must return references to the same object
  // for the same format.
  if (&FormatForOutput(full) != &taken) {
    std::filesystem::path named = PathFromUtf8(full).filename();
    // The message proposes the same file name with the extension the editor takes: for AviUtl2,
    // song.exo is answered with song.object.
    named.replace_extension(PathFromUtf8(std::string(taken.extension)));
    return refuse(SendOutcome::WrongFormat,
                  texts::EditorTakesOther(name, taken.extension, PathToUtf8(named)));
  }
  if (const std::optional<PathProblem> problem = UnopenablePath(editor, full))
    return refuse(SendOutcome::Unopenable, ProblemText(editor, *problem, full));
  return std::nullopt;
}

SendReport SendToEditor(const EditorLink& link, const std::string& path) {
  if (!CanReachEditor(link)) {
    SendReport none;
    none.text = std::string(texts::kNoEditor);
    return none;
  }
  // This one look serves the checks, the request and the report, so all three speak of the same
  // editor state.
  const EditorLook seen = link.look();
  if (std::optional<SendReport> refusal = SendRefusal(seen, path))
    return std::move(*refusal);
  SendReport report;
  report.seen = seen;
  const EditorBlock& block = seen.block;
  const Editor editor = EditorOf(block);
  const std::string_view name = EditorName(editor);
  const std::string full = FullPath(path);
  const auto outcome = [&report](SendOutcome said, std::string text) {
    report.outcome = said;
    report.text = std::move(text);
    return report;
  };
  switch (link.send(block, FileRequest(block, full))) {
    case EditorAnswer::Accepted:
      return outcome(SendOutcome::Sent, editor == Editor::AviUtl2 ? texts::SentToAviutl2(full)
                                                                  : texts::SentToAviutl(full));
    case EditorAnswer::Refused:
      return outcome(SendOutcome::Refused, texts::EditorRefused(name, Extension(editor)));
    // Leaves the switch for the shared ending below, which tells the user how long the link waits:
    // a timeoutMs of 5000 reads "5".
    case EditorAnswer::NoAnswer:
      break;
  }
  return outcome(SendOutcome::NoAnswer, texts::EditorNoAnswer(name, Seconds(link.timeoutMs)));
}

}  // namespace sequora
