// The render queue: op bookkeeping and sort keys, the stable sort, batching into draw calls with the
// lock discipline (through the call journal), the full layer, the staging limits and the fault paths.
#include <cstring>
#include <memory>

#include "fixture.h"

using namespace rendertest;
using plat::d3d8test::Fault;

namespace {

// A layer over staging arrays of its own, for the bookkeeping that needs no device.
struct StandaloneLayer {
  // The arrays are declared before the layer because members are initialised in that order and the
  // layer takes their addresses. They live on the heap, as 65,000 vertices of 24 bytes are about
  // 1.5 MB.
  std::unique_ptr<vq::sVertex[]> vertices{new vq::sVertex[vq::cLayer::kMaxVertices]};
  std::unique_ptr<vq::u16[]> indices{new vq::u16[vq::cLayer::kMaxIndices]};
  vq::cLayer layer{vertices.get(), indices.get()};
};

// The (numVertices, primCount) pairs and start positions of every draw call in the journal.
std::vector<std::vector<vq::u64>> Draws() {
  // An indexed draw gives five numbers: type, lowest vertex, vertex count, first index, primitive
  // count. A point draw gives three: type, first vertex, primitive count. Comparing whole lists
  // therefore also checks which of the two calls was made.
  std::vector<std::vector<vq::u64>> draws;
  for (const auto& call : plat::d3d8test::Journal()) {
    if (call.method == "DrawIndexedPrimitive" || call.method == "DrawPrimitive") draws.push_back(call.args);
  }
  return draws;
}

// The textures bound, in order (0 for none).
std::vector<vq::u64> Bindings() {
  std::vector<vq::u64> bound;
  for (const auto& call : plat::d3d8test::Journal()) {
    // Argument 0 is the stage, argument 1 the texture's address.
    if (call.method == "SetTexture") bound.push_back(call.args[1]);
  }
  return bound;
}

// Gives the texture in the form in which the journal records it, so that it can be compared with
// Bindings.
vq::u64 Address(const vq::iImage* image) {
  return reinterpret_cast<uintptr_t>(static_cast<const vq::cImage*>(image)->texture);
}

}  // namespace

TEST(Layer, OpsTakeTheDrawStateAndContinueBehindEachOther) {
  StandaloneLayer s;
  vq::cLayer& layer = s.layer;
  vq::cImage image;
  image.id = 0x1234;
  vq::cShader shader;
  shader.id = 0xABCD;
  layer.Begin();
  EXPECT_EQ(layer.currentOp, nullptr);
  EXPECT_EQ(layer.order, 0);
  EXPECT_EQ(layer.primitive, vq::PRIM_TRIANGLE_LIST);

  layer.order = 7;
  layer.primitive = vq::PRIM_LINE_LIST;
  layer.image = &image;
  layer.shader = &shader;
  layer.BeginOp();
  vq::cOp* first = layer.currentOp;
  EXPECT_EQ(first, &layer.slots[0]);
  layer.order = 99;  // too late for the open op
  vq::PutQuad(&layer, vq::rect(0, 0, 1, 1), vq::rect::Unit, 0);
  layer.AddVertex(vq::vec2(5, 5), vq::vec2(0, 0), 0);
  layer.EndOp();
  // The count belongs to one op and starts again at 0, so the indices of the next op are relative
  // to its own first vertex.
  EXPECT_EQ(layer.opVertexCount, 0);
  EXPECT_EQ(first->order, 7);
  // Four vertices come from the quad and one from AddVertex. The eight indices are the quad's four
  // edges with two ends each; AddVertex adds no index.
  EXPECT_EQ(first->vertexEnd - first->vertexBegin, 5);
  EXPECT_EQ(first->indexEnd - first->indexBegin, 8);
  // From the top the key holds 8 bits of inverted order, 16 of image id, 16 of shader id and 24
  // for the primitive. Order 7 becomes 248, so this key is F81234ABCD000001. The inversion lets a
  // descending sort put low orders first.
  EXPECT_EQ(first->key, (vq::u64{255 - 7} << 56) | (vq::u64{0x1234} << 40) | (vq::u64{0xABCD} << 24) | 1);

  layer.image = nullptr;
  layer.shader = nullptr;
  layer.primitive = vq::PRIM_POINT_LIST;
  layer.BeginOp();
  vq::cOp* second = layer.currentOp;
  EXPECT_EQ(second, &layer.slots[1]);
  EXPECT_EQ(second->vertexBegin, first->vertexEnd);
  EXPECT_EQ(second->indexBegin, first->indexEnd);
  layer.EndOp();
  // The 99 set while the first op was open is still the layer's order and counts for this one: 255
  // - 99 = 156. Without image and shader both id fields are 0, and a point list adds 2.
  EXPECT_EQ(second->key, (vq::u64{255 - 99} << 56) | 2);
  EXPECT_EQ(layer.committed.size(), 2u);
}

TEST(Layer, StableSortByDescendingKey) {
  StandaloneLayer s;
  vq::cLayer& layer = s.layer;
  vq::cImage low, high;
  low.id = 10;
  high.id = 500;
  vq::cShader shaded;
  shaded.id = 3;
  const struct {
    vq::u8 order;
    vq::iImage* image;
    vq::iShader* shader;
    vq::ePrimitive primitive;
  } ops[] = {
      {200, nullptr, nullptr, vq::PRIM_TRIANGLE_LIST},  // 0
      {10, nullptr, nullptr, vq::PRIM_TRIANGLE_LIST},   // 1
      {10, &low, nullptr, vq::PRIM_TRIANGLE_LIST},      // 2
      {10, &high, nullptr, vq::PRIM_TRIANGLE_LIST},     // 3
      {10, nullptr, nullptr, vq::PRIM_TRIANGLE_LIST},   // 4: equal to 1
      {10, &low, &shaded, vq::PRIM_TRIANGLE_LIST},      // 5
      {10, &low, nullptr, vq::PRIM_LINE_LIST},          // 6
      {0, nullptr, nullptr, vq::PRIM_TRIANGLE_LIST},    // 7
      {10, nullptr, nullptr, vq::PRIM_TRIANGLE_LIST},   // 8: equal to 1 and 4
  };
  // The ops are submitted out of order, and each differs from a neighbour in the result by one
  // part of the key, so a part missing from the comparison or in the wrong place changes the
  // sequence below.
  layer.Begin();
  std::vector<vq::cOp*> made;
  for (const auto& op : ops) {
    layer.order = op.order;
    layer.image = op.image;
    layer.shader = op.shader;
    layer.primitive = op.primitive;
    layer.BeginOp();
    made.push_back(layer.currentOp);
    layer.EndOp();
  }
  layer.End();
  std::vector<int> sorted;
  // Each sorted op is turned back into its place in the submission, which makes the expected list
  // readable against the numbers in the table.
  for (vq::cOp* op : layer.committed)
    sorted.push_back(static_cast<int>(std::find(made.begin(), made.end(), op) - made.begin()));
  // Order first; within order 10: image id descending, then shader id, then primitive; the untextured
  // ops last and in submission order.
  EXPECT_EQ(sorted, (std::vector<int>{7, 3, 5, 6, 2, 1, 4, 8, 0}));
}

TEST(Layer, EqualKeysKeepSubmissionOrderWhereverTheyStand) {
  StandaloneLayer s;
  vq::cLayer& layer = s.layer;
  layer.Begin();
  std::vector<vq::cOp*> equal;
  for (int i = 0; i < 100; ++i) {
    // 34 ops share order 50, spread among others whose orders fall from 254 (i = 1) to 157 (i =
    // 98). The sort has to reverse those others and still keep the equal ones in sequence, which
    // an unstable sort would not promise.
    layer.order = static_cast<vq::u8>(i % 3 == 0 ? 50 : 255 - i);
    layer.BeginOp();
    if (i % 3 == 0) equal.push_back(layer.currentOp);
    layer.EndOp();
  }
  layer.End();
  std::vector<vq::cOp*> seen;
  for (vq::cOp* op : layer.committed) {
    if (op->order == 50) seen.push_back(op);
  }
  EXPECT_EQ(seen, equal);
  for (size_t i = 1; i < layer.committed.size(); ++i)
    EXPECT_LE(layer.committed[i - 1]->order, layer.committed[i]->order);
}

TEST(Layer, The101stOpIsDroppedAndTheFirstHundredKept) {
  StandaloneLayer s;
  vq::cLayer& layer = s.layer;
  // The second pass shows that Begin empties the list and clears the full mark; otherwise no op of
  // that frame would be accepted.
  for (int frame = 0; frame < 2; ++frame) {
    layer.Begin();
    for (int i = 0; i < 100; ++i) {
      layer.order = static_cast<vq::u8>(i);
      layer.BeginOp();
      vq::PutQuad(&layer, vq::rect(float(i), 0, float(i) + 1, 1), vq::rect::Unit, static_cast<vq::u32>(i));
      layer.EndOp();
    }
    // The mark is set by the hundredth op itself, before anyone asks for another.
    EXPECT_TRUE(layer.full);
    vq::cOp* hundredth = layer.committed.back();
    const vq::u64 key = hundredth->key;
    // The hundred ops are not sorted yet, as End has not run, so back() is the last one submitted.
    // Its key and the write position are kept to prove that the dropped op changes neither.
    vq::sVertex* const writeBefore = layer.vertexWrite;

    layer.order = 255;
    layer.BeginOp();
    // The dropped op still goes through BeginOp, PutQuad and EndOp like any other, so callers need
    // not check for a full layer. It must not be written into the hundredth op, which would then
    // grow to eight vertices.
    EXPECT_NE(layer.currentOp, hundredth);
    vq::PutQuad(&layer, vq::rect(500, 500, 600, 600), vq::rect::Unit, 0xDEADBEEFu);
    layer.EndOp();

    ASSERT_EQ(layer.committed.size(), 100u);
    EXPECT_EQ(layer.committed.back(), hundredth);
    EXPECT_EQ(hundredth->key, key);
    EXPECT_EQ(hundredth->order, 99);
    EXPECT_EQ(hundredth->vertexEnd - hundredth->vertexBegin, 4);
    EXPECT_EQ(hundredth->indexEnd - hundredth->indexBegin, 6);
    // Colour and x were both set to i, so 99 identifies the hundredth quad and shows that the quad
    // at 500 has not overwritten its vertices.
    EXPECT_EQ(hundredth->vertexBegin[0].colour, 99u);
    EXPECT_EQ(hundredth->vertexBegin[0].x, 99.0f);
    EXPECT_EQ(layer.vertexWrite, writeBefore);
    for (const vq::cOp* op : layer.committed) EXPECT_NE(op->vertexBegin[0].colour, 0xDEADBEEFu);
  }
}

TEST(Layer, WritersNeverPassTheStagingArrays) {
  StandaloneLayer s;
  vq::cLayer& layer = s.layer;
  layer.Begin();
  layer.BeginOp();
  // This leaves room for two vertices. A quad needs four, so each writer has to refuse it whole: a
  // partial quad would leave indices that point at vertices never written.
  for (int i = 0; i < vq::cLayer::kMaxVertices - 2; ++i) layer.AddVertex(vq::vec2(1, 1), vq::vec2(0, 0), 0);
  vq::sVertex* const end = layer.currentOp->vertexEnd;
  vq::u16* const indexEnd = layer.currentOp->indexEnd;
  const vq::u16 count = layer.opVertexCount;
  vq::sSprite sprite(vq::vec2(4, 4), vq::vec2(0, 0), vq::vec2(0, 0), 0xFFFFFFFFu);
  // Draw takes no layer and writes to the current one, so the global is pointed at this layer. It
  // is cleared at the end because the layer is local to the test.
  vq::g_currentLayer = &layer;
  vq::PutQuad(&layer, vq::rect(0, 0, 2, 2), vq::rect::Unit, 0);
  vq::PutRotatedQuad(&layer, vq::vec2(1, 0), vq::vec2(0, 0), vq::rect(0, 0, 2, 2), vq::rect::Unit, 0);
  sprite.Draw(vq::vec2(0, 0));
  EXPECT_EQ(layer.currentOp->vertexEnd, end);
  EXPECT_EQ(layer.currentOp->indexEnd, indexEnd);
  EXPECT_EQ(layer.opVertexCount, count);
  // Two more vertices still fit: a point-list quad needs four.
  layer.primitive = vq::PRIM_POINT_LIST;
  EXPECT_TRUE(layer.HasRoom(2, 0));
  EXPECT_FALSE(layer.HasRoom(3, 0));
  layer.EndOp();

  // The index side: 64,996 indices leave room for no triangle-list quad, but for a point-list one.
  layer.Begin();
  layer.BeginOp();
  // The end is moved by hand to leave four index slots. A triangle quad needs six and a line quad
  // eight, so both are refused, and their vertices with them although the vertex array is empty.
  layer.currentOp->indexEnd += vq::cLayer::kMaxIndices - 4;
  vq::PutQuad(&layer, vq::rect(0, 0, 2, 2), vq::rect::Unit, 0);
  EXPECT_EQ(layer.currentOp->vertexEnd, layer.currentOp->vertexBegin);
  layer.primitive = vq::PRIM_LINE_LIST;
  vq::PutQuad(&layer, vq::rect(0, 0, 2, 2), vq::rect::Unit, 0);
  EXPECT_EQ(layer.currentOp->vertexEnd, layer.currentOp->vertexBegin);
  layer.primitive = vq::PRIM_POINT_LIST;
  vq::PutQuad(&layer, vq::rect(0, 0, 2, 2), vq::rect::Unit, 0);
  EXPECT_EQ(layer.currentOp->vertexEnd - layer.currentOp->vertexBegin, 4);
  layer.EndOp();
  vq::g_currentLayer = nullptr;
}

TEST_F(RendererTest, FrameBeyondTheStagingLimitsDrawsWhatFitsAndTouchesNothingBehind) {
  MakeDevice();
  // These two fields lie behind the index array in the device, so a write past its end would
  // change them. Their values are compared after both frames.
  const HMODULE module = dev->d3d8Module;
  IDirect3D8* const d3d = dev->d3d;
  plat::d3d8test::EnableJournal(true);
  // Points use no indices: 16,250 quads fill the vertex array exactly, the index array behind it
  // stays as it was.
  for (vq::u16& index : dev->stagingIndices) index = 0xBEEF;
  Frame([](vq::cLayer* layer) {
    layer->primitive = vq::PRIM_POINT_LIST;
    layer->BeginOp();
    // More quads are asked for than fit: 16,250 * 4 = 65,000 vertices, and the other 750 are
    // refused. The count of 65,000 still fits in the 16 bits of opVertexCount.
    for (int i = 0; i < 17000; ++i) vq::PutQuad(layer, vq::rect(0, 0, 1, 1), vq::rect::Unit, 0);
    EXPECT_EQ(layer->currentOp->vertexEnd, layer->vertexStaging + vq::cLayer::kMaxVertices);
    EXPECT_EQ(layer->opVertexCount, 0xFFFF & 65000);
    layer->EndOp();
  });
  for (vq::u16 index : dev->stagingIndices) ASSERT_EQ(index, 0xBEEF);
  // Triangles: the indices run out first, after 10,833 quads; the device's fields behind the index
  // array are untouched.
  Frame([](vq::cLayer* layer) {
    layer->BeginOp();
    for (int i = 0; i < 11000; ++i) vq::PutQuad(layer, vq::rect(0, 0, 1, 1), vq::rect::Unit, 0);
    // 65,000 / 6 leaves 10,833 whole quads and two unused index slots. The vertices stop at
    // 43,332, far from their own limit, because a quad refused for its indices adds no vertices
    // either.
    EXPECT_EQ(layer->currentOp->vertexEnd - layer->currentOp->vertexBegin, 10833 * 4);
    EXPECT_EQ(layer->currentOp->indexEnd, layer->indexStaging + 10833 * 6);
    layer->EndOp();
  });
  EXPECT_EQ(dev->d3d8Module, module);
  EXPECT_EQ(dev->d3d, d3d);
  EXPECT_EQ(Draws(), (std::vector<std::vector<vq::u64>>{{D3DPT_POINTLIST, 0, 65000},
                                                        {D3DPT_TRIANGLELIST, 0, 10833 * 4, 0, 10833 * 2}}));
}

// A frame whose first batch fills a buffer to its end: the buffer takes nothing more, so it is not
// locked again; the later batches draw (points need no indices) or, being empty, draw nothing, and
// nothing is logged. One vertex or index under the end, the last lock is a one-element lock.
TEST_F(RendererTest, BatchesAfterABufferFilledToItsEndGoOn) {
  constexpr int kFull = vq::cLayer::kMaxVertices;
  static_assert(vq::cLayer::kMaxIndices == kFull, "both staging arrays hold as much");
  const struct {
    const char* name;
    vq::ePrimitive first;
    int vertices, indices;  // of the first batch
    int points;             // of the third batch, after an empty second one
    std::vector<std::vector<vq::u64>> draws;
  } cases[] = {
      {"vertices full", vq::PRIM_POINT_LIST, kFull, 0, 0, {{D3DPT_POINTLIST, 0, kFull}}},
      {"vertices one under", vq::PRIM_POINT_LIST, kFull - 1, 0, 1,
       {{D3DPT_POINTLIST, 0, kFull - 1}, {D3DPT_POINTLIST, kFull - 1, 1}}},
      {"indices full", vq::PRIM_LINE_LIST, 4, kFull, 4,
       {{D3DPT_LINELIST, 0, 4, 0, kFull / 2}, {D3DPT_POINTLIST, 4, 4}}},
      {"indices one under", vq::PRIM_LINE_LIST, 4, kFull - 1, 4,
       {{D3DPT_LINELIST, 0, 4, 0, (kFull - 1) / 2}, {D3DPT_POINTLIST, 4, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new device and drops it at the end, so buffers and bases from one case
    // cannot help or disturb the next.
    MakeDevice();
    const size_t logSize = Log().size();
    plat::d3d8test::EnableJournal(true);
    Frame([&c](vq::cLayer* layer) {
      layer->primitive = c.first;
      layer->BeginOp();
      for (int i = 0; i < c.vertices; ++i) layer->AddVertex(vq::vec2(1, 1), vq::vec2(0, 0), 0xFF0000FFu);
      // Indices are written straight into the op, as a quad would add six or eight at a time and
      // could not reach an odd count. The remainder by 4 keeps them within the op's four vertices.
      for (int i = 0; i < c.indices; ++i) *layer->currentOp->indexEnd++ = static_cast<vq::u16>(i % 4);
      layer->EndOp();
      // A different order puts this op in a batch of its own. Being empty, it must pass the filled
      // buffer without a draw and without a log line.
      layer->order = 1;
      layer->primitive = vq::PRIM_TRIANGLE_LIST;
      layer->BeginOp();
      layer->EndOp();
      layer->order = 2;
      layer->primitive = vq::PRIM_POINT_LIST;
      layer->BeginOp();
      for (int i = 0; i < c.points; ++i) layer->AddVertex(vq::vec2(5.0f + i, 3), vq::vec2(0, 0), 0xFF00FF00u);
      layer->EndOp();
    });
    EXPECT_EQ(Log().substr(logSize), "");
    // With one index under the end, 64,999 / 2 gives 32,499 lines and the odd index is left over.
    EXPECT_EQ(Draws(), c.draws);
    EXPECT_EQ(CountCalls("VertexBuffer::Lock"), CountCalls("VertexBuffer::Unlock"));
    EXPECT_EQ(CountCalls("IndexBuffer::Lock"), CountCalls("IndexBuffer::Unlock"));
    EXPECT_EQ(CountCalls("Present"), 1);
    if (c.points > 0) {
      // The green point comes from the third batch, so it shows that drawing really went on and
      // was not merely journalled.
      EXPECT_EQ(plat::d3d8test::LastPresented().At(5, 3), 0xFF00FF00u);
    }
    DropDevice();
    plat::d3d8test::ResetAll();
  }
}

TEST_F(RendererTest, EmptyLayerDrawsNothingAndLeavesBuffersUnlocked) {
  MakeDevice();
  plat::d3d8test::EnableJournal(true);
  Frame([](vq::cLayer*) {});
  EXPECT_TRUE(Draws().empty());
  // The counts are compared with each other and not with 0: an empty layer may lock, provided that
  // it unlocks again.
  EXPECT_EQ(CountCalls("VertexBuffer::Lock"), CountCalls("VertexBuffer::Unlock"));
  EXPECT_EQ(CountCalls("IndexBuffer::Lock"), CountCalls("IndexBuffer::Unlock"));
  EXPECT_EQ(dev->vertexLock, nullptr);
  EXPECT_EQ(dev->indexLock, nullptr);
  EXPECT_EQ(dev->vertexBase, 0);
  EXPECT_EQ(dev->indexBase, 0);
}

TEST_F(RendererTest, SameStateOpsBecomeOneDrawWithOffsetIndices) {
  MakeDevice();
  plat::d3d8test::EnableJournal(true);
  // Both quads have the same order, image, shader and primitive, so they form one batch of 8
  // vertices, 12 indices and 4 triangles.
  Frame([](vq::cLayer* layer) {
    Quad(layer, 10, 10, 4, 4, 0xFFFF0000u);
    Quad(layer, 20, 10, 4, 4, 0xFF00FF00u);
  });
  const std::vector<std::string> expected = {"VertexBuffer::Lock",   "IndexBuffer::Lock",   "SetTexture",
                                             "VertexBuffer::Unlock", "IndexBuffer::Unlock", "DrawIndexedPrimitive"};
  std::vector<std::string> methods;
  for (const auto& call : plat::d3d8test::Journal()) {
    for (const std::string& m : expected) {
      if (call.method == m) methods.push_back(m);
    }
  }
  // Both buffers are unlocked before the draw, as Direct3D must not draw from a locked buffer.
  EXPECT_EQ(methods, expected);
  EXPECT_EQ(Draws(), (std::vector<std::vector<vq::u64>>{{D3DPT_TRIANGLELIST, 0, 8, 0, 4}}));
  for (const auto& call : plat::d3d8test::Journal()) {
    if (call.method.find("::Lock") != std::string::npos) {
      // Offset 0 with size 0 locks the whole buffer, and the discard flag gives up the old
      // contents, so the first lock of a frame need not wait for earlier draws.
      EXPECT_EQ(call.args[1], 0u);
      EXPECT_EQ(call.args[2], 0u);
      EXPECT_EQ(call.args[3], D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
    }
  }
  // The second op's indices address its own vertices, behind the first op's four.
  BYTE* data = nullptr;
  // Twelve indices of two bytes each are 24 bytes.
  ASSERT_EQ(dev->indexBuffer->Lock(0, 24, &data, 0), D3D_OK);
  std::vector<vq::u16> indices(12);
  std::memcpy(indices.data(), data, 24);
  dev->indexBuffer->Unlock();
  EXPECT_EQ(indices, (std::vector<vq::u16>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
  const plat::d3d8test::Frame frame = plat::d3d8test::LastPresented();
  EXPECT_EQ(frame.At(12, 12), 0xFFFF0000u);
  EXPECT_EQ(frame.At(22, 12), 0xFF00FF00u);
}

TEST_F(RendererTest, BatchChangesLockBehindTheDrawnPartAndReapplyOnlyWhatChanged) {
  MakeDevice();
  vq::iImage* a = dev->CreateImage(4, 4);
  vq::iImage* b = dev->CreateImage(4, 4);
  ASSERT_NE(static_cast<vq::cImage*>(a)->id, static_cast<vq::cImage*>(b)->id);
  // The sort puts the higher id first, and ids come from texture addresses, so the test finds out
  // at run time which image is drawn first.
  vq::iImage* higher = static_cast<vq::cImage*>(a)->id > static_cast<vq::cImage*>(b)->id ? a : b;
  vq::iImage* lower = higher == a ? b : a;
  vq::iShader* additive = dev->CreateShader(vq::BLEND_ADD, vq::FACTOR_SRCALPHA, vq::FACTOR_ONE, vq::ADDRESS_CLAMP,
                                            vq::TEXOP_MODULATE, vq::TEXOP_MODULATE);
  plat::d3d8test::EnableJournal(true);
  Frame([&](vq::cLayer* layer) {
    layer->order = 1;
    layer->image = higher;
    Quad(layer, 0, 0, 2, 2, 0xFFFFFFFFu);  // batch 1
    layer->image = lower;
    Quad(layer, 0, 0, 2, 2, 0xFFFFFFFFu);  // batch 2: the image alone changes
    // Shader and image stay the same here. The change of order still ends the batch and costs a
    // draw, though no state has to be sent for it.
    layer->order = 2;
    Quad(layer, 0, 0, 2, 2, 0xFFFFFFFFu);  // batch 3: the order alone changes
    layer->shader = additive;
    layer->image = higher;
    layer->order = 3;
    Quad(layer, 0, 0, 2, 2, 0xFFFFFFFFu);  // batch 4: order, shader and image change
  });
  // The first batch binds its texture, then applies the default shader; between the draws: the
  // texture and nothing else, then nothing, then the shader's eight states before the texture.
  std::vector<std::string> between;
  for (const auto& call : plat::d3d8test::Journal()) {
    if (call.method == "DrawIndexedPrimitive") {
      between.push_back("|");
    } else if (call.method == "SetTexture" || call.method == "SetRenderState" ||
               call.method == "SetTextureStageState") {
      between.push_back(call.method);
    }
  }
  std::vector<std::string> shaderStates(4, "SetRenderState");
  shaderStates.insert(shaderStates.end(), 4, "SetTextureStageState");
  std::vector<std::string> expected = {"SetTexture"};
  expected.insert(expected.end(), shaderStates.begin(), shaderStates.end());
  for (const char* step : {"|", "SetTexture", "|", "|"}) expected.push_back(step);
  expected.insert(expected.end(), shaderStates.begin(), shaderStates.end());
  for (const char* step : {"SetTexture", "|"}) expected.push_back(step);
  EXPECT_EQ(between, expected);
  // Four batches give three bindings, because the third keeps the texture of the second.
  EXPECT_EQ(Bindings(), (std::vector<vq::u64>{Address(higher), Address(lower), Address(higher)}));
  // Each batch starts where the last one ended, 4 vertices and 6 indices further on. Batch 3
  // starts at vertex 8 and index 12.
  EXPECT_EQ(Draws(), (std::vector<std::vector<vq::u64>>{{D3DPT_TRIANGLELIST, 0, 4, 0, 2},
                                                        {D3DPT_TRIANGLELIST, 4, 4, 6, 2},
                                                        {D3DPT_TRIANGLELIST, 8, 4, 12, 2},
                                                        {D3DPT_TRIANGLELIST, 12, 4, 18, 2}}));
  // Later locks keep what the frame drew: no-overwrite from the base to the end.
  std::vector<std::vector<vq::u64>> vertexLocks, indexLocks;
  for (const auto& call : plat::d3d8test::Journal()) {
    if (call.method == "VertexBuffer::Lock") vertexLocks.push_back({call.args[1], call.args[2], call.args[3]});
    if (call.method == "IndexBuffer::Lock") indexLocks.push_back({call.args[1], call.args[2], call.args[3]});
  }
  const vq::u64 first = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
  const vq::u64 later = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
  // Offsets and sizes are in bytes. With a base of 4 the lock starts at 4 * 24 = 96 and covers the
  // other 64,996 vertices. Four batches make four locks, so the last draw is not followed by
  // another one.
  EXPECT_EQ(vertexLocks, (std::vector<std::vector<vq::u64>>{{0, 0, first},
                                                            {4 * 24, (65000 - 4) * 24, later},
                                                            {8 * 24, (65000 - 8) * 24, later},
                                                            {12 * 24, (65000 - 12) * 24, later}}));
  EXPECT_EQ(indexLocks, (std::vector<std::vector<vq::u64>>{{0, 0, first},
                                                           {6 * 2, (65000 - 6) * 2, later},
                                                           {12 * 2, (65000 - 12) * 2, later},
                                                           {18 * 2, (65000 - 18) * 2, later}}));
  // The bases are back at 0 once the layer has ended, so the next frame starts at the front of the
  // buffers again.
  EXPECT_EQ(dev->vertexBase, 0);
  EXPECT_EQ(dev->indexBase, 0);
  EXPECT_EQ(dev->vertexLock, nullptr);
  a->Release();
  b->Release();
  additive->Release();
}

TEST_F(RendererTest, LaterOrderIsDrawnLaterAndImagesByDescendingId) {
  MakeDevice();
  vq::iImage* a = dev->CreateImage(2, 2);
  vq::iImage* b = dev->CreateImage(2, 2);
  const vq::u16 idA = static_cast<vq::cImage*>(a)->id, idB = static_cast<vq::cImage*>(b)->id;
  ASSERT_NE(idA, idB);
  EXPECT_EQ(idA, static_cast<vq::u16>(Address(a)));
  vq::iImage* higher = idA > idB ? a : b;
  vq::iImage* lower = idA > idB ? b : a;
  plat::d3d8test::EnableJournal(true);
  Frame([&](vq::cLayer* layer) {
    layer->order = 200;
    Quad(layer, 0, 0, 4, 4, 0xFF0000FFu);  // submitted first, drawn last
    layer->order = 10;
    Quad(layer, 0, 0, 4, 4, 0xFFFF0000u);  // untextured: after the textured ops of order 10
    layer->image = lower;
    Quad(layer, 0, 0, 4, 4, 0xFFFFFFFFu);
    layer->image = higher;
    Quad(layer, 0, 0, 4, 4, 0xFFFFFFFFu);
  });
  // Four draws need three bindings: the last batch, of order 200, is untextured like the one
  // before it, so nothing is bound for it.
  EXPECT_EQ(Bindings(), (std::vector<vq::u64>{Address(higher), Address(lower), 0}));
  EXPECT_EQ(Draws().size(), 4u);
  // All four quads cover this pixel. The opaque blue is seen because its order puts it last,
  // although it was submitted first.
  EXPECT_EQ(plat::d3d8test::LastPresented().At(1, 1), 0xFF0000FFu);
  a->Release();
  b->Release();
}

TEST_F(RendererTest, PointAndLineListsDrawWithTheirCalls) {
  MakeDevice();
  plat::d3d8test::EnableJournal(true);
  Frame([](vq::cLayer* layer) {
    layer->primitive = vq::PRIM_POINT_LIST;
    Quad(layer, 10, 10, 5, 5, 0xFFFFFFFFu);
    layer->order = 1;
    layer->primitive = vq::PRIM_LINE_LIST;
    Quad(layer, 30, 30, 5, 5, 0xFFFFFFFFu);
  });
  // The points use vertices 0 to 3 and no index, so the lines begin at vertex 4 but at index 0.
  // Eight indices make four lines.
  EXPECT_EQ(Draws(), (std::vector<std::vector<vq::u64>>{{D3DPT_POINTLIST, 0, 4}, {D3DPT_LINELIST, 4, 4, 0, 4}}));
}

TEST_F(RendererTest, FailedDrawIsLoggedAndTheFrameGoesOn) {
  MakeDevice();
  plat::d3d8test::FailCalls(Fault::kDraw, 0, 1);
  plat::d3d8test::EnableJournal(true);
  Frame([](vq::cLayer* layer) {
    Quad(layer, 0, 0, 4, 4, 0xFFFF0000u);
    layer->order = 1;
    Quad(layer, 10, 0, 4, 4, 0xFF00FF00u);
  });
  // The start-up text ends with an empty line, so what follows the last one was logged while
  // drawing.
  EXPECT_EQ(Log().substr(Log().rfind("\n\n") + 2), "DIP failed.\n");
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Draws()[1][1], 4u);  // the bases advanced as if the first had drawn
  EXPECT_EQ(plat::d3d8test::LastPresented().At(11, 1), 0xFF00FF00u);
}

TEST_F(RendererTest, FailedLockDropsTheRestOfTheFrame) {
  const struct {
    Fault fault;
    int skip;
    const char* message;
    size_t draws;
  } cases[] = {
      {Fault::kLockVertexBuffer, 0, "Can't lock DVB.\n", 0},
      {Fault::kLockIndexBuffer, 0, "Can't lock DIB.\n", 0},
      {Fault::kLockVertexBuffer, 1, "Can't lock DVB.\n", 1},  // the re-lock after the first batch
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    MakeDevice();
    dev->Clear(0);
    const size_t logSize = Log().size();
    plat::d3d8test::FailCalls(c.fault, c.skip, 1);
    plat::d3d8test::EnableJournal(true);
    Frame([](vq::cLayer* layer) {
      Quad(layer, 0, 0, 4, 4, 0xFFFF0000u);
      layer->order = 1;
      Quad(layer, 10, 0, 4, 4, 0xFF00FF00u);
    });
    // The message appears once although a second batch was waiting, so nothing tries to lock again
    // in this frame.
    EXPECT_EQ(Log().substr(logSize), c.message);
    EXPECT_EQ(Draws().size(), c.draws);
    EXPECT_EQ(dev->vertexLock, nullptr);
    EXPECT_EQ(dev->indexLock, nullptr);
    EXPECT_EQ(dev->vertexBase, 0);
    // A failed lock is journalled too but has nothing to unlock, so it is taken off the count.
    // When the index buffer fails, the vertex lock has already succeeded and must still be
    // released.
    EXPECT_EQ(CountCalls("VertexBuffer::Lock") - (c.fault == Fault::kLockVertexBuffer ? 1 : 0),
              CountCalls("VertexBuffer::Unlock"));
    // The second quad is missing in all three cases, so the cleared black shows here.
    EXPECT_EQ(plat::d3d8test::LastPresented().At(11, 1), 0xFF000000u);
    // The next frame draws again.
    plat::d3d8test::ClearJournal();
    Frame([](vq::cLayer* layer) { Quad(layer, 10, 0, 4, 4, 0xFF00FF00u); });
    EXPECT_EQ(Draws().size(), 1u);
    EXPECT_EQ(plat::d3d8test::LastPresented().At(11, 1), 0xFF00FF00u);
    DropDevice();
    plat::d3d8test::ResetAll();
  }
}

TEST_F(RendererTest, MissingBuffersAfterAFailedRecreationDrawNothingUntilTheNextReset) {
  ResetListener listener;
  MakeDevice();
  dev->SetListener(&listener);
  // The fault is armed before the device is lost, so it strikes when BeginScene makes the buffers
  // again after the reset.
  plat::d3d8test::FailCalls(Fault::kCreateIndexBuffer, 0, 1);
  plat::d3d8test::SetLost();
  plat::d3d8test::SetResettable();
  const size_t logSize = Log().size();
  EXPECT_FALSE(dev->BeginScene());
  EXPECT_EQ(Log().substr(logSize), "Can't create D3D index buffer.\n");
  // The listener is not called for a reset that left the device without its buffers.
  EXPECT_EQ(listener.resets, 0);
  EXPECT_EQ(dev->indexBuffer, nullptr);
  EXPECT_NE(dev->vertexBuffer, nullptr);

  plat::d3d8test::EnableJournal(true);
  for (int i = 0; i < 2; ++i) {
    // Frame does not look at the result of BeginScene and carries on to EndLayer, so the layer
    // code itself has to cope with the missing buffer.
    Frame([](vq::cLayer* layer) { Quad(layer, 0, 0, 4, 4, 0xFFFFFFFFu); });
  }
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(CountCalls("IndexBuffer::Lock"), 0);
  EXPECT_EQ(Log().substr(logSize), "Can't create D3D index buffer.\n");  // nothing more

  plat::d3d8test::SetLost();
  plat::d3d8test::SetResettable();
  plat::d3d8test::ClearJournal();
  Frame([](vq::cLayer* layer) { Quad(layer, 0, 0, 4, 4, 0xFFFFFFFFu); });
  EXPECT_EQ(listener.resets, 1);
  EXPECT_EQ(Draws().size(), 1u);
  // Exactly two are alive: the vertex buffer left over from the failed attempt was released and
  // not leaked by the new one.
  EXPECT_EQ(plat::d3d8test::LiveBuffers(), 2);

  // A vertex buffer that cannot be made is logged in its own words.
  plat::d3d8test::FailCalls(Fault::kCreateVertexBuffer, 0, 1);
  plat::d3d8test::SetLost();
  plat::d3d8test::SetResettable();
  const size_t before = Log().size();
  EXPECT_FALSE(dev->BeginScene());
  EXPECT_EQ(Log().substr(before), "Can't create D3D vertex buffer.\n");
  plat::d3d8test::ClearJournal();
  Frame([](vq::cLayer* layer) { Quad(layer, 0, 0, 4, 4, 0xFFFFFFFFu); });
  EXPECT_TRUE(Draws().empty());
  // Neither count can be negative, so a sum of 0 means that neither buffer was locked. The index
  // buffer is left alone even though the vertex buffer is the one that failed.
  EXPECT_EQ(CountCalls("VertexBuffer::Lock") + CountCalls("IndexBuffer::Lock"), 0);
  EXPECT_EQ(Log().substr(before), "Can't create D3D vertex buffer.\n");
}

TEST_F(RendererTest, StartUpFailsWhenTheBuffersCannotBeMade) {
  // Direct3D is started by the test itself, since MakeDevice would expect it to succeed.
  MakeDevice(false);
  plat::d3d8test::FailCalls(Fault::kCreateVertexBuffer, 0, 1);
  EXPECT_FALSE(dev->InitD3D());
  EXPECT_NE(Log().find("\tMode: 640 x 480 x X8R8G8B8\n\nCan't create D3D vertex buffer.\n"), std::string::npos);
}

TEST_F(RendererTest, The101stOpOfAFrameIsNotDrawnAndTheNextFrameTakesAHundredAgain) {
  MakeDevice();
  plat::d3d8test::EnableJournal(true);
  for (int frame = 0; frame < 2; ++frame) {
    plat::d3d8test::ClearJournal();
    dev->Clear(0xFF000000u);
    Frame([](vq::cLayer* layer) {
      // The quads fill a grid of 20 by 5 pixels, and i = 99 lands at (19, 4), which is checked
      // below. They share one state and so make one draw of 400 vertices and 200 triangles.
      for (int i = 0; i < 100; ++i)
        Quad(layer, static_cast<float>(i % 20), static_cast<float>(i / 20), 1, 1, 0xFFFFFFFFu);
      // The extra quad has an order of its own, so if it were accepted it would show up as a
      // second draw.
      layer->order = 255;
      Quad(layer, 100, 100, 4, 4, 0xFFFF0000u);
    });
    EXPECT_EQ(Draws(), (std::vector<std::vector<vq::u64>>{{D3DPT_TRIANGLELIST, 0, 400, 0, 200}}));
    const plat::d3d8test::Frame shown = plat::d3d8test::LastPresented();
    EXPECT_EQ(shown.At(19, 4), 0xFFFFFFFFu);
    EXPECT_EQ(shown.At(101, 101), 0xFF000000u);
  }
}
