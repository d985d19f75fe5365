// The texts users read in the boxes, pinned once here; every other test expects them through
// conversion/messages.h, so a slip in that header shows up in this file alone.
#include "conversion/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace sequora {
namespace {

TEST(Messages, TheTextsUsersRead) {
  const struct {
    const char* name;
    std::string text;
    std::string expected;
  } rows[] = {
      {"error title", std::string(texts::kErrorTitle), "エラー"},
      {"notice title", std::string(texts::kNoticeTitle), "注意"},
      {"done title", std::string(texts::kDoneTitle), "正常終了"},
      {"fill in", std::string(texts::kFillIn), "値を入力して実行"},
      {"done", std::string(texts::kDone), "多分正常に生成されました"},
      {"setting notice", std::string(texts::kSettingNotice),
       "Aviutlの仕様（バグ）で設定の値は反映されません。インポート後設定してください\n"
       "v1.10 0.93rc除く"},
      {"effect file", std::string(texts::kEffectFileProblem),
       "効果を記入したファイルに問題あり。取説参照"},
      {"AviUtl2 left out", std::string(texts::kAviutl2LeftOut),
       "AviUtl2 での書き方を確かめられない次の設定は .object に書いていません（AviUtl2 の初期値"
       "になります。必要なら AviUtl2 で設定してください）: "},
      {"cannot add", std::string(texts::kCannotAddEffect), "効果を追加できませんでした"},
      {"cannot clear", std::string(texts::kCannotClearEffects), "効果をクリアできませんでした"},
      {"cannot convert", std::string(texts::kCannotConvert), "変換できませんでした"},
      {"cannot remember", std::string(texts::kCannotRemember), "フォルダを記憶できませんでした"},
      {"cannot update window", std::string(texts::kCannotUpdateWindow),
       "ウィンドウを更新できませんでした"},
      {"unknown failure", std::string(texts::kUnknownFailure), "原因の分からない失敗です"},
      {"not addable", texts::NotAddable("ぼかし"), "「ぼかし」は追加できる効果の一覧にありません"},
      {"handler failure", texts::HandlerFailure("変換できませんでした", "理由"),
       "変換できませんでした。\n理由"},
      {"quoted", texts::Quoted("a"), "「a」"},
      {"out of memory", std::string(texts::kOutOfMemory), "メモリが足りなくなりました"},
      {"too large", std::string(texts::kTooLarge), "扱える大きさを超えるデータがありました"},
      {"internal failure", std::string(texts::kInternalFailure),
       "プログラム内部の予期しない失敗です"},
      {"file operation", texts::FileOperationFailed("a.rpp", "理由"),
       "ファイルの操作に失敗しました「a.rpp」: 理由"},
      {"file operation, no file", texts::FileOperationFailed("", "理由"),
       "ファイルの操作に失敗しました: 理由"},
      {"system operation", texts::SystemOperationFailed("理由"),
       "システムの操作に失敗しました: 理由"},
      {"project file", std::string(texts::kProjectFile), "プロジェクトファイル"},
      {"effect file name", std::string(texts::kEffectFile), "効果ファイル"},
      {"job file", std::string(texts::kJobFile), "ジョブファイル"},
      {"folder", std::string(texts::kIsFolder), "はフォルダです"},
      {"FIFO", std::string(texts::kIsFifo), "は通常のファイルではなく名前付きパイプです"},
      {"device", std::string(texts::kIsDevice), "は通常のファイルではなくデバイスです"},
      {"socket", std::string(texts::kIsSocket), "は通常のファイルではなくソケットです"},
      {"not regular", std::string(texts::kIsNotRegular), "は通常のファイルではありません"},
      {"output clash", texts::OutputClash("b.rpp", "プロジェクトファイル", "a.rpp"),
       "出力先「b.rpp」はプロジェクトファイル「a.rpp」と同じファイルです。書き出すと消えてしまう"
       "ので、別の出力先を指定してください"},
      {"too deep", texts::TooDeep(16), "配列とオブジェクトの入れ子が深すぎます（16段まで）"},
      {"cannot read job", texts::CannotReadJob("j.json", "理由"),
       "ジョブファイル「j.json」を読めません: 理由"},
      {"quitting", texts::Quitting("理由"), "Sequora を終了します: 理由"},
      {"not found", texts::NotFound("プロジェクトファイル「a.rpp」"),
       "プロジェクトファイル「a.rpp」が見つかりません"},
      {"cannot open", texts::CannotOpen("効果ファイル「e.txt」", "理由"),
       "効果ファイル「e.txt」を開けません: 理由"},
      {"cannot read", texts::CannotRead("プロジェクトファイル「a.rpp」", "理由"),
       "プロジェクトファイル「a.rpp」を読めません: 理由"},
      {"cannot write", texts::CannotWrite("出力先「o.exo」", "理由"),
       "出力先「o.exo」に書き込めません: 理由"},
      {"link loop", texts::LinkLoop("o.exo"),
       "出力先のシンボリックリンクが循環しています: 「o.exo」"},
      {"no folder", texts::NoFolder("出力先", "d"), "出力先のフォルダ「d」がありません"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.text, row.expected);
  }
}

}  // namespace
}  // namespace sequora
