#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Every title and message of the boxes the program shows, in one place for the code that
// shows them and the tests that expect them. The headless converter prints the same texts as
// "title: text" lines, and the cross-check's reference converter repeats them.
namespace sequora::texts {

// Box titles.
inline constexpr std::string_view kErrorTitle = "エラー";
inline constexpr std::string_view kNoticeTitle = "注意";
inline constexpr std::string_view kDoneTitle = "正常終了";

// A required entry (project, object file, frame rate, a moving parameter's end) is empty.
inline constexpr std::string_view kFillIn = "値を入力して実行";
// The object file was written.
inline constexpr std::string_view kDone = "多分正常に生成されました";
// Shown for every moving parameter whose movement has a code: AviUtl drops the setting of an
// imported movement, so the user has to set it again after importing.
inline constexpr std::string_view kSettingNotice =
    "Aviutlの仕様（バグ）で設定の値は反映されません。インポート後設定してください\n"
    "v1.10 0.93rc除く";

// The effect file has lines before its first section header; the conversion goes on.
inline constexpr std::string_view kEffectFileProblem = "効果を記入したファイルに問題あり。取説参照";

// A failure outside the user's reach ends a window handler with an error box
// "<what could not be done>。\n<reason>" and the line "<handler>: <what>: <reason>" on
// standard error. These say what could not be done.
inline constexpr std::string_view kCannotAddEffect = "効果を追加できませんでした";
inline constexpr std::string_view kCannotClearEffects = "効果をクリアできませんでした";
inline constexpr std::string_view kCannotConvert = "変換できませんでした";
// Only on standard error: the entry keeps the chosen path and the user needs no box.
inline constexpr std::string_view kCannotRemember = "フォルダを記憶できませんでした";
// The Windows window could not create or place its controls.
inline constexpr std::string_view kCannotUpdateWindow = "ウィンドウを更新できませんでした";
// The reason given when a failure carries none.
inline constexpr std::string_view kUnknownFailure = "原因の分からない失敗です";

inline std::string Quoted(std::string_view text) {
  return "「" + std::string(text) + "」";
}

// "+" with a typed name that the effect chooser does not list.
inline std::string NotAddable(std::string_view effectName) {
  return Quoted(effectName) + "は追加できる効果の一覧にありません";
}

// The error box of a failed window handler.
inline std::string HandlerFailure(std::string_view failure, std::string_view reason) {
  return std::string(failure) + "。\n" + std::string(reason);
}

// The overview's warnings: what would go wrong on AviUtl's timeline.
inline constexpr std::string_view kNoObjects = "書き出すオブジェクトがありません";

inline std::string TooManyLayers(std::int64_t layers, std::int64_t limit) {
  return "レイヤ" + std::to_string(layers) + "まで使います。AviUtlの拡張編集には" +
         std::to_string(limit) + "レイヤしかありません";
}

// Seconds with three decimals, as the overview shows project times.
inline std::string Seconds(double seconds) {
  char text[64];
  const std::to_chars_result r =
      std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 3);
  return std::string(text, r.ptr) + "秒";
}

inline std::string ShorterThanAFrame(std::size_t count, double firstSeconds) {
  return "1フレームより短いオブジェクトが" + std::to_string(count) +
         "個あり、終了フレームが開始フレームより前になります (最初はプロジェクトの" +
         Seconds(firstSeconds) + ")";
}

inline std::string MissingTracks(const std::vector<std::uint64_t>& numbers) {
  std::string list;
  for (const std::uint64_t n : numbers)
    list += (list.empty() ? "" : ", ") + std::to_string(n);
  return "トラック番号 " + list + " に当たるトラックがプロジェクトにありません";
}

// The object file would take the place of a file the conversion reads.
inline std::string OutputIsInput(std::string_view exoPath, std::string_view input) {
  return "出力先" + Quoted(exoPath) + "は" + std::string(input) + "と同じファイルです";
}

}  // namespace sequora::texts
