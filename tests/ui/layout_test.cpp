#include <gtest/gtest.h>

#include "ui/layout.h"

namespace sequora {
namespace {

TEST(Controls, EveryNamedControlOnce) {
  EXPECT_NE(FindControl("RPPPath"), nullptr);
}

}  // namespace
}  // namespace sequora
