#include "effects/catalogue.h"

#include <array>

namespace sequora {

namespace {

constexpr EffectParam Value(std::string_view name, std::string_view defaultText) {
  return {name, false, defaultText};
}
constexpr EffectParam Check(std::string_view name) {
  return {name, true, ""};
}

// Parameter lists in the order AviUtl expects them in an object file. Default texts are
// kept exactly as the editor shows them: "20.0" and "20" are different entries.
constexpr std::array kPosition{Value("X", "0.0"), Value("Y", "0.0"), Value("Z", "0.0")};
constexpr std::array kZoom{Value("拡大率", "100.0"), Value("X", "100.0"), Value("Y", "100.0")};
constexpr std::array kTransparency{Value("透明度", "0.0")};
constexpr std::array kRotation{Value("X", "0.0"), Value("Y", "0.0"), Value("Z", "0.0")};
constexpr std::array kResize{Value("拡大率", "100.0"), Value("X", "100.0"), Value("Y", "100.0"),
                             Check("補間なし"), Check("ドット数でサイズ指定")};
constexpr std::array kInvert{Check("上下反転"), Check("左右反転"), Check("輝度反転"),
                             Check("色相反転"), Check("透明度反転")};
constexpr std::array kColorCorrection{Value("明るさ", "100.0"), Value("ｺﾝﾄﾗｽﾄ", "100.0"),
                                      Value("色相", "0.0"),     Value("輝度", "100.0"),
                                      Value("彩度", "100.0"),   Check("飽和する")};
constexpr std::array kClipping{Value("上", "0"), Value("下", "0"), Value("左", "0"),
                               Value("右", "0"), Check("中心の位置を変更")};
constexpr std::array kChromaKey{Value("色相範囲", "24"), Value("彩度範囲", "96"),
                                Value("境界補正", "1"),  Check("色彩補正"),
                                Check("透過補正"),       Value("color_yc", "cf010008b3fe"),
                                Value("status", "1")};
constexpr std::array kBorder{Value("サイズ", "3"), Value("ぼかし", "10"), Value("color", "0"),
                             Value("file", "")};
constexpr std::array kMask{Value("X", "0.0"),      Value("Y", "0.0"),
                           Value("回転", "0.0"),   Value("サイズ", "100"),
                           Value("縦横比", "0.0"), Value("ぼかし", "0"),
                           Check("マスクの反転"),  Check("元のサイズに合わせる"),
                           Value("type", "2"),     Value("name", ""),
                           Value("mode", "0")};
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
                             Check("中心の位置を変更"), Value("type", "1")};
// "縦ラスター" and "ランダム振幅" are typed as numbers here, not ticked.
constexpr std::array kRaster{Value("横幅", "100"), Value("高さ", "100"), Value("周期", "1.0"),
                             Value("縦ラスター", "0"), Value("ランダム振幅", "0")};
constexpr std::array kRipple{Value("中心X", "0"),    Value("中心Y", "0"),  Value("幅", "30.0"),
                             Value("高さ", "15.0"),  Value("速度", "150"), Value("num", "0"),
                             Value("interval", "0"), Value("add", "0")};
// Unlike the mask, the displacement map takes "元のサイズに合わせる" as a typed value.
constexpr std::array kDisplacementMap{
    Value("param0", "0.0"), Value("param1", "0.0"), Value("X", "0.0"),
    Value("Y", "0.0"),      Value("回転", "0.0"),   Value("サイズ", "200"),
    Value("縦横比", "0.0"), Value("ぼかし", "5"),   Value("元のサイズに合わせる", "0"),
    Value("type", "1"),     Value("name", ""),      Value("mode", "0"),
    Value("calc", "0")};
constexpr std::array kColorShift{Value("ずれ幅", "5"), Value("角度", "0.0"), Value("強さ", "100"),
                                 Value("type", "0")};
constexpr std::array kAnimation{
    Value("track0", "0.0"), Value("track1", "0.0"), Value("track2", "0.0"),
    Value("track3", "0.0"), Value("check0", "0"),   Value("type", "0"),
    Value("filter", "0"),   Value("name", ""),      Value("param", "")};

constexpr std::array<EffectEntry, 20> kEffects{{
    {"座標", kPosition},
    {"拡大率", kZoom},
    {"透明度", kTransparency},
    {"回転", kRotation},
    {"リサイズ", kResize},
    {"反転", kInvert},
    {"色調補正", kColorCorrection},
    {"クリッピング", kClipping},
    {"クロマキー", kChromaKey},
    {"縁取り", kBorder},
    {"マスク", kMask},
    {"放射ブラー", kRadialBlur},
    {"方向ブラー", kDirectionalBlur},
    {"振動", kVibration},
    {"ミラー", kMirror},
    {"ラスター", kRaster},
    {"波紋", kRipple},
    {"ディスプレイスメントマップ", kDisplacementMap},
    {"色ずれ", kColorShift},
    {"アニメーション効果", kAnimation},
}};

// The script movement has no code of its own: the user types it into the end entry.
constexpr std::array<Movement, 15> kMovements{{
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
