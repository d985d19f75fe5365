#include <gtest/gtest.h>

#include "ui/window.h"

namespace sequora {
namespace {

TEST(WindowState, StartsWithTheInitialTexts) {
  MyDict dict;
  WindowState state(dict);
  EXPECT_EQ(ValueOf(state, Field::fps).text, "60");
}

}  // namespace
}  // namespace sequora
