// Counts heap allocations while the scene draws. Every operator new of this program is
// replaced, and malloc and its relatives are wrapped at link time (--wrap), so a drawing
// routine that allocates in any of these ways is caught.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "GLRecorder.h"
#include "playback/SimFrame.h"
#include "scene/Primitives.h"
#include "scene/Scene.h"

namespace {
// Volatile: the compiler may assume malloc touches no global of ours and drop the stores.
volatile bool g_counting = false;
volatile std::size_t g_allocations = 0;

void Count() {
    if (g_counting) g_allocations = g_allocations + 1;
}
}  // namespace

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t n, std::size_t size);
void* __real_realloc(void* p, std::size_t size);
void* __real_aligned_alloc(std::size_t alignment, std::size_t size);
int __real_posix_memalign(void** p, std::size_t alignment, std::size_t size);

void* __wrap_malloc(std::size_t size) {
    Count();
    return __real_malloc(size);
}
void* __wrap_calloc(std::size_t n, std::size_t size) {
    Count();
    return __real_calloc(n, size);
}
void* __wrap_realloc(void* p, std::size_t size) {
    Count();
    return __real_realloc(p, size);
}
void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __real_aligned_alloc(alignment, size);
}
int __wrap_posix_memalign(void** p, std::size_t alignment, std::size_t size) {
    Count();
    return __real_posix_memalign(p, alignment, size);
}
}

namespace {
void* Allocate(std::size_t size) {
    Count();
    void* p = __real_malloc(size == 0 ? 1 : size);
    if (p == nullptr) std::abort();
    return p;
}
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    Count();
    void* p = nullptr;
    const std::size_t a = static_cast<std::size_t>(alignment);
    if (__real_posix_memalign(&p, a < sizeof(void*) ? sizeof(void*) : a, size == 0 ? 1 : size) !=
        0) {
        std::abort();
    }
    return p;
}
}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    Count();
    return __real_malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    Count();
    return __real_malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return AllocateAligned(size, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

// Counts the allocations made while `work` runs.
template <typename Work>
std::size_t AllocationsDuring(Work work) {
    g_allocations = 0;
    g_counting = true;
    work();
    g_counting = false;
    return g_allocations;
}

SimFrame SomeRecord() {
    SimFrame f = {};
    for (int k = 0; k < 21; ++k) f.value[k] = 0.01f * static_cast<float>(k + 1);
    for (int k = 4; k <= 10; ++k) f.value[k] = 15.0f * static_cast<float>(k - 6);
    return f;
}

TEST(SceneAllocation, TheCounterSeesBothKindsOfAllocation) {
    // Kept in volatile places so the compiler cannot drop the pairs.
    volatile std::size_t size = 64;
    char* volatile block = nullptr;
    void* volatile raw = nullptr;
    EXPECT_EQ(AllocationsDuring([&] { block = new char[size]; }), 1u);
    delete[] block;
    EXPECT_EQ(AllocationsDuring([&] { raw = std::malloc(size); }), 1u);
    std::free(raw);
}

TEST(SceneAllocation, NoPrimitiveAndNoFrameAllocates) {
    // The recorder keeps only its state here, so whatever is counted is the scene's own.
    glrec::Gl().SetStoring(false);
    glrec::Gl().Reset();
    g_sceneParams.tipRadius = 0.2;
    g_simFrame = SomeRecord();
    const std::size_t count = AllocationsDuring([] {
        DrawJoint(16);
        DrawBox(1.0, 2.0, 3.0);
        DrawFingertip(20);
        DrawFloor(2.0);
        for (int frame = 0; frame < 3; ++frame) DrawScene();
    });
    EXPECT_EQ(count, 0u);
    // The frames did draw: 4 primitives and 3 scenes' worth of vertices went through.
    EXPECT_GT(glrec::Gl().VertexCount(), 3u * 6560);
    EXPECT_EQ(glrec::Gl().FlushCount(), 3);
    glrec::Gl().SetStoring(true);
}

}  // namespace
