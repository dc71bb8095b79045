// Cost of one frame snapshot of the tracked ES1 and ES2 states at typical
// table sizes. Buffer contents and pixels are borrowed from "recorded calls",
// so a snapshot should cost tables and records, not bytes.
#include "state/Es1AnalysisState.h"
#include "state/Es2AnalysisState.h"

#include <chrono>
#include <cstdio>
#include <vector>

template <typename State>
static double NsPerCopy(const State& working, u32 copies) {
  const auto t0 = std::chrono::steady_clock::now();
  for (u32 i = 0; i < copies; ++i) {
    State* snapshot = new State(working);
    delete snapshot;
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / copies;
}

int main() {
  std::vector<u8> blob(1 << 20, 0x5A);  // one megabyte of "recorded" data
  for (u32 objects : {10u, 100u, 1000u}) {
    CEs2AnalysisState es2;
    CEs1AnalysisState es1;
    for (u32 n = 1; n <= objects; ++n) {
      *es2.buffers.GetOrInsert(n) = CBufferRecord(n, 0x8892, blob.data(), 1 << 20, 0x88E4, true, 1 << 20);
      *es2.textures.GetOrInsert(n)->GetOrInsert(0)->GetOrInsert(0) = CEs2TexImageRecord(
          0x0DE1, n, 0, 0x1908, 0x1908, 256, 256, 0, 0x1401, blob.data(), 0, 0, 1, 4, 0, 1 << 20);
      es2.uniforms.GetOrInsert(n % 16)->GetOrInsert(n)->floats.Append(16, reinterpret_cast<const float*>(blob.data()));
      *es1.buffers.GetOrInsert(n) = CBufferRecord(n, 0x8892, blob.data(), 1 << 20, 0x88E4, true, 1 << 20);
      *es1.textures.GetOrInsert(n)->GetOrInsert(0) =
          CEs1TexLevelRecord(n, 0, 0x1908, 0x1908, 256, 256, 0, 0x1401, blob.data(), 0, 0, 1, 4, 1 << 20);
    }
    const u32 copies = 20000 / objects + 10;
    printf("%5u objects: ES2 snapshot %10.0f ns, ES1 snapshot %10.0f ns\n", objects, NsPerCopy(es2, copies),
           NsPerCopy(es1, copies));
  }
  return 0;
}
