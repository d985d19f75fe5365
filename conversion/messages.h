#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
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

// A character of the object file that its encoding cannot hold: on line (from 1) of the file,
// in object (from 0; none for the header), the character described (DescribeCodePoint), and the
// line as far as it is shown.
inline std::string Unencodable(std::uint64_t line, std::optional<std::int64_t> object,
                               std::string_view character, std::string_view lineText) {
  return "オブジェクトファイルの" + std::to_string(line) + "行目" +
         (object ? "（オブジェクト" + std::to_string(*object) + "）" : "") +
         "に Shift_JIS で書けない文字 " + std::string(character) +
         " があります: " + std::string(lineText);
}

// The settings an .object leaves out (kAviutl2LeftOut lists them).
inline constexpr std::string_view kClippingLeftOut = "「上のオブジェクトでクリッピング」";
inline constexpr std::string_view kAlphaLeftOut = "「アルファチャンネルを読み込む」";
inline std::string BlendLeftOut(int blend) {
  return "合成モード（blend=" + std::to_string(blend) + "）";
}

// An AviUtl2 .object could not hold everything: followed by what was left out, on one line.
inline constexpr std::string_view kAviutl2LeftOut =
    "AviUtl2 での書き方を確かめられない次の設定は .object に書いていません"
    "（AviUtl2 の初期値になります。必要なら AviUtl2 で設定してください）: ";

// A failure outside the user's reach ends a window handler with an error box
// "<what could not be done>。\n<reason>" and the line "<handler>: <what>: <reason>" on
// standard error. These say what could not be done.
inline constexpr std::string_view kCannotAddEffect = "効果を追加できませんでした";
inline constexpr std::string_view kCannotClearEffects = "効果をクリアできませんでした";
inline constexpr std::string_view kCannotRemoveEffect = "効果を削除できませんでした";
inline constexpr std::string_view kCannotConvert = "変換できませんでした";
inline constexpr std::string_view kCannotCheck = "確認できませんでした";
inline constexpr std::string_view kCannotSend = "AviUtlに送れませんでした";
inline constexpr std::string_view kCannotLookAtEditor = "AviUtl の様子を読めませんでした";
// The title of the box that says the file went to the running editor.
inline constexpr std::string_view kSentTitle = "AviUtlに送る";
// Only on standard error: the entry keeps the chosen path and the user needs no box.
inline constexpr std::string_view kCannotRemember = "フォルダを記憶できませんでした";
// The Windows window could not create or place its controls.
inline constexpr std::string_view kCannotUpdateWindow = "ウィンドウを更新できませんでした";
// The reason given when a failure carries none.
inline constexpr std::string_view kUnknownFailure = "原因の分からない失敗です";

// The reason given for a failure that is not the program's own, in place of the C++ name of
// what was thrown. Memory ran out:
inline constexpr std::string_view kOutOfMemory = "メモリが足りなくなりました";
// A text or a list longer than the library can hold:
inline constexpr std::string_view kTooLarge = "扱える大きさを超えるデータがありました";
// A slip inside the program, or a library's failure of no known kind:
inline constexpr std::string_view kInternalFailure = "プログラム内部の予期しない失敗です";

// The files the program reads, as messages name them.
inline constexpr std::string_view kProjectFile = "プロジェクトファイル";
// The object file being written, as its failures name it.
inline constexpr std::string_view kOutputTarget = "出力先";
inline constexpr std::string_view kEffectFile = "効果ファイル";
inline constexpr std::string_view kJobFile = "ジョブファイル";

// Ends a message "<file>「<path>」..." about a file that was to be read and is none.
inline constexpr std::string_view kIsFolder = "はフォルダです";
inline constexpr std::string_view kIsFifo = "は通常のファイルではなく名前付きパイプです";
inline constexpr std::string_view kIsDevice = "は通常のファイルではなくデバイスです";
inline constexpr std::string_view kIsSocket = "は通常のファイルではなくソケットです";
inline constexpr std::string_view kIsNotRegular = "は通常のファイルではありません";

inline std::string Quoted(std::string_view text) {
  return "「" + std::string(text) + "」";
}

// Where in the settings a value stands, as messages name it: 効果「ぼかし」,
// 効果「ぼかし」の「範囲」, 描画の「X」, and the parts of a parameter's value.
inline std::string EffectWhere(std::string_view effect) {
  return "効果" + Quoted(effect);
}
inline std::string ParamWhere(std::string_view effect, std::string_view param) {
  return EffectWhere(effect) + "の" + Quoted(param);
}
inline std::string DrawingWhere(std::string_view name) {
  return "描画の" + Quoted(name);
}
inline constexpr std::string_view kSourcePathWhere = "素材のパス";
inline constexpr std::string_view kPlaybackPositionWhere = "再生位置";
inline std::string EndWhere(std::string_view where) {
  return std::string(where) + "の終点";
}
inline std::string MovementWhere(std::string_view where, std::string_view movement) {
  return std::string(where) + "の移動方法" + Quoted(movement);
}
inline std::string ValueWhere(std::string_view where, std::string_view value) {
  return std::string(where) + "の値" + Quoted(value);
}
inline std::string SettingWhere(std::string_view where, std::string_view movement,
                                std::string_view setting) {
  return std::string(where) + "の" + Quoted(movement) + "の設定" + Quoted(setting);
}

// The effect rows that cannot be composed (an "エラー" box), and the job file's names that the
// lists lack: an effect outside the catalogue, a movement outside the table, an effect's
// parameter without its row.
inline std::string EffectNotListed(std::string_view effect) {
  return EffectWhere(effect) + "は一覧にありません";
}
inline std::string MovementNotListed(std::string_view movement) {
  return "移動方法" + Quoted(movement) + "は一覧にありません";
}
inline std::string NoCheckRow(std::string_view effect, std::string_view param) {
  return ParamWhere(effect, param) + "にあたるチェックボックスがありません";
}
inline std::string NoValueRow(std::string_view effect, std::string_view param) {
  return ParamWhere(effect, param) + "にあたる入力欄がありません";
}

// "+" with a typed name that the effect chooser does not list.
inline std::string NotAddable(std::string_view effectName) {
  return Quoted(effectName) + "は追加できる効果の一覧にありません";
}

// In the window, a box that a run would show again with the same title and text is shown
// once, after the run, with how many times it applied.
inline std::string Repeated(std::string_view text, std::size_t times) {
  return std::string(text) + "\n\n（同じ内容が" + std::to_string(times) + "回ありました）";
}

// The save dialog of the Qt window, when the file it will write exists.
inline std::string ReplaceExisting(std::string_view path) {
  return Quoted(path) + "は既にあります。\n置き換えますか?";
}

// The error box of a failed window handler.
inline std::string HandlerFailure(std::string_view failure, std::string_view reason) {
  return std::string(failure) + "。\n" + std::string(reason);
}

// The error box of a run whose output is one of the files it must keep: output as the user
// gave it, file as kProjectFile, keptPath as given for that file.
inline std::string OutputClash(std::string_view output, std::string_view file,
                               std::string_view keptPath) {
  return "出力先" + Quoted(output) + "は" + std::string(file) + Quoted(keptPath) +
         "と同じファイルです。書き出すと消えてしまうので、別の出力先を指定してください";
}

// A failure in a file operation, the file named when known, with the system's reason.
inline std::string FileOperationFailed(std::string_view path, std::string_view reason) {
  return "ファイルの操作に失敗しました" + (path.empty() ? std::string() : Quoted(path)) + ": " +
         std::string(reason);
}

// A failure of the operating system's, with its reason.
inline std::string SystemOperationFailed(std::string_view reason) {
  return "システムの操作に失敗しました: " + std::string(reason);
}

// A job file nested deeper than levels containers.
inline std::string TooDeep(std::size_t levels) {
  return "配列とオブジェクトの入れ子が深すぎます（" + std::to_string(levels) + "段まで）";
}

// Failures of the files the program reads and writes. name is the file as messages name it
// followed by its quoted path ("プロジェクトファイル「a.rpp」"); reason is the system's.
inline std::string NotFound(std::string_view name) {
  return std::string(name) + "が見つかりません";
}
inline std::string CannotOpen(std::string_view name, std::string_view reason) {
  return std::string(name) + "を開けません: " + std::string(reason);
}
inline std::string CannotRead(std::string_view name, std::string_view reason) {
  return std::string(name) + "を読めません: " + std::string(reason);
}
inline std::string CannotWrite(std::string_view name, std::string_view reason) {
  return std::string(name) + "に書き込めません: " + std::string(reason);
}
// The output's symbolic links lead round in a circle; target is where the walk stopped.
inline std::string LinkLoop(std::string_view target) {
  return "出力先のシンボリックリンクが循環しています: " + Quoted(target);
}
// The folder that should hold the output is missing; file is the output as messages name it.
inline std::string NoFolder(std::string_view file, std::string_view folder) {
  return std::string(file) + "のフォルダ" + Quoted(folder) + "がありません";
}

// The headless converter: a job file that could not be read for a reason not its own.
inline std::string CannotReadJob(std::string_view path, std::string_view reason) {
  return std::string(kJobFile) + Quoted(path) + "を読めません: " + std::string(reason);
}

// An object whose frames or layer, counted from 0 as AviUtl2 counts them, leave 64 bits; i
// counts the items from 0.
inline std::string BeyondCountFromZero(std::size_t i) {
  return std::to_string(i + 1) +
         "番目のアイテムのフレームかレイヤーが .object に書ける範囲を超えています";
}

// A value that AviUtl2 reads as a number and cannot read (it refuses the whole .object then);
// what names the control, e.g. 描画の「X」.
inline std::string NotAnAviutl2Number(std::string_view what, std::string_view value) {
  return std::string(what) + "の値" + Quoted(value) +
         "は数値ではありません。AviUtl2 は数値として読めない値があると .object 全体を読み込み"
         "ません。-12.5 のような数値を入力してください";
}

// Follows the name of a value that holds a line break, which the object file cannot hold.
inline constexpr std::string_view kLineBreakInValue =
    "に改行が入っています。オブジェクトファイルでは改行のところで行が切れ、別の項目として"
    "読まれてしまいます";

// The FPS entry (FrameRate), raised when the first object is placed: no number, or not one that
// frames can be counted in (0, negative, infinite or not a number would put every object before its
// own start or nowhere).
inline std::string FpsNotANumber(std::string_view fps) {
  return "FPS「" + std::string(fps) + "」を数値として読めません";
}
inline std::string FpsNotPositive(std::string_view fps) {
  return "FPS「" + std::string(fps) + "」は 0 より大きい有限の数でなければなりません";
}

// The Qt window's console line at start when no installed font writes Japanese: the window
// opens all the same, with every text drawn as boxes.
inline constexpr std::string_view kNoJapaneseFont =
    "日本語を表示できるフォントが見つかりません。ウィンドウの文字が □ になります。"
    "fonts-noto-cjk を入れてください (Debian/Ubuntu: sudo apt-get install fonts-noto-cjk)";

// A time or length of the i-th item (from 0) that placement cannot turn into frames; what
// names the value (kStartFrame, ...).
inline constexpr std::string_view kStartFrame = "開始フレーム";
inline constexpr std::string_view kEndFrame = "終了フレーム";
inline constexpr std::string_view kItemLength = "長さ";
inline constexpr std::string_view kItemLayer = "レイヤー";
inline std::string BeyondFrames(std::size_t i, std::string_view what) {
  return std::to_string(i + 1) + "番目のアイテムの" + std::string(what) +
         "が扱える範囲を超えています（無限大、非数または64ビット整数の範囲外）";
}

// A number whose digits could not be read at all (at most its first 64 bytes are quoted).
inline std::string NumberUnreadable(std::string_view text) {
  return "数値" + Quoted(text) + "を読み取れませんでした";
}

// The console line of an item block that lacks its POSITION or LENGTH: the conversion goes on.
inline constexpr std::string_view kBrokenItem = "異常:RPPが変";
// What stops the reading of a project at a line (ProjectLine): the file ends inside an item; a
// field's keyword is missing or its number unreadable (field: kItemPosition, kItemLength).
inline constexpr std::string_view kEndsAfterItem = "<ITEM の後でファイルが終わっています";
inline constexpr std::string_view kItemPosition = "位置";
inline std::string FieldMissing(std::string_view field, std::string_view keyword) {
  return std::string(field) + "の" + Quoted(keyword) + "が見つかりません";
}
inline std::string FieldUnreadable(std::string_view field, std::string_view shown) {
  return std::string(field) + Quoted(shown) + "を数値として読めません";
}

// A line of the project that stops the reading, with its number.
inline std::string ProjectLine(std::string_view label, std::uint64_t line, std::string_view what) {
  return "プロジェクトファイル" + Quoted(label) + "の" + std::to_string(line) +
         "行目: " + std::string(what);
}

// アイテムの再生位置と速度に合わせる adds the take's offset in frames to the 再生位置 entry.
inline std::string PositionNotWhole(std::string_view position) {
  return "再生位置" + Quoted(position) +
         "は整数のフレーム番号でなければなりません（アイテムの再生位置に合わせるため）";
}

// A take's rate too large to write as a speed.
inline std::string SpeedTooLarge(double rate) {
  return "テイクの再生速度 " + std::to_string(rate) + " は大きすぎて書けません";
}

// A followed object's 再生位置 beyond what a frame number holds.
inline constexpr std::string_view kPositionTooLarge =
    "アイテムの再生位置が大きすぎてフレーム番号にできません";

// What following the items could not follow, each with its count, on one line after the
// settings left out.
inline std::string NotFollowed(std::size_t reversedForwards, std::size_t withoutFile,
                               std::size_t beforeSource, std::size_t unwritableFiles,
                               std::string_view firstUnwritable) {
  std::string text;
  const auto add = [&text](std::size_t count, std::string_view what) {
    if (count == 0)
      return;
    text += text.empty() ? "アイテムに合わせられなかったもの: " : "、";
    text += std::string(what) + " " + std::to_string(count) + "個";
  };
  add(reversedForwards, "逆再生のセクション（AviUtl2 では同じ範囲を順方向に書きました）");
  add(withoutFile, "素材ファイルのないテイク（再生位置と速度はそのまま）");
  add(beforeSource, "素材が始まる前に終わるアイテム（オブジェクトにしていません）");
  if (unwritableFiles > 0)
    add(unwritableFiles, "書けない文字を含むテイクのファイル（素材のファイルにしました。最初は" +
                             Quoted(firstUnwritable) + "）");
  return text;
}

// An item cut into more parts (repeats of a looped section, stretch segments) than one item
// may give.
inline std::string TooManyParts(double itemSeconds, std::size_t most) {
  return "プロジェクトの " + std::to_string(itemSeconds) + " 秒のアイテムはループまたは" +
         "ストレッチマーカーで " + std::to_string(most) + " 個より多いオブジェクトになります";
}

inline std::string Aviutl2PositionNotAFrame(std::string_view position) {
  return "再生位置" + Quoted(position) +
         "を 1 以上のフレーム番号として読めません（AviUtl2 の .object には再生位置を秒にして書く"
         "ため、数値が要ります）";
}
inline constexpr std::string_view kAviutl2PositionTooLarge =
    "再生位置が大きすぎて、AviUtl2 の .object に秒で書けません";

// An effect file that an .object cannot take.
inline std::string Aviutl2EffectFileNotUtf8(std::string_view label) {
  return "効果ファイル" + Quoted(label) + "は UTF-8 ではありません。UTF-8 で保存してください";
}
inline std::string Aviutl2EffectFileInExoWords(std::string_view label, std::size_t line) {
  return "効果ファイル" + Quoted(label) + "の" + std::to_string(line) +
         "行目は AviUtl の .exo の書き方（_name=）です。.object には AviUtl2 の書き方"
         "（effect.name=）の効果を書いてください";
}

// config.ini, where the dialogs' folders are remembered. A line that stops the reading: the
// reason, with the line given apart.
inline std::string IniLine(std::size_t line, std::string_view reason) {
  return std::to_string(line) + "行目: " + std::string(reason);
}
inline constexpr std::string_view kSettingsFile = "設定ファイル";
inline constexpr std::string_view kIniNotUtf8 = "UTF-8 として読めない文字があります";
inline constexpr std::string_view kIniNotALine =
    "セクションの見出しでもキーの行でもありません (「=」か「:」がありません)";
inline constexpr std::string_view kIniNoKeyName = "キーの名前がありません";
inline constexpr std::string_view kIniKeyBeforeSection = "最初のセクションより前にキーがあります";
inline std::string IniSectionTwice(std::string_view section) {
  return "セクション [" + std::string(section) + "] が二度あります";
}
inline std::string IniKeyTwice(std::string_view key) {
  return "キー " + std::string(key) + " が同じセクションに二度あります";
}
inline std::string IniSectionMissing(std::string_view section) {
  return "セクション [" + std::string(section) + "] がありません";
}
// A config.ini that cannot be used at start: its path, why, and that the program starts anyway.
inline std::string IniNotUsed(std::string_view label, std::string_view reason) {
  return std::string(label) + ": " + std::string(reason) +
         " (保存されたフォルダは使わずに起動します)";
}
inline constexpr std::string_view kIniHasBom =
    "先頭にバイト順マーク (BOM) があります。BOM なしの UTF-8 で保存してください";
inline std::string IniValueHasLineBreak(std::string_view key) {
  return "キー " + std::string(key) + " の値に改行があるため保存できません";
}
inline std::string IniReadOnly(std::string_view what, std::string_view label) {
  return std::string(what) + Quoted(label) + "は読み取り専用のため変更していません";
}
inline std::string IniLeftUnchanged(std::string_view label, std::string_view reason) {
  return std::string(label) + ": " + std::string(reason) + " (ファイルは変更していません)";
}

// The Windows window: what the system refused, with its reason.
inline std::string CannotOpenFileDialog(std::string_view step, std::string_view code) {
  return "ファイルを選ぶ画面を開けませんでした (" + std::string(step) + ": 0x" + std::string(code) +
         ")";
}
inline std::string CannotCreateControl(std::string_view name, std::string_view reason) {
  return "コントロールを作れませんでした: " + std::string(name) + ": " + std::string(reason);
}
inline std::string CannotRegisterWindowClass(std::string_view reason) {
  return "ウィンドウクラスを登録できませんでした: " + std::string(reason);
}
inline std::string CannotCreateWindow(std::string_view reason) {
  return "ウィンドウを作れませんでした: " + std::string(reason);
}
inline std::string CannotCreateEffectColumn(std::string_view reason) {
  return "効果の列を作れませんでした: " + std::string(reason);
}

// The headless converter's job files.
// Where in a job file's text the parser stopped, lines and characters counted from 1.
inline std::string LineColumn(std::size_t line, std::size_t column) {
  return "（" + std::to_string(line) + "行目、" + std::to_string(column) + "文字目）";
}
// Why the text is no JSON (JobNotJson), the place (LineColumn) following.
inline constexpr std::string_view kJsonNumberRange = "数が大きすぎるか小さすぎます";
inline constexpr std::string_view kJsonNotUtf8 = "UTF-8 として正しくないバイトがあります";
inline constexpr std::string_view kJsonBadSurrogates =
    "\\u で書かれたサロゲートの組が正しくありません";
inline constexpr std::string_view kJsonControlCharacter =
    "文字列の中に制御文字があります (改行は \\n、タブは \\t と書きます)";
inline constexpr std::string_view kJsonEndsEarly = "途中で終わっています";
inline constexpr std::string_view kJsonMoreAfterValue =
    "JSON の値が終わった後にまだ何か書かれています";
inline constexpr std::string_view kJsonNoClosingQuote = "文字列の閉じる \" がありません";
inline constexpr std::string_view kJsonMalformed = "JSON の書き方が正しくありません";
inline constexpr std::string_view kJobTwoBoms = "バイトオーダーマークが二つあります";
// What is wrong with the value of a key (JobKeyProblem names the key).
inline constexpr std::string_view kJobKeyTwice = "同じキーが二度書かれています";
inline constexpr std::string_view kJobUnknownKey = "知らないキーです";
inline constexpr std::string_view kJobNotAString = "文字列でなければなりません";
inline constexpr std::string_view kJobNotABoolean = "true か false でなければなりません";
inline constexpr std::string_view kJobNotAnArray = "配列でなければなりません";
inline constexpr std::string_view kJobNotAnObject = "オブジェクトでなければなりません";
inline constexpr std::string_view kJobNotAnEffect =
    "{\"name\", \"params\"} のオブジェクトでなければなりません";
inline constexpr std::string_view kJobNoEffectName = "効果の名前がありません";
inline constexpr std::string_view kJobCheckNotABoolean =
    "チェック項目なので true か false でなければなりません";
inline constexpr std::string_view kJobValueNotAnObject =
    "値の項目なので {\"start\", \"movement\", \"end\", \"setting\"} のオブジェクトでなければ"
    "なりません";
inline std::string ParamNotInEffect(std::string_view effect) {
  return EffectWhere(effect) + "にこのパラメータはありません";
}
// A job that could not be converted, with the conversion's reason.
inline std::string ConversionFailed(std::string_view reason) {
  return "変換に失敗しました: " + std::string(reason);
}
// A command line with an option the converter does not know.
inline std::string UnknownOption(std::string_view option) {
  return "知らないオプションです: " + std::string(option);
}
inline std::string JobKeyProblem(std::string_view label, std::string_view key,
                                 std::string_view problem) {
  return std::string(kJobFile) + Quoted(label) + "のキー" + Quoted(key) + ": " +
         std::string(problem);
}
inline std::string JobNotJson(std::string_view label, std::string_view reason) {
  return std::string(kJobFile) + Quoted(label) + "は JSON として読めません: " + std::string(reason);
}
inline std::string JobInUtf16(std::string_view label) {
  return std::string(kJobFile) + Quoted(label) +
         "は UTF-16 で書かれています。ジョブファイルは UTF-8 の JSON です: UTF-8 で保存し直して"
         "ください";
}
inline std::string JobNotAnObject(std::string_view label) {
  return std::string(kJobFile) + Quoted(label) +
         "の中身は JSON のオブジェクト {...} でなければなりません";
}

// The last line of the window's program when a failure escapes every handler.
inline std::string Quitting(std::string_view reason) {
  return "Sequora を終了します: " + std::string(reason);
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

// Objects that show their take's own file, which is not where its path says on this machine.
inline std::string MissingFiles(std::size_t count) {
  return "アイテムの動画ファイルのうち " + std::to_string(count) +
         "個が見つかりません（そのパスのまま書きます）";
}

inline std::string MissingTracks(const std::vector<std::uint64_t>& numbers) {
  std::string list;
  for (const std::uint64_t n : numbers)
    list += (list.empty() ? "" : ", ") + std::to_string(n);
  return "トラック番号 " + list + " に当たるトラックがプロジェクトにありません";
}

// The running editor (AviUtl or AviUtl2 with its drop extension), as the Windows programs
// see it and hand it files. editor is "AviUtl" or "AviUtl2", extension "GCMZDrops" or
// "GCMZDrops2".
inline constexpr std::string_view kNoEditor =
    "AviUtl が見つかりません: GCMZDrops (AviUtl2 では GCMZDrops2) を入れた AviUtl か AviUtl2 を"
    "起動してください (GCMZDrops は github.com/oov/aviutl_gcmzdrops、GCMZDrops2 は "
    "github.com/oov/aviutl2_gcmzdrops2 から入手できます)";
// The window's two status lines while none runs: Sequora looks for it, and where to get it.
inline constexpr std::string_view kNoEditorStatus = "AviUtl が見つかりません";
inline constexpr std::string_view kNoEditorWhere = "GCMZDrops: github.com/oov";
inline constexpr std::string_view kEditorBusyStatus = "AviUtl: 応答がありません";
inline constexpr std::string_view kEditorBusy =
    "AviUtl が応答しません: GCMZDrops の共有情報が使用中のままです";
inline constexpr std::string_view kNoProjectStatus = "プロジェクトが開かれていません";
inline constexpr std::string_view kUnsavedProject = "(未保存のプロジェクト)";
// The status line while a send waits for the editor's answer.
inline constexpr std::string_view kWaitingForEditor = "AviUtl の返事を待っています…";

inline std::string EditorHasNoProject(std::string_view editor) {
  return std::string(editor) +
         " でプロジェクトが開かれていません: プロジェクトを開いてから送ってください";
}
inline std::string EditorTakesOther(std::string_view editor, std::string_view extension,
                                    std::string_view fileName) {
  return std::string(editor) + " に送れるのは " + std::string(extension) +
         " のファイルです: 出力ファイル名を" + Quoted(fileName) + "にして送ってください";
}
inline std::string EditorRefused(std::string_view editor, std::string_view extension) {
  const std::string ext(extension);
  return std::string(editor) + " が受け付けませんでした: Sequora が送った内容を " + ext +
         " が読めませんでした。" + ext + " を新しくすると直ることがあります";
}
// seconds as the user reads them: "5", "0.5".
inline std::string EditorNoAnswer(std::string_view editor, std::string_view seconds) {
  const std::string name(editor);
  return name + " から " + std::string(seconds) + " 秒待っても返事がありません: 置けたかどうか " +
         name + " のタイムラインを確かめてください";
}
inline std::string SentToAviutl2(std::string_view path) {
  return "AviUtl2 に送りました: " + std::string(path) +
         " (編集カーソルの位置、選択中のレイヤ)。置けなかったときの理由は AviUtl2 のログに"
         "出ます (こちらには伝わりません)";
}
inline std::string SentToAviutl(std::string_view path) {
  return "AviUtl に送りました: " + std::string(path) +
         " (編集カーソルの位置、表示中の一番上のレイヤから)。置けなかったときは AviUtl が"
         "メッセージを出します";
}
// Paths the editor cannot open. character is described as DescribeCodePoint does.
inline std::string PathNotShiftJis(std::string_view character, std::string_view path) {
  return "AviUtl では開けないパスです (Shift_JIS にない文字 " + std::string(character) +
         "): " + std::string(path) + "。出力先のフォルダとファイル名を変えてください";
}
inline std::string PathNotDriveRooted(std::string_view editor, std::string_view path) {
  return std::string(editor) +
         " が開けるのはドライブ名で始まるパス (C:\\…) だけです。ネットワーク上のフォルダ "
         "(\\\\…) ではないところに出力してください: " +
         std::string(path);
}
inline std::string PathWithDotDot(std::string_view editor, std::string_view path) {
  return std::string(editor) + " は「..」を含むパスを開けません: " + std::string(path);
}
inline std::string PathTooLong(std::string_view editor, std::size_t units, std::string_view path) {
  return std::string(editor) + " が開けるのは 1024 文字までのパスです (このパスは " +
         std::to_string(units) + " 文字): " + std::string(path);
}

// The FPS entry (fps, as typed) and the editor's project (editorFps, as FrameRateText writes
// it) disagree: every object would land on other frames than the user hears.
inline std::string FpsDiffersFromEditor(std::string_view fps, std::string_view editor,
                                        std::string_view editorFps) {
  return "FPS欄 " + std::string(fps) + " と " + std::string(editor) + " のプロジェクトのFPS " +
         std::string(editorFps) + " が違います";
}
// AviUtlに送る asks before writing; "yes", the default, converts at the editor's rate.
inline std::string SendAtWhichFps(std::string_view fps, std::string_view editor,
                                  std::string_view editorFps) {
  return FpsDiffersFromEditor(fps, editor, editorFps) +
         "。このまま送るとオブジェクトが違うフレームに置かれます。\n\n"
         "はい: " +
         std::string(editor) + " のFPS " + std::string(editorFps) +
         " で変換して送る\nいいえ: FPS欄の " + std::string(fps) +
         " のまま送る\nキャンセル: 送らない";
}
// sequora-cli --send refuses such a job before writing anything.
inline std::string JobFpsDiffersFromEditor(std::string_view fps, std::string_view editor,
                                           std::string_view editorFps) {
  return "ジョブの fps " + std::string(fps) + " と " + std::string(editor) +
         " のプロジェクトのFPS " + std::string(editorFps) +
         " が違うので送りません (何も書き出していません)。" + std::string(editor) +
         " のFPSで変換するには \"fps\": \"editor\" にしてください";
}
// --check's warning of the same.
inline std::string CheckedFpsDiffersFromEditor(std::string_view fps, std::string_view editor,
                                               std::string_view editorFps) {
  return "fps " + std::string(fps) + " と " + std::string(editor) + " のプロジェクトのFPS " +
         std::string(editorFps) + " が違います (--send では送りません)";
}
// "fps": "editor" names a rate that only a running editor with a project open has. reason is
// why there is none: kNoEditor, kEditorBusy or EditorHasNoProject.
inline std::string NoEditorFps(std::string_view reason) {
  return "\"fps\": \"editor\" は起動中の AviUtl のプロジェクトのFPSを使います: " +
         std::string(reason);
}
inline constexpr std::string_view kEditorFpsUnreachable =
    "この sequora-cli は AviUtl を見られません (Windows 版だけが見られます)";
// Command-line mistakes of sequora-cli.
inline constexpr std::string_view kSendOnlyOnWindows =
    "--send は Windows 版の sequora-cli だけで使えます";
inline constexpr std::string_view kCheckWithSend =
    "--check と --send は一緒に使えません (--check は何も書き出さないので送るものがありません)";

// The AviUtl2 plug-in (Sequora.aux2): its menu item, its name as a drop target, and its boxes.
// Layers and frames are named as AviUtl2's timeline counts them: layers from 1, frames from 0.
inline constexpr std::string_view kPluginName = "Sequora";
inline constexpr std::string_view kImportMenu = "REAPERプロジェクトを読み込む…";
inline constexpr std::string_view kImportTitle = "Sequora - REAPERプロジェクトを読み込む";
inline constexpr std::string_view kDropName = "REAPERプロジェクト (Sequora)";
inline constexpr std::string_view kImportButton = "挿入";
inline constexpr std::string_view kCancelButton = "キャンセル";
inline constexpr std::string_view kTempoOption = "テンポをグリッド(BPM)にする";
inline constexpr std::string_view kMarkersOption = "マーカーをマークにする（名前をメモに）";
inline constexpr std::string_view kHostFps = "（AviUtl2 のシーンのフレームレート）";
inline constexpr std::string_view kNoEffectRows =
    "効果の行はこの画面にはありません（効果ファイルとスクリプト制御は使えます）";
inline constexpr std::string_view kCannotImport = "REAPERプロジェクトを読み込めませんでした";
inline constexpr std::string_view kEditRefused =
    "AviUtl2 が編集を受け付けませんでした（ファイル出力中など）";
inline constexpr std::string_view kNothingToInsert =
    "挿入するオブジェクトがありません（選んだトラックにアイテムがありません）";
inline std::string HostTooOld(std::uint32_t host, std::uint32_t needed) {
  return "この AviUtl2 (" + (host == 0 ? std::string("バージョン不明") : std::to_string(host)) +
         ") では Sequora を使えません。AviUtl2 2.1.4 (" + std::to_string(needed) +
         ") 以降に更新してください。Sequora は何も登録していません。";
}
inline std::string InsertionPoint(int layer, int frame) {
  return "レイヤー " + std::to_string(static_cast<long long>(layer) + 1) + "、フレーム " +
         std::to_string(frame);
}
inline std::string Occupied(std::size_t object, int layer, int frame) {
  return "オブジェクト " + std::to_string(object + 1) + " の場所（" + InsertionPoint(layer, frame) +
         "）には既にオブジェクトがあります。何も挿入していません。";
}
inline std::string BeyondTimeline(std::size_t object) {
  return "オブジェクト " + std::to_string(object + 1) +
         " が AviUtl2 のタイムラインの範囲を外れます。何も挿入していません。";
}
inline std::string NotCreated(std::size_t object, std::size_t count, int layer, int frame) {
  return "オブジェクト " + std::to_string(object + 1) + "（" + InsertionPoint(layer, frame) +
         "）を AviUtl2 が作りませんでした。" + std::to_string(count) + " 個中 " +
         std::to_string(object) + " 個は挿入済みです（元に戻すで取り消せます）。";
}
inline std::string ShorterLeftOut(std::size_t count) {
  return "1フレームより短いオブジェクト " + std::to_string(count) + " 個は挿入していません";
}
inline std::string MarksKept(std::size_t count) {
  return "既にマークのあるフレーム " + std::to_string(count) + " か所は元のマークのままです";
}
inline std::string TempoGlides(std::size_t count) {
  return "滑らかに変わるテンポ " + std::to_string(count) +
         " か所は、次の点まで一定のテンポとしてグリッドにしました";
}
inline std::string RegionsLeftOut(std::size_t count) {
  return "リージョン " + std::to_string(count) +
         " 個は読み込んでいません（「リージョン名を文字に」で文字にできます）";
}

// Text objects (リージョン名, 空アイテムのノート, テイク名).
inline constexpr std::string_view kTextStyleFile = "文字の見本";
// A region whose end line comes before its start: left out, named on the console.
inline std::string BackwardRegion(std::string_view name) {
  return "注意:リージョン" + Quoted(name) + "は終わりが始まりより前なので文字にしません";
}
// The style file holds the other editor's objects: words and sections differ.
inline std::string StyleOfOtherEditor(std::string_view path, bool aviutl2File) {
  return std::string(kTextStyleFile) + Quoted(path) +
         (aviutl2File
              ? "は AviUtl2 の .object です。.exo には AviUtl の .exo か .exa を選んでください"
              : "は AviUtl の .exo/.exa です。.object には AviUtl2 の .object を選んでください");
}
inline std::string NoTextObjectInStyle(std::string_view path) {
  return std::string(kTextStyleFile) + Quoted(path) +
         "にテキストオブジェクトがありません。AviUtl "
         "でテキストオブジェクトを1つ書き出したファイルを選んでください";
}
// The overview's warnings about the words read.
inline std::string BackwardRegions(std::size_t count) {
  return "終わりが始まりより前のリージョン " + std::to_string(count) + "個は文字にしません";
}
inline std::string NotesOnMediaItems(std::size_t count) {
  return "テイクのあるアイテムのノート " + std::to_string(count) +
         "個は文字にしません（文字になるのは空アイテムのノートだけです）";
}
// The overview's figure of text objects.
inline std::string TextObjectsFigure(std::size_t count, std::int64_t layers) {
  return "文字 " + std::to_string(count) + "個（" + std::to_string(layers) + "レイヤー）";
}
// Texts longer than AviUtl's text object holds, cut there.
inline std::string TextsCut(std::size_t count, std::size_t units) {
  return "文字が長すぎるテキストオブジェクト " + std::to_string(count) + "個を " +
         std::to_string(units) + " 文字で切りました（AviUtl の上限）";
}

}  // namespace sequora::texts
