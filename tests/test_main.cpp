#include <gtest/gtest.h>

#include "shell/startup.h"

namespace {

// Every test runs against tables built exactly as the engine builds them,
// with the default options.
class EngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    startup_tables();
    startup_late_tables();
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new EngineEnvironment);
  return RUN_ALL_TESTS();
}
