#include <gtest/gtest.h>

#include <string>

#include "conversion/item_play.h"

namespace sequora {
namespace {

// A take's file is found as REAPER finds it: from the project's folder, with the separator the
// project's path uses, unless the path is whole already.
TEST(ItemPlay, ResolvesATakeFileFromTheProjectsFolder) {
  const struct {
    const char* project;
    const char* file;
    const char* resolved;
  } rows[] = {
      {"C:\\曲\\song.rpp", "raw\\clip.mp4", "C:\\曲\\raw\\clip.mp4"},
      {"C:\\曲\\song.rpp", "raw/clip.mp4", "C:\\曲\\raw/clip.mp4"},
      {"/home/u/song.rpp", "clip.mp4", "/home/u/clip.mp4"},
      {"song.rpp", "clip.mp4", "clip.mp4"},
      {"C:\\曲\\song.rpp", "D:\\v\\clip.mp4", "D:\\v\\clip.mp4"},
      {"C:\\曲\\song.rpp", "\\\\server\\share\\clip.mp4", "\\\\server\\share\\clip.mp4"},
      {"C:\\曲\\song.rpp", "/media/clip.mp4", "/media/clip.mp4"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    EXPECT_EQ(ResolveTakeFile(row.project, row.file), row.resolved);
  }
}

TEST(ItemPlay, PicturesAreToldByTheirExtension) {
  for (const char* video : {"a.mp4", "A.MOV", "b.webm", "c.m2ts", "d.Mpeg"}) {
    EXPECT_TRUE(IsPictureFile(video, false)) << video;
    EXPECT_FALSE(IsPictureFile(video, true)) << video;
  }
  for (const char* image : {"a.png", "B.JPG", "c.jpeg", "d.bmp", "e.GIF"})
    EXPECT_TRUE(IsPictureFile(image, true)) << image;
  for (const char* sound : {"a.m4a", "b.wav", "mp4", "c.mp4.wav", "d.png.mp3", ""})
    EXPECT_FALSE(IsPictureFile(sound, false)) << sound;
}

TEST(ItemPlay, SpeedAsEachEditorWritesIt) {
  EXPECT_EQ(SpeedText(1, 1), "100.0");
  EXPECT_EQ(SpeedText(1.37, 1), "137.0");
  EXPECT_EQ(SpeedText(-1.37, 2), "-137.00");
  EXPECT_EQ(SpeedText(0.333333, 1), "33.3");
  EXPECT_EQ(SpeedText(0.2, 2), "20.00");
}

}  // namespace
}  // namespace sequora
