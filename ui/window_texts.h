#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "conversion/overview.h"

// The window's own texts, in one place as the core's are in conversion/messages.h: the file
// dialogs' kinds and caption, and the overview area's lines built from the figures they show.
namespace sequora::texts {

inline constexpr std::string_view kProjectFileType = "REAPERプロジェクトファイル";
inline constexpr std::string_view kVideoFileType = "動画ファイル";
inline constexpr std::string_view kAnyFileType = "ファイル";
inline constexpr std::string_view kSaveObjectsCaption = "EXOファイル保存場所の選択";

// The overview area before anything was looked at.
inline constexpr std::string_view kOverviewHint =
    "プロジェクトを選ぶと、書き出す内容の概要がここに出ます";

// Each of the overview's lines. written: the area speaks of the run just made, else of what
// 実行 would write.
std::string OverviewStops(bool written, std::string_view failure);
std::string OverviewFigures(bool written, const Overview& o);
std::string OverviewProject(bool written, const Overview& o, bool skipMuted);
std::string OverviewFollow(const FollowCounts& f);
std::string OverviewNotice(std::string_view warning);
// The list of what each object plays: its heading, one object's line, and the objects past it.
inline constexpr std::string_view kListHeading =
    "オブジェクトごと (番号 レイヤ フレーム 種類 再生位置 再生速度 ファイル):";
std::string ListedLine(const ListedObject& l);
std::string ListedRest(std::size_t more);

}  // namespace sequora::texts
