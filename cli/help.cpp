#include "cli/help.h"

#include "service/fields.h"

namespace sequora {

namespace {

constexpr std::string_view kUsage =
    "使い方: sequora-cli [--check | --list | --send] ジョブ.json [ジョブ.json ...]";

// Up to the settings fields, after the usage line.
constexpr const char* kHelpHead =
    R"(
       sequora-cli --help

REAPER プロジェクト (.rpp) のアイテムを AviUtl のオブジェクトファイル (.exo) に変換します。
"EXOPath" の名前が .object で終わる (大文字小文字は問いません) と、同じ変換を AviUtl2 の
オブジェクトファイル (.object、UTF-8) に書きます。AviUtl2 での書き方が確かめられない設定は
書かずに「注意: 」の一行で知らせます。AviUtl2 が数値として読めない描画・効果の値はエラーに
なります。
ジョブファイル一つが、ウィンドウに値を入れて「実行」を押す一回の変換にあたります。
ジョブは書かれた順に一つずつ実行され、途中で失敗したジョブがあっても残りも実行されます。
メッセージボックスの内容は標準エラーに「タイトル: 本文」の一行で出ます。

--list を付けると何も書き出さず、変換した場合のオブジェクトごとに何を再生するかを JSON の
一行ずつで標準出力に出します (行の数は --check の "objects" と同じです):
  {"object": 番号 (0 から), "layer": レイヤ, "start": 開始フレーム, "end": 終了フレーム,
   "kind": "video"・"image"・"filter"・"text", "file": 表示するファイル (filter・text は null),
   "position": 再生位置 (.exo はフレーム、.object は秒の範囲。video 以外は null),
   "speed": 再生速度 (video 以外は null), "loop": ループ再生,
   "follows": アイテムの再生位置と速度に合わせたか,
   "why_not": 合わせなかった理由 ("off" 選択なし、"image"、"filter"、"text"、"picture" 静止画、
              "midi"、"click"、"timecode"、"video processor"、"generated"、"no source"),
   "text": テキストオブジェクトの文字 (text 以外は null)}
変換できないジョブは標準エラーに理由を出します。

--check を付けると何も書き出さず、ジョブごとに変換した場合の見通しを JSON の一行で
標準出力に出します (ほかには何も出しません):
  {"job": 与えたパス, "ok": 変換が成功するか, "error": 失敗の理由または null,
   "objects": オブジェクト数, "layers": 使う最大のレイヤ,
   "first_frame": 最初の開始フレーム, "last_frame": 最後の終了フレーム,
   "shorter_than_a_frame": 1フレームより短く終了が開始より前になるオブジェクト数,
   "muted": 選んだトラックのミュートされたアイテム数,
   "project_fps": REAPER プロジェクトのフレームレート (TIMEMODE) または null,
   "missing_tracks": どのトラックにも当たらない "Track" の番号,
   "warnings": 注意の文,
   "format": 書き出す形式 ("exo" は AviUtl の .exo、"object" は AviUtl2 の .object、
             ジョブが読めなければ null)}
"FollowItems" か "ItemVideoFiles" が true のジョブには "follow" も付きます:
  {"followed": テイクの再生位置と速度に合わせたオブジェクト数,
   "reversed": そのうち逆再生にしたもの,
   "reversed_forwards": 逆再生のセクションを順方向に書いたもの (AviUtl2),
   "stretch_markers": ストレッチマーカーの区間ごとのオブジェクト数,
   "without_file": 素材ファイルのないテイク (MIDI、ビデオプロセッサなど。再生位置と速度はそのまま),
   "own_files": テイクの動画・画像ファイルを使ったオブジェクト数,
   "missing_files": そのうちファイルが見つからないもの,
   "repeats": ループするセクションの繰り返しのオブジェクト数,
   "loops_whole": ファイル全体をループ再生するオブジェクト数,
   "start_later": 素材が始まるところから置いたオブジェクト数 (負のオフセット),
   "before_source": 素材が始まる前に終わりオブジェクトにしなかったアイテム数,
   "pictures": テイクが静止画のオブジェクト数,
   "unwritable_files": 書けない文字を含み素材のファイルにしたテイクのファイル数}
"RegionTexts"・"NoteTexts"・"TakeNameTexts" のどれかが true のジョブには
"texts" (そのうちテキストオブジェクトの数) と "text_layers" (それが使うレイヤ数) も付きます。
"ok" が false のとき数値は null のことがあります。終了ステータスは変換と同じです。
--send (Windows 版のみ) は書き出したファイルを起動中の AviUtl/AviUtl2 に送ります (結果は
標準エラーに一行、README 参照)。送れないと分かっているとき (AviUtl がない、プロジェクトが
開かれていない、形式やパスが合わない、"fps" がプロジェクトのFPSと違う) は何も書き出しません。
"fps": "editor" のジョブは起動中の AviUtl のプロジェクトのFPSで変換します。Windows 版の
--check は AviUtl が起動していれば FPS などを "editor" に出し、FPS の違いを "warnings" に
出します。

ジョブファイルは UTF-8 の JSON オブジェクトです (先頭の BOM は読み飛ばします)。
書かなかったキーはウィンドウを開いた直後の値のままです。
)";

// After the settings fields, which FieldHelp lists.
constexpr const char* kHelpTail =
    R"(  "Effect"       配列    追加する効果 ("+" を押す順)。各要素は
                 {"name": 効果名, "params": {パラメータ名: 値, ...}}
                 値の項目は {"start", "movement", "end", "setting"} の文字列
                 (既定は初期値, "移動なし", "", "")、チェック項目は true/false。
相対パスの "RPPPath", "EXOPath", "TextStyleFile", "EffectFile" はジョブファイルのあるフォルダから
辿ります。
同じキーの重複、知らないキー、型の違う値、一覧にない効果名・移動方法・パラメータ名は
エラーになり、そのジョブは変換しません。

終了ステータス:
  0  すべてのジョブでオブジェクトファイルを書き出した (--check: 書き出せる)
  1  書き出せなかったジョブがある (理由は標準エラー; --check: 書き出せないジョブがある)
  2  コマンドラインの誤り)";

}  // namespace

std::string_view UsageText() {
  return kUsage;
}

std::string HelpText() {
  return std::string(kUsage) + kHelpHead + FieldHelp() + kHelpTail;
}

}  // namespace sequora
