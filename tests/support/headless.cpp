// The headless engine of the game and engine tests, and the readers of a layer's ops.
#include "support/headless.h"

#include "device.h"
#include "log.h"
#include "win32/testing.h"

namespace vqtest {

namespace {
// The address of a static gives a handle that is not null and stays the same for the whole
// process.
HINSTANCE Instance() {
  static int anchor;
  return reinterpret_cast<HINSTANCE>(&anchor);
}
}  // namespace

bool HeadlessEngine::Make(const std::filesystem::path& folder) {
  docs = folder / "docs";
  std::filesystem::create_directories(docs);
  plat::SetDocumentsFolder(docs.wstring().c_str());
  device = static_cast<vq::cDevice*>(vq::CreateDevice(Instance()));
  if (!device) return false;
  device->SetString(vq::DS_APPLICATION_NAME, "Marrowkin");
  device->SetString(vq::DS_CAPTION, "Marrowkin");
  return true;
}

// Init is not reached without a device. When Init itself fails the device stays in place, and Stop
// still deletes it.
bool HeadlessEngine::Start(const std::filesystem::path& folder) { return Make(folder) && device->Init(); }

// A second call, such as the destructor's after an explicit one, finds no steps and a null device,
// so it only closes the log again.
void HeadlessEngine::Stop() {
  // A step must not call AtStop: growing the vector would invalidate these iterators.
  for (auto step = stopSteps.rbegin(); step != stopSteps.rend(); ++step) (*step)();
  stopSteps.clear();
  delete device;  // its shut-down closes the log
  device = nullptr;
  vq::LogClose();
}

vq::iDevice* HeadlessEngine::Device() const { return device; }

// Needs a made device. The layer is a member of it, so the pointer dies at Stop.
vq::cLayer* HeadlessEngine::Layer() const { return &device->layer; }

vq::cLayer* HeadlessEngine::BeginFrame(vq::sColor clear) {
  device->Clear(clear);
  device->BeginScene();
  return static_cast<vq::cLayer*>(device->BeginLayer());
}

plat::d3d8test::Frame HeadlessEngine::EndFrame() {
  device->EndLayer();
  device->EndScene();
  return plat::d3d8test::LastPresented();
}

plat::d3d8test::Frame HeadlessEngine::Render(const std::function<void(vq::cLayer*)>& draw, vq::sColor clear) {
  draw(BeginFrame(clear));
  return EndFrame();
}

// The result points at the layer's own ops and must not be kept past their lifetime.
std::vector<const vq::cOp*> Ops(const vq::iLayer* layer) {
  const auto* l = static_cast<const vq::cLayer*>(layer);
  return std::vector<const vq::cOp*>(l->committed.begin(), l->committed.end());
}

std::vector<vq::sVertex> Vertices(const vq::cOp& op) { return std::vector<vq::sVertex>(op.vertexBegin, op.vertexEnd); }

std::vector<vq::u16> Indices(const vq::cOp& op) { return std::vector<vq::u16>(op.indexBegin, op.indexEnd); }

std::vector<vq::sVertex> LayerVertices(const vq::iLayer* layer) {
  std::vector<vq::sVertex> all;
  // Indices are not rebased for the joined list: after a first op of 4 vertices, index 0 of the
  // second op is element 4 here.
  for (const vq::cOp* op : Ops(layer)) all.insert(all.end(), op->vertexBegin, op->vertexEnd);
  return all;
}

}  // namespace vqtest
