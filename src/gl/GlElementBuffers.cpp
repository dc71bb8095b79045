/*
 * Keeps a copy of the bytes uploaded to element-array buffers, so that the largest index of a draw
 * can be found without reading the driver's store. Store replaces a buffer's copy, Update patches
 * it, and both record which ranges were really written. LargestIndex answers only from written
 * bytes of a copy whose size equals the live store's, and remembers recent answers until the next
 * write. When a copy can no longer be kept true, the whole entry is dropped, which makes
 * LargestIndex return false.
 */
#include "gl/GlElementBuffers.h"

#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gl/GlDrawSizes.h"

namespace {

// Larger stores are not kept: their draws beside client arrays are refused.
const i64 kLargestStore = 256 << 20;
// Nor more than this in all: a trace can ask for any number of large stores.
const u64 kAllStores = 256u << 20;
// The sum of the sizes of all kept copies. Every path that adds or removes a copy must keep it in
// step, or the total limit drifts.
u64 g_keptBytes = 0;

struct SElementStore
{
    std::vector<u8> bytes;
    // The written ranges [first, second), sorted, apart from each other.
    std::vector<std::pair<u64, u64>> written;
    // The largest index of the last index ranges drawn from the store, so
    // that drawing the same range again reads none of it.
    struct SLargest
    {
        u64 offset;
        u32 count;
        u32 type;
        u32 largest;
    };
    std::vector<SLargest> drawn;
    // Counts the replacements made once the list is full; taken modulo the list's length, it picks
    // the slot to overwrite.
    size_t nextDrawn = 0;

    void Write(u64 offset, u64 size)
    {
        // New bytes may change the largest index of any remembered range.
        drawn.clear();
        if (size == 0)
            return;
        u64 first = offset, last = offset + size;
        std::vector<std::pair<u64, u64>> merged;
        merged.reserve(written.size() + 1);
        bool placed = false;
        for (const auto& range : written) {
            // Both comparisons are strict, so ranges that only touch are joined. With [0, 4) and
            // [10, 12) written, a write of 6 bytes at 4 grows to [0, 10) and then to [0, 12).
            if (range.second < first) {
                merged.push_back(range);
            } else if (last < range.first) {
                if (!placed)
                    merged.emplace_back(first, last);
                placed = true;
                merged.push_back(range);
            } else {
                first = range.first < first ? range.first : first;
                last = range.second > last ? range.second : last;
            }
        }
        if (!placed)
            merged.emplace_back(first, last);
        // Swapped in last, so that a failed allocation above leaves the old ranges whole.
        written.swap(merged);
    }

    bool Written(u64 offset, u64 size) const
    {
        for (const auto& range : written) {
            // One range must cover the whole request. That is enough, because touching ranges have
            // been joined.
            if (range.first <= offset && offset + size <= range.second)
                return true;
        }
        return size == 0;
    }
};

std::unordered_map<GLuint, SElementStore>& Stores()
{
    static std::unordered_map<GLuint, SElementStore> stores;
    return stores;
}

}  // namespace

void CGlElementBuffers::Store(GLuint buffer, i64 size, const void* data)
{
    // A negative size is refused by the driver, which keeps the old store.
    if (size < 0)
        return;
    // Done before the limits are tested, so that the old copy's bytes no longer count in the total
    // and a store too large to keep leaves no outdated copy behind.
    Forget(buffer);
    if (size > kLargestStore || g_keptBytes + static_cast<u64>(size) > kAllStores)
        return;
    try {
        SElementStore& store = Stores()[buffer];
        store.bytes.assign(static_cast<size_t>(size), 0);
        // Added only once the bytes exist. If assign throws, the copy is still empty and Forget
        // subtracts 0; if Write throws later, Forget subtracts just what was added here.
        g_keptBytes += store.bytes.size();
        // With null data the copy holds zeros but no written range, so its indices stay unknown
        // until Update fills them.
        if (data && size > 0) {
            std::memcpy(store.bytes.data(), data, static_cast<size_t>(size));
            store.Write(0, static_cast<u64>(size));
        }
    } catch (const std::bad_alloc&) {
        Forget(buffer);
    }
}

void CGlElementBuffers::Update(GLuint buffer, i64 offset, i64 size, const void* data)
{
    auto found = Stores().find(buffer);
    if (found == Stores().end() || offset < 0 || size < 0)
        return;
    SElementStore& store = found->second;
    if (static_cast<u64>(offset) + static_cast<u64>(size) > store.bytes.size())
        return;
    if (!data) {
        // The driver's bytes may have changed in a way the copy cannot follow, so all of it is
        // given up.
        Forget(buffer);
        return;
    }
    if (size > 0)
        std::memcpy(store.bytes.data() + offset, data, static_cast<size_t>(size));
    try {
        store.Write(static_cast<u64>(offset), static_cast<u64>(size));
    } catch (const std::bad_alloc&) {
        // The bytes are already changed but their range is not recorded, so the entry cannot stay.
        Forget(buffer);
    }
}

void CGlElementBuffers::Forget(GLuint buffer)
{
    auto found = Stores().find(buffer);
    if (found == Stores().end())
        return;
    g_keptBytes -= found->second.bytes.size();
    Stores().erase(found);
}

void CGlElementBuffers::ForgetAll()
{
    Stores().clear();
    g_keptBytes = 0;
}

bool CGlElementBuffers::Empty() { return Stores().empty(); }

bool CGlElementBuffers::LargestIndex(GLuint buffer, i64 liveSize, u64 offset, u32 type, u32 count, u32& largest)
{
    auto found = Stores().find(buffer);
    if (found == Stores().end())
        return false;
    SElementStore& store = found->second;
    const u64 bytes = static_cast<u64>(count) * GlIndexSize(type);
    // The offset is tested first so that the subtraction cannot go below zero, and no sum of
    // offset and length is made that could wrap. A size that differs from the live one shows that
    // the store was replaced without this copy knowing.
    if (liveSize < 0 || static_cast<u64>(liveSize) != store.bytes.size() || offset > store.bytes.size() ||
        bytes > store.bytes.size() - offset || !store.Written(offset, bytes))
        return false;
    for (const SElementStore::SLargest& known : store.drawn) {
        if (known.offset == offset && known.count == count && known.type == type) {
            largest = known.largest;
            return true;
        }
    }
    if (!GlLargestIndex(type, store.bytes.data() + offset, bytes, count, largest))
        return false;
    const size_t kRemembered = 16;
    const SElementStore::SLargest entry = {offset, count, type, largest};
    try {
        // The first 16 ranges are appended, and further ones overwrite slots in turn. Running out
        // of memory here costs only a new scan next time, as the answer is already in largest.
        if (store.drawn.size() < kRemembered)
            store.drawn.push_back(entry);
        else
            store.drawn[store.nextDrawn++ % kRemembered] = entry;
    } catch (const std::bad_alloc&) {
    }
    return true;
}
