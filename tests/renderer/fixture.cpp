// The renderer tests' fixture.
#include "fixture.h"

#include "log.h"
#include "support/files.h"
#include "win32/win32.h"

namespace rendertest {

namespace {
// The address of a static serves as the instance handle: it is not null, stays the same across
// calls, and no module has to be loaded for it.
HINSTANCE TestInstance() {
  static int anchor;
  return reinterpret_cast<HINSTANCE>(&anchor);
}
}  // namespace

void RendererTest::SetUp() {
  StandInTest::SetUp();
  logPath = folder / "vq_log.txt";
  ASSERT_TRUE(vq::LogOpen(logPath.string().c_str()));
}

// The device goes first, while its log is still open, and the log is closed before the base
// fixture has its turn, as the file lies in the test's folder.
void RendererTest::TearDown() {
  delete vq::g_device;
  dev = nullptr;
  vq::LogClose();
  StandInTest::TearDown();
}

vq::cDevice* RendererTest::MakeDevice(bool startD3D) {
  dev = static_cast<vq::cDevice*>(vq::CreateDevice(TestInstance()));
  EXPECT_NE(dev, nullptr);
  EXPECT_TRUE(dev->CreateMainWindow());
  if (startD3D) {
    EXPECT_TRUE(dev->InitD3D());
  }
  return dev;
}

void RendererTest::DropDevice() {
  delete dev;
  dev = nullptr;
  ASSERT_TRUE(vq::LogOpen(logPath.string().c_str()));
}

std::string RendererTest::Log() const { return vqtest::ReadFile(logPath); }

std::vector<std::string> RendererTest::Calls(const std::vector<std::string>& methods) {
  std::vector<std::string> calls;
  for (const plat::d3d8test::Call& call : plat::d3d8test::Journal()) {
    // With an empty list a call starts out as wanted, and the loop below can add to that but not
    // take it back.
    bool wanted = methods.empty();
    for (const std::string& m : methods) wanted = wanted || call.method == m;
    if (wanted) calls.push_back(plat::d3d8test::Describe(call));
  }
  return calls;
}

int RendererTest::CountCalls(const std::string& method) {
  int n = 0;
  for (const plat::d3d8test::Call& call : plat::d3d8test::Journal()) n += call.method == method;
  return n;
}

void RendererTest::Quad(vq::cLayer* layer, float x, float y, float w, float h, vq::sColor colour) {
  // BeginOp takes the layer's order, so callers set the draw state before they call this.
  layer->BeginOp();
  vq::PutQuad(layer, vq::rect(x, y, x + w, y + h), vq::rect::Unit, colour);
  layer->EndOp();
}

}  // namespace rendertest
