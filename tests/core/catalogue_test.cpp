#include "effects/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sequora {
namespace {

// "name=default" for a value parameter, "[name]" for a check parameter, joined by ";".
std::string Describe(const EffectEntry& effect) {
  std::string text;
  for (const EffectParam& param : effect.params) {
    if (!text.empty())
      text += ";";
    if (param.isCheck)
      text += "[" + std::string(param.name) + "]";
    else
      text += std::string(param.name) + "=" + std::string(param.defaultText);
  }
  return text;
}

// The names and defaults go into the object file as they stand, so every byte is pinned:
// the chooser order, the parameter order, the kind and the default text of each parameter.
TEST(EffDict, EveryEffectWithItsParametersInOrder) {
  struct Row {
    const char* name;
    const char* params;
  };
  const Row rows[] = {
      {"座標", "X=0.0;Y=0.0;Z=0.0"},
      {"拡大率", "拡大率=100.0;X=100.0;Y=100.0"},
      {"透明度", "透明度=0.0"},
      {"回転", "X=0.0;Y=0.0;Z=0.0"},
      {"リサイズ", "拡大率=100.0;X=100.0;Y=100.0;[補間なし];[ドット数でサイズ指定]"},
      {"反転", "[上下反転];[左右反転];[輝度反転];[色相反転];[透明度反転]"},
      {"色調補正", "明るさ=100.0;ｺﾝﾄﾗｽﾄ=100.0;色相=0.0;輝度=100.0;彩度=100.0;[飽和する]"},
      {"クリッピング", "上=0;下=0;左=0;右=0;[中心の位置を変更]"},
      {"クロマキー",
       "色相範囲=24;彩度範囲=96;境界補正=1;[色彩補正];[透過補正];color_yc=cf010008b3fe;status=1"},
      {"縁取り", "サイズ=3;ぼかし=10;color=0;file="},
      {"マスク",
       "X=0.0;Y=0.0;回転=0.0;サイズ=100;縦横比=0.0;ぼかし=0;[マスクの反転];[元のサイズに合わせる];"
       "type=2;name=;mode=0"},
      {"放射ブラー", "範囲=20.0;X=0;Y=0;[サイズ固定]"},
      {"方向ブラー", "範囲=20;角度=50.0;[サイズ固定]"},
      {"振動", "X=10;Y=10;Z=0;周期=1;[ランダムに強さを変える];[複雑に振動]"},
      {"ミラー", "透明度=0.0;減衰=0.0;境目調整=0;[中心の位置を変更];type=1"},
      {"ラスター", "横幅=100;高さ=100;周期=1.0;縦ラスター=0;ランダム振幅=0"},
      {"波紋", "中心X=0;中心Y=0;幅=30.0;高さ=15.0;速度=150;num=0;interval=0;add=0"},
      {"ディスプレイスメントマップ",
       "param0=0.0;param1=0.0;X=0.0;Y=0.0;回転=0.0;サイズ=200;縦横比=0.0;ぼかし=5;"
       "元のサイズに合わせる=0;type=1;name=;mode=0;calc=0"},
      {"色ずれ", "ずれ幅=5;角度=0.0;強さ=100;type=0"},
      {"アニメーション効果",
       "track0=0.0;track1=0.0;track2=0.0;track3=0.0;check0=0;type=0;filter=0;name=;param="},
  };
  auto dict = EffDict();
  ASSERT_EQ(dict.size(), std::size(rows));
  for (std::size_t i = 0; i < dict.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(dict[i].name, rows[i].name);
    EXPECT_EQ(Describe(dict[i]), rows[i].params);
  }
  EXPECT_EQ(dict.front().name, "座標");
  EXPECT_EQ(dict.back().name, "アニメーション効果");
}

// Parameters whose kind or default is easy to get wrong by analogy with a neighbour.
TEST(EffDict, LookalikeParametersKeepTheirOwnKindAndDefault) {
  struct Row {
    const char* effect;
    const char* param;
    bool isCheck;
    const char* defaultText;
  };
  const Row rows[] = {
      {"放射ブラー", "範囲", false, "20.0"},
      {"方向ブラー", "範囲", false, "20"},
      {"ラスター", "縦ラスター", false, "0"},
      {"ラスター", "ランダム振幅", false, "0"},
      {"ディスプレイスメントマップ", "元のサイズに合わせる", false, "0"},
      {"アニメーション効果", "check0", false, "0"},
      {"マスク", "元のサイズに合わせる", true, ""},
      {"クリッピング", "中心の位置を変更", true, ""},
      {"ミラー", "中心の位置を変更", true, ""},
      {"振動", "ランダムに強さを変える", true, ""},
      // ｺﾝﾄﾗｽﾄ in half-width katakana, spelled out so that no editor can normalise it.
      {"色調補正", "\xEF\xBD\xBA\xEF\xBE\x9D\xEF\xBE\x84\xEF\xBE\x97\xEF\xBD\xBD\xEF\xBE\x84",
       false, "100.0"},
      {"クロマキー", "color_yc", false, "cf010008b3fe"},
      {"縁取り", "file", false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.effect) + " / " + row.param);
    const EffectEntry* effect = FindEffect(row.effect);
    ASSERT_NE(effect, nullptr);
    const EffectParam* found = nullptr;
    for (const EffectParam& param : effect->params)
      if (param.name == row.param)
        found = &param;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->isCheck, row.isCheck);
    EXPECT_EQ(found->defaultText, row.defaultText);
  }
}

TEST(XDict, EveryMovementWithItsCodeInOrder) {
  struct Row {
    const char* name;
    const char* code;
  };
  const Row rows[] = {
      {"移動なし", ""},
      {"直線移動", "1"},
      {"加減速移動", "103"},
      {"曲線移動", "2"},
      {"瞬間移動", "3"},
      {"中間点無視", "4"},
      {"移動量指定", "5"},
      {"ランダム", "6"},
      {"反復移動", "8"},
      {"補完移動", "15@補間移動"},
      {"回転", "15@回転,100"},
      {"スクリプト(終了値,15@スクリプト名,)", ""},
      {"イージング（通常）", "15@イージング（通常）@イージング"},
      {"加速@加減速TRA", "15@加速@加減速TRA"},
      {"減速@加減速TRA", "15@減速@加減速TRA"},
  };
  auto movements = XDict();
  ASSERT_EQ(movements.size(), std::size(rows));
  for (std::size_t i = 0; i < movements.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(movements[i].name, rows[i].name);
    EXPECT_EQ(movements[i].code, rows[i].code);
  }
}

TEST(Catalogue, LookupIsByExactName) {
  struct Row {
    const char* name;
    bool isEffect;
    bool isMovement;
  };
  const Row rows[] = {
      {"座標", true, false},
      {"アニメーション効果", true, false},
      // Both tables have a "回転", and each lookup finds its own.
      {"回転", true, true},
      {"イージング（通常）", false, true},
      // Half-width parentheses are a different name.
      {"イージング(通常)", false, false},
      {"スクリプト(終了値,15@スクリプト名,)", false, true},
      {"座標 ", false, false},
      {"", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const EffectEntry* effect = FindEffect(row.name);
    const Movement* movement = FindMovement(row.name);
    EXPECT_EQ(effect != nullptr, row.isEffect);
    EXPECT_EQ(movement != nullptr, row.isMovement);
    if (effect != nullptr) {
      EXPECT_EQ(effect->name, row.name);
    }
    if (movement != nullptr) {
      EXPECT_EQ(movement->name, row.name);
    }
  }
  EXPECT_EQ(FindMovement("回転")->code, "15@回転,100");
  EXPECT_EQ(FindEffect("回転")->params.size(), 3u);
}

// AviUtl2's words for each parameter: "param>item" (kinds: # number, ? check, c colour,
// t text, s select without labels), "param>-" when left out; the effect's AviUtl2 name first.
std::string DescribeAviutl2(const EffectEntry& effect) {
  std::string text = std::string(effect.aviutl2Name.empty() ? "-" : effect.aviutl2Name) + ":";
  for (const EffectParam& param : effect.params) {
    text += std::string(param.name) + ">";
    const Aviutl2Item& item = param.aviutl2;
    switch (item.kind) {
      case Aviutl2Kind::None:
        text += "-";
        break;
      case Aviutl2Kind::Number:
        text += "#";
        break;
      case Aviutl2Kind::Check:
        text += "?";
        break;
      case Aviutl2Kind::Colour:
        text += "c";
        break;
      case Aviutl2Kind::Text:
        text += "t";
        break;
      case Aviutl2Kind::Select:
        text += item.labels.empty() ? "s" : "S";
        break;
    }
    if (item.name != param.name && item.kind != Aviutl2Kind::None)
      text += std::string(item.name);
    text += ";";
  }
  return text;
}

// The mapping decisions of docs/aviutl2.md, pinned: what is renamed, what is left out.
TEST(EffDict, Aviutl2ItemOfEveryParameter) {
  const char* rows[] = {
      "座標:X>#;Y>#;Z>#;",
      "拡大率:拡大率>#;X>#;Y>#;",
      "透明度:透明度>#;",
      "回転:X>#;Y>#;Z>#;",
      "リサイズ:拡大率>#;X>#;Y>#;補間なし>?;ドット数でサイズ指定>?ピクセル数でサイズ指定;",
      "反転:上下反転>?;左右反転>?;輝度反転>?;色相反転>?;透明度反転>?;",
      // ｺﾝﾄﾗｽﾄ spelled out again.
      "色調補正:明るさ>#;\xEF\xBD\xBA\xEF\xBE\x9D\xEF\xBE\x84\xEF\xBE\x97\xEF\xBD\xBD\xEF\xBE\x84"
      ">#コントラスト;色相>#;輝度>#;彩度>#;飽和する>?;",
      "クリッピング:上>#;下>#;左>#;右>#;中心の位置を変更>?;",
      "クロマキー:色相範囲>#;彩度範囲>#;境界補正>#;色彩補正>?;透過補正>?;color_yc>-;status>-;",
      "縁取り:サイズ>#;ぼかし>#;color>c縁色;file>tパターン画像;",
      "マスク:X>#;Y>#;回転>#;サイズ>#;縦横比>#;ぼかし>#;マスクの反転>?;元のサイズに合わせる>?;"
      "type>sマスクの種類;name>-;mode>-;",
      "放射ブラー:範囲>#;X>#;Y>#;サイズ固定>?;",
      "方向ブラー:範囲>#;角度>#;サイズ固定>?;",
      "振動:X>#;Y>#;Z>#;周期>#;ランダムに強さを変える>?;複雑に振動>?;",
      "ミラー:透明度>#;減衰>#;境目調整>#;中心の位置を変更>?;type>sミラーの方向;",
      "ラスター:横幅>#;高さ>#;周期>#;縦ラスター>?;ランダム振幅>?;",
      "波紋:中心X>#;中心Y>#;幅>#;高さ>#;速度>#;num>#波紋数;interval>#波紋間隔;add>#増幅減衰回数;",
      "ディスプレイスメントマップ:param0>-;param1>-;X>#;Y>#;回転>#;サイズ>#;縦横比>#;ぼかし>#;"
      "元のサイズに合わせる>?;type>sマップの種類;name>-;mode>-;calc>s変形方法;",
      "色ずれ:ずれ幅>#;角度>#;強さ>#;type>s色ずれの種類;",
      "-:track0>-;track1>-;track2>-;track3>-;check0>-;type>-;filter>-;name>-;param>-;",
  };
  auto dict = EffDict();
  ASSERT_EQ(dict.size(), std::size(rows));
  for (std::size_t i = 0; i < dict.size(); ++i) {
    SCOPED_TRACE(dict[i].name);
    EXPECT_EQ(DescribeAviutl2(dict[i]), rows[i]);
  }
}

TEST(XDict, Aviutl2FormOfEveryMovement) {
  const struct {
    const char* name;
    const char* form;  // "<name>,<flags>" and "|<fresh setting>", or "" when unknown
  } rows[] = {
      {"移動なし", ""},
      {"直線移動", "直線移動,0"},
      {"加減速移動", ""},
      {"曲線移動", ""},
      {"瞬間移動", "瞬間移動,0"},
      {"中間点無視", "直線移動,0"},
      {"移動量指定", "移動量指定,4"},
      {"ランダム", "ランダム移動,4|15"},
      {"反復移動", "反復移動,4|15"},
      {"補完移動", "補間移動,3"},
      {"回転", ""},
      {"スクリプト(終了値,15@スクリプト名,)", ""},
      {"イージング（通常）", ""},
      {"加速@加減速TRA", ""},
      {"減速@加減速TRA", ""},
  };
  auto movements = XDict();
  ASSERT_EQ(movements.size(), std::size(rows));
  for (std::size_t i = 0; i < movements.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    const Aviutl2Movement& form = movements[i].aviutl2;
    std::string text;
    if (!form.name.empty()) {
      text = std::string(form.name) + "," + std::string(form.flags);
      if (form.takesSetting)
        text += "|" + std::string(form.defaultSetting);
    }
    EXPECT_EQ(text, rows[i].form);
  }
}

}  // namespace
}  // namespace sequora
