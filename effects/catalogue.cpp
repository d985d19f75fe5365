#include "effects/catalogue.h"

#include <array>

namespace sequora {

namespace {

// AviUtl2's items as its own saved files name them (see docs/aviutl2.md for the evidence).
constexpr Aviutl2Item kLeftOut{"", Aviutl2Kind::None, {}};
constexpr Aviutl2Item Number(std::string_view name) {
  return {name, Aviutl2Kind::Number, {}};
}
constexpr Aviutl2Item CheckItem(std::string_view name) {
  return {name, Aviutl2Kind::Check, {}};
}
constexpr Aviutl2Item Colour(std::string_view name) {
  return {name, Aviutl2Kind::Colour, {}};
}
constexpr Aviutl2Item TextItem(std::string_view name) {
  return {name, Aviutl2Kind::Text, {}};
}
// No AviUtl2 file pairs a label with a numeric code of ours yet, so every select item is
// named without labels and stays out of the file.
constexpr Aviutl2Item Select(std::string_view name) {
  return {name, Aviutl2Kind::Select, {}};
}

// A value parameter is a number of the same name in AviUtl2 unless its item says otherwise.
constexpr EffectParam Value(std::string_view name, std::string_view defaultText) {
  return {name, false, defaultText, Number(name)};
}
constexpr EffectParam Value(std::string_view name, std::string_view defaultText,
                            Aviutl2Item aviutl2) {
  return {name, false, defaultText, aviutl2};
}
constexpr EffectParam Check(std::string_view name) {
  return {name, true, "", CheckItem(name)};
}
constexpr EffectParam Check(std::string_view name, Aviutl2Item aviutl2) {
  return {name, true, "", aviutl2};
}

// Parameter lists in the order AviUtl expects them in an object file. Default texts are
// kept exactly as the editor shows them: "20.0" and "20" are different entries. Written for
// AviUtl2, the parameters that have an item keep this order, which is also AviUtl2's.
constexpr std::array kPosition{Value("X", "0.0"), Value("Y", "0.0"), Value("Z", "0.0")};
constexpr std::array kZoom{Value("拡大率", "100.0"), Value("X", "100.0"), Value("Y", "100.0")};
constexpr std::array kTransparency{Value("透明度", "0.0")};
constexpr std::array kRotation{Value("X", "0.0"), Value("Y", "0.0"), Value("Z", "0.0")};
constexpr std::array kResize{Value("拡大率", "100.0"), Value("X", "100.0"), Value("Y", "100.0"),
                             Check("補間なし"),
                             Check("ドット数でサイズ指定", CheckItem("ピクセル数でサイズ指定"))};
constexpr std::array kInvert{Check("上下反転"), Check("左右反転"), Check("輝度反転"),
                             Check("色相反転"), Check("透明度反転")};
constexpr std::array kColorCorrection{
    Value("明るさ", "100.0"), Value("ｺﾝﾄﾗｽﾄ", "100.0", Number("コントラスト")),
    Value("色相", "0.0"),     Value("輝度", "100.0"),
    Value("彩度", "100.0"),   Check("飽和する")};
constexpr std::array kClipping{Value("上", "0"), Value("下", "0"), Value("左", "0"),
                               Value("右", "0"), Check("中心の位置を変更")};
// The key colour is held as AviUtl's YCbCr bytes (color_yc, status); AviUtl2's 基準色 is an
// RGB colour whose conversion from them no file shows.
constexpr std::array kChromaKey{Value("色相範囲", "24"),
                                Value("彩度範囲", "96"),
                                Value("境界補正", "1"),
                                Check("色彩補正"),
                                Check("透過補正"),
                                Value("color_yc", "cf010008b3fe", kLeftOut),
                                Value("status", "1", kLeftOut)};
constexpr std::array kBorder{Value("サイズ", "3"), Value("ぼかし", "10"),
                             Value("color", "0", Colour("縁色")),
                             Value("file", "", TextItem("パターン画像"))};
constexpr std::array kMask{Value("X", "0.0"),
                           Value("Y", "0.0"),
                           Value("回転", "0.0"),
                           Value("サイズ", "100"),
                           Value("縦横比", "0.0"),
                           Value("ぼかし", "0"),
                           Check("マスクの反転"),
                           Check("元のサイズに合わせる"),
                           Value("type", "2", Select("マスクの種類")),
                           Value("name", "", kLeftOut),
                           Value("mode", "0", kLeftOut)};
constexpr std::array kRadialBlur{Value("範囲", "20.0"), Value("X", "0"), Value("Y", "0"),
                                 Check("サイズ固定")};
constexpr std::array kDirectionalBlur{Value("範囲", "20"), Value("角度", "50.0"),
                                      Check("サイズ固定")};
constexpr std::array kVibration{Value("X", "10"),
                                Value("Y", "10"),
                                Value("Z", "0"),
                                Value("周期", "1"),
                                Check("ランダムに強さを変える"),
                                Check("複雑に振動")};
constexpr std::array kMirror{Value("透明度", "0.0"), Value("減衰", "0.0"), Value("境目調整", "0"),
                             Check("中心の位置を変更"), Value("type", "1", Select("ミラーの方向"))};
// "縦ラスター" and "ランダム振幅" are typed as numbers here, not ticked; AviUtl2 ticks them.
constexpr std::array kRaster{Value("横幅", "100"), Value("高さ", "100"), Value("周期", "1.0"),
                             Value("縦ラスター", "0", CheckItem("縦ラスター")),
                             Value("ランダム振幅", "0", CheckItem("ランダム振幅"))};
constexpr std::array kRipple{Value("中心X", "0"),
                             Value("中心Y", "0"),
                             Value("幅", "30.0"),
                             Value("高さ", "15.0"),
                             Value("速度", "150"),
                             Value("num", "0", Number("波紋数")),
                             Value("interval", "0", Number("波紋間隔")),
                             Value("add", "0", Number("増幅減衰回数"))};
// Unlike the mask, the displacement map takes "元のサイズに合わせる" as a typed value.
// param0 and param1 are AviUtl2's 変形X/変形Y, 拡大変形/拡大縦横 or 回転変形 depending on
// calc, a select whose labels no file pairs with its codes, so they cannot be placed.
constexpr std::array kDisplacementMap{
    Value("param0", "0.0", kLeftOut),
    Value("param1", "0.0", kLeftOut),
    Value("X", "0.0"),
    Value("Y", "0.0"),
    Value("回転", "0.0"),
    Value("サイズ", "200"),
    Value("縦横比", "0.0"),
    Value("ぼかし", "5"),
    Value("元のサイズに合わせる", "0", CheckItem("元のサイズに合わせる")),
    Value("type", "1", Select("マップの種類")),
    Value("name", "", kLeftOut),
    Value("mode", "0", kLeftOut),
    Value("calc", "0", Select("変形方法"))};
constexpr std::array kColorShift{Value("ずれ幅", "5"), Value("角度", "0.0"), Value("強さ", "100"),
                                 Value("type", "0", Select("色ずれの種類"))};
// AviUtl2 has no アニメーション効果: the scripts it ran became effects of their own.
constexpr std::array kAnimation{Value("track0", "0.0", kLeftOut), Value("track1", "0.0", kLeftOut),
                                Value("track2", "0.0", kLeftOut), Value("track3", "0.0", kLeftOut),
                                Value("check0", "0", kLeftOut),   Value("type", "0", kLeftOut),
                                Value("filter", "0", kLeftOut),   Value("name", "", kLeftOut),
                                Value("param", "", kLeftOut)};

constexpr std::array<EffectEntry, 20> kEffects{{
    {"座標", kPosition, "座標"},
    {"拡大率", kZoom, "拡大率"},
    {"透明度", kTransparency, "透明度"},
    {"回転", kRotation, "回転"},
    {"リサイズ", kResize, "リサイズ"},
    {"反転", kInvert, "反転"},
    {"色調補正", kColorCorrection, "色調補正"},
    {"クリッピング", kClipping, "クリッピング"},
    {"クロマキー", kChromaKey, "クロマキー"},
    {"縁取り", kBorder, "縁取り"},
    {"マスク", kMask, "マスク"},
    {"放射ブラー", kRadialBlur, "放射ブラー"},
    {"方向ブラー", kDirectionalBlur, "方向ブラー"},
    {"振動", kVibration, "振動"},
    {"ミラー", kMirror, "ミラー"},
    {"ラスター", kRaster, "ラスター"},
    {"波紋", kRipple, "波紋"},
    {"ディスプレイスメントマップ", kDisplacementMap, "ディスプレイスメントマップ"},
    {"色ずれ", kColorShift, "色ずれ"},
    {"アニメーション効果", kAnimation, ""},
}};

// AviUtl2's own form of a movement, flags and fresh setting as it saves them; kNoForm where
// no file shows an AviUtl2 movement that does what ours does.
constexpr Aviutl2Movement kNoForm{"", "", false, ""};
constexpr Aviutl2Movement kLinear{"直線移動", "0", false, ""};

// The script movement has no code of its own: the user types it into the end entry.
constexpr std::array<Movement, 15> kMovements{{
    {"移動なし", "", kNoForm},
    {"直線移動", "1", kLinear},
    {"加減速移動", "103", kNoForm},
    {"曲線移動", "2", kNoForm},
    {"瞬間移動", "3", {"瞬間移動", "0", false, ""}},
    // Our objects have no midpoints, so ignoring them moves in a straight line.
    {"中間点無視", "4", kLinear},
    {"移動量指定", "5", {"移動量指定", "4", false, ""}},
    {"ランダム", "6", {"ランダム移動", "4", true, "15"}},
    {"反復移動", "8", {"反復移動", "4", true, "15"}},
    {"補完移動", "15@補間移動", {"補間移動", "3", false, ""}},
    {"回転", "15@回転,100", kNoForm},
    {"スクリプト(終了値,15@スクリプト名,)", "", kNoForm},
    {"イージング（通常）", "15@イージング（通常）@イージング", kNoForm},
    {"加速@加減速TRA", "15@加速@加減速TRA", kNoForm},
    {"減速@加減速TRA", "15@減速@加減速TRA", kNoForm},
}};

}  // namespace

std::span<const EffectEntry> EffDict() {
  return kEffects;
}

const EffectEntry* FindEffect(std::string_view name) {
  for (const auto& effect : kEffects)
    if (effect.name == name)
      return &effect;
  return nullptr;
}

std::span<const Movement> XDict() {
  return kMovements;
}

const Movement* FindMovement(std::string_view name) {
  for (const auto& movement : kMovements)
    if (movement.name == name)
      return &movement;
  return nullptr;
}

}  // namespace sequora
