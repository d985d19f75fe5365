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
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.text, row.expected);
  }
}

}  // namespace
}  // namespace sequora
