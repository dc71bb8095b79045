// Lookup cost of the keyed map at the sizes the tracked tables reach, for
// 32-bit names and 64-bit handles.
#include "core/KeyedPtrMap.h"

#include <chrono>
#include <cstdio>

template <typename K>
static void Run(const char* label) {
  for (u32 n : {10u, 100u, 1000u, 5000u}) {
    CKeyedPtrMap<K, u32> map;
    for (u32 k = 0; k < n; ++k) *map.GetOrInsert(static_cast<K>(k) * 7 + 1) = k;
    const u32 lookups = 20000000u / n + 1000;
    u64 sum = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (u32 i = 0; i < lookups; ++i) {
      const u32* v = map.Find(static_cast<K>(i % n) * 7 + 1);
      sum += v ? *v : 0;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    printf("%s keys, %5u entries: %8.1f ns per hit (checksum %llu)\n", label, n, ns / lookups,
           static_cast<unsigned long long>(sum));
  }
}

int main() {
  Run<u32>("32-bit");
  Run<u64>("64-bit");
  return 0;
}
