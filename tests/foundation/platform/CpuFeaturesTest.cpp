#include "foundation/platform/CpuFeatures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using namespace Vexa::Platform;

bool same(const CpuFeatures& a, const CpuFeatures& b) {
    return a.sse2 == b.sse2 && a.ssse3 == b.ssse3 && a.sse41 == b.sse41 && a.avx2 == b.avx2 &&
           a.avx512bw == b.avx512bw && a.avx512vnni == b.avx512vnni;
}

bool none(const CpuFeatures& f) {
    return !f.sse2 && !f.ssse3 && !f.sse41 && !f.avx2 && !f.avx512bw && !f.avx512vnni;
}

TEST(CpuFeatures, DisableVariableValues) {
    CpuFeatures all;
    all.sse2 = all.ssse3 = all.sse41 = all.avx2 = all.avx512bw = all.avx512vnni = true;
    struct Case {
        const char* value;
        bool simdOn;
    };
    const Case cases[] = {{nullptr, true}, {"0", true}, {"1", false}, {"", false}, {"yes", false}, {"00", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(not set)");
        const CpuFeatures usable = usableFeatures(all, c.value);
        EXPECT_EQ(c.simdOn, same(usable, all));
        EXPECT_EQ(!c.simdOn, none(usable));
    }
    // Turning SIMD on never adds what the processor lacks.
    CpuFeatures sse2Only;
    sse2Only.sse2 = true;
    EXPECT_TRUE(same(usableFeatures(sse2Only, nullptr), sse2Only));
}

// The process's own decision follows its environment: the suite runs once as it is and once with
// the variable set, and both runs must see the forms they asked for.
TEST(CpuFeatures, ProcessDecisionFollowsEnvironment) {
    const char* value = std::getenv(kDisableSimdVariable);
    const bool off = value != nullptr && std::strcmp(value, "0") != 0;
    EXPECT_EQ(off, simdDisabled());
    if (off) {
        EXPECT_TRUE(none(cpuFeatures()));
    } else {
        EXPECT_TRUE(same(cpuFeatures(), processorFeatures()));
    }
    // Asked once: the same object every time.
    EXPECT_EQ(&cpuFeatures(), &cpuFeatures());
    EXPECT_STREQ("KORVANE_SDK_DISABLE_SIMD", kDisableSimdVariable);
}

#if defined(__x86_64__)
// Every x86-64 processor has SSE2; the later sets build on the earlier ones.
TEST(CpuFeatures, ProcessorSetsAreConsistent) {
    const CpuFeatures& p = processorFeatures();
    EXPECT_TRUE(p.sse2);
    if (p.avx512vnni) {
        EXPECT_TRUE(p.avx512bw);
    }
    if (p.avx512bw) {
        EXPECT_TRUE(p.avx2);
    }
    if (p.avx2) {
        EXPECT_TRUE(p.sse41);
    }
    if (p.sse41) {
        EXPECT_TRUE(p.ssse3);
    }
}
#endif

}  // namespace
