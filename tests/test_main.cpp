#include <gtest/gtest.h>

#include "shell/startup.h"
#include "support/test_eval.h"

namespace {

// Every test runs against tables built exactly as the engine builds them,
// with the default options; searches and evaluations bring their own
// records (support/test_search.h, support/test_eval.h).
class EngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    startup_tables();
    startup_late_tables(nullptr, nullptr);
    test_eval();
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new EngineEnvironment);
  return RUN_ALL_TESTS();
}
