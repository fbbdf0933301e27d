// The shared device fixture without OpenGL: this binary's own probe is run again under
// SDL's dummy video driver, which has no OpenGL. In CI (CI=true) the probe must fail;
// elsewhere it is skipped.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/render/render_fixture.h"

namespace {

class GlProbe : public render_test::DeviceFixture<8, 8> {};

TEST_F(GlProbe, TheDeviceOpens) { EXPECT_NE(dev_, nullptr); }

// Runs the probe in a child with the given extra environment; its exit status and output.
int RunProbe(const std::string& environment, std::string* output) {
  const std::string command = "env " + environment + " SDL_VIDEODRIVER=dummy /proc/" + std::to_string(getpid()) +
                              "/exe --gtest_filter=GlProbe.TheDeviceOpens 2>&1";
  output->clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output->append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GlRequired, WithoutOpenGlTheDeviceFixtureFailsInCiAndIsSkippedElsewhere) {
  std::string output;
  EXPECT_NE(RunProbe("CI=true", &output), 0) << output;
  EXPECT_NE(output.find("[  FAILED  ] GlProbe.TheDeviceOpens"), std::string::npos) << output;
  EXPECT_NE(output.find("CI=true"), std::string::npos) << output;

  EXPECT_EQ(RunProbe("-u CI", &output), 0) << output;
  EXPECT_NE(output.find("[  SKIPPED ] GlProbe.TheDeviceOpens"), std::string::npos) << output;
}

}  // namespace
