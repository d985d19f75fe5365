#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sequora {

// One chosen effect: its catalogue name and the (parameter, value) pairs that the run
// button composes from the effect rows just before converting.
struct EffectChoice {
  std::string name;
  std::vector<std::pair<std::string, std::string>> pairs;
};

// The conversion settings. Every text is UTF-8 and holds exactly what the window shows:
// nothing is trimmed or reformatted. Flags hold "1" (ticked) or "0".
// The initial texts are those of the window, so a job file that leaves a key out
// converts as an untouched window would.
struct MyDict {
  std::string RPPPath;
  std::string EXOPath;
  std::string fps = "60";
  std::string SrcPath;
  std::string SrcPosition = "1";
  int SrcRate = 100;
  std::string IsAlpha = "0";
  std::string IsLoop = "0";
  std::string clipping = "0";
  std::string IsAddFilterAsMediaObj = "0";
  std::string IsFlipHEvenObj = "0";
  std::string IsExSet = "0";
  std::string X = "0.0";
  std::string Y = "0.0";
  std::string Z = "0.0";
  std::string Size = "100.0";
  std::string Alpha = "0.0";
  std::string Rotation = "0.00";
  std::string XRotation = "0.00";
  std::string YRotation = "0.00";
  std::string ZRotation = "0.00";
  std::string XCenter = "0.0";
  std::string YCenter = "0.0";
  std::string ZCenter = "0.0";
  int Blend = 0;
  // Absent: every track. Empty: no track. Numbers that do not fit 64 bits are left out,
  // which selects the same tracks (none of them can match a real track counter).
  std::optional<std::vector<std::uint64_t>> Track;
  std::vector<EffectChoice> Effect;
  // Bookkeeping of the effect rows: effects added, value rows, check rows, captions.
  int EffCount = 0;
  int EffNum = 0;
  int EffCbNum = 0;
  int EffCount2 = 0;
  // Initial directories of the file dialogs.
  std::string RPPLastDir;
  std::string EXOLastDir;
  std::string SrcLastDir;
};

// The values that the conversion reads straight from the window while it runs.
struct WindowInputs {
  bool PlaceAsImage = false;     // 画像として配置(β)
  bool AlternateLayers = false;  // 偶数番目Objを別レイヤ配置
  bool NoGap = false;            // 隙間なく配置
  std::string EffectFilePath;    // 効果をファイルから読み込む
  std::string ScriptText;        // スクリプト制御, without the box's trailing line break
  bool SkipMuted = false;        // ミュートしたアイテムを除く
  bool FollowItems = false;      // アイテムの再生位置と速度に合わせる
  bool ItemVideoFiles = false;   // アイテムの動画ファイルを使う
  // Text objects of the words timed in REAPER, on layers after every media layer.
  bool RegionTexts = false;     // リージョン名を文字に
  bool NoteTexts = false;       // 空アイテムのノートを文字に
  bool TakeNameTexts = false;   // テイク名を文字に
  std::string TextStyleFile{};  // 文字の見本: a text object copied from AviUtl or AviUtl2
};

// Whether the conversion makes text objects.
inline bool WantsTexts(const WindowInputs& inputs) {
  return inputs.RegionTexts || inputs.NoteTexts || inputs.TakeNameTexts;
}

// Whether objects follow their items in any way, which needs the items' takes read.
inline bool FollowsItems(const WindowInputs& inputs) {
  return inputs.FollowItems || inputs.ItemVideoFiles;
}

inline const char* FlagText(bool ticked) {
  return ticked ? "1" : "0";
}

}  // namespace sequora
