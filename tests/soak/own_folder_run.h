// Whole in-process runs in a temporary folder of this process's own (the test's name and the process id), so a
// long run of a test (`make soak`) and a quick run of the same test elsewhere never share a data folder.
#pragma once

#include "tests/e2e/e2e_run.h"

#include <unistd.h>

#include <string>

namespace sk::test {

class OwnFolderRun : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    std::filesystem::remove_all(dir_);
    dir_ += "_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
};

}  // namespace sk::test
