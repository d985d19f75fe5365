#include "ui/editor.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "conversion/object_format.h"
#include "conversion/paths.h"
#include "conversion/text_codec.h"

namespace sequora {

namespace {

constexpr std::string_view kNoEditor =
    "AviUtl が見つかりません: GCMZDrops (AviUtl2 では GCMZDrops2) を入れた AviUtl か AviUtl2 を"
    "起動してください";
constexpr std::string_view kBusy = "AviUtl が応答しません: GCMZDrops の共有情報が使用中のままです";

std::string Name(const EditorBlock& block) {
  return std::string(EditorName(EditorOf(block)));
}

// The rate as a person reads it: 30, 29.97, 23.976.
std::string ShortFps(const EditorBlock& block) {
  if (block.videoRate % block.videoScale == 0)
    return std::to_string(block.videoRate / block.videoScale);
  std::array<char, 64> text{};
  const double fps = static_cast<double>(block.videoRate) / block.videoScale;
  const auto r =
      std::to_chars(text.data(), text.data() + text.size(), fps, std::chars_format::fixed, 3);
  std::string shown(text.data(), r.ptr);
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
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.ends_with('0'))
      fraction.pop_back();
    text += "." + fraction;
  }
  return text;
}

std::string ProjectName(const EditorBlock& block) {
  if (block.projectPath.empty())
    return "(未保存のプロジェクト)";
  const std::string path = Utf16ToUtf8(block.projectPath);
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file as the editor must be told it: absolute, without "." or "..", with the
// platform's separators.
std::string FullPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(PathFromUtf8(path), ec);
  if (ec)
    full = PathFromUtf8(path);
  full = full.lexically_normal().make_preferred();
#ifdef _WIN32
  // Windows drops the dots and spaces that end a name: "曲.object." is written as
  // "曲.object", and only that name finds the file.
  std::wstring name = full.filename().wstring();
  while (!name.empty() && (name.back() == L'.' || name.back() == L' '))
    name.pop_back();
  if (!name.empty())
    full.replace_filename(name);
#endif
  return PathToUtf8(full);
}

std::string ProblemText(Editor editor, const PathProblem& problem, const std::string& path) {
  const std::string name(EditorName(editor));
  switch (problem.kind) {
    case PathProblem::NotShiftJis:
      return "AviUtl では開けないパスです (Shift_JIS にない文字 " + DescribeCodePoint(problem.ch) +
             "): " + path + "。出力先のフォルダとファイル名を変えてください";
    case PathProblem::NotDriveRooted:
      return name + " が開けるのはドライブ名で始まるパス (C:\\…) だけです。ネットワーク上の" +
             "フォルダ (\\\\…) ではないところに出力してください: " + path;
    case PathProblem::DotDot:
      return name + " は「..」を含むパスを開けません: " + path;
    case PathProblem::TooLong:
      return name + " が開けるのは 1024 文字までのパスです (このパスは " +
             std::to_string(problem.units) + " 文字): " + path;
  }
  return path;
}

std::string SentText(Editor editor, const std::string& path) {
  if (editor == Editor::AviUtl2)
    return "AviUtl2 に送りました: " + path +
           " (編集カーソルの位置、選択中のレイヤ)。置けなかったときの理由は AviUtl2 のログに"
           "出ます (こちらには伝わりません)";
  return "AviUtl に送りました: " + path +
         " (編集カーソルの位置、表示中の一番上のレイヤから)。置けなかったときは AviUtl が"
         "メッセージを出します";
}

}  // namespace

bool CanReachEditor(const EditorLink& link) {
  return link.look && link.send;
}

EditorStatus EditorStatusOf(const EditorLook& look) {
  switch (look.seen) {
    case EditorSeen::None:
      return {};
    case EditorSeen::Busy:
      return {"AviUtl: 応答がありません", ""};
    case EditorSeen::Seen:
      break;
  }
  const EditorBlock& b = look.block;
  if (b.width == 0)
    return {Name(b), "プロジェクトが開かれていません"};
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

SendReport SendToEditor(const EditorLink& link, const std::string& path) {
  SendReport report;
  const auto outcome = [&report](SendOutcome said, std::string text) {
    report.outcome = said;
    report.text = std::move(text);
    return report;
  };
  if (!CanReachEditor(link))
    return outcome(SendOutcome::NoEditor, std::string(kNoEditor));
  report.seen = link.look();
  if (report.seen.seen == EditorSeen::Busy)
    return outcome(SendOutcome::NoAnswer, std::string(kBusy));
  const EditorBlock& block = report.seen.block;
  if (report.seen.seen == EditorSeen::None || block.window == 0)
    return outcome(SendOutcome::NoEditor, std::string(kNoEditor));
  const Editor editor = EditorOf(block);
  const std::string name(EditorName(editor));
  if (block.width == 0)
    return outcome(
        SendOutcome::NoProject,
        name + " でプロジェクトが開かれていません: プロジェクトを開いてから送ってください");

  const std::string full = FullPath(path);
  const std::string_view taken = FormatTakenBy(editor);
  if (FormatForOutput(full).name != taken) {
    std::filesystem::path named = PathFromUtf8(full).filename();
    named.replace_extension(PathFromUtf8(std::string(".") + std::string(taken)));
    return outcome(SendOutcome::WrongFormat, name + " に送れるのは ." + std::string(taken) +
                                                 " のファイルです: 出力ファイル名を「" +
                                                 PathToUtf8(named) + "」にして送ってください");
  }
  if (const std::optional<PathProblem> problem = UnopenablePath(editor, full))
    return outcome(SendOutcome::Unopenable, ProblemText(editor, *problem, full));

  switch (link.send(block, FileRequest(block, full))) {
    case EditorAnswer::Accepted:
      return outcome(SendOutcome::Sent, SentText(editor, full));
    case EditorAnswer::Refused:
      return outcome(SendOutcome::Refused, name + " が受け付けませんでした: " + Extension(editor) +
                                               " が送った内容を読めませんでした。" +
                                               Extension(editor) +
                                               " を新しくすると直ることがあります");
    case EditorAnswer::NoAnswer:
      break;
  }
  return outcome(SendOutcome::NoAnswer, name + " から " + Seconds(link.timeoutMs) +
                                            " 秒待っても返事がありません: 置けたかどうか " + name +
                                            " のタイムラインを確かめてください");
}

}  // namespace sequora
