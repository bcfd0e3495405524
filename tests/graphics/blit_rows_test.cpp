// The row workers of the whole-screen operations in every form the processor has, against the
// per-pixel rules.
#include "graphics/blit_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <vector>

#include "graphics/layer.h"
#include "layer_test_layers.h"

namespace {

using blit::Isa;

struct Form {
  Isa isa;
  const char* name;
};

const Form kForms[] = {{Isa::kScalar, "scalar"}, {Isa::kSse2, "SSE2"}, {Isa::kAvx2, "AVX2"}, {Isa::kAvx512, "AVX512"}};

void PrintTo(const Form& form, std::ostream* os) { *os << form.name; }

// The integer forms the vector workers compute T and floor(x / 255) with.
TEST(DivisionBy255, ProductFormIsExactForEveryPairOfBytes) {
  for (uint32_t k = 0; k < 256; ++k) {
    for (uint32_t p = 0; p < 256; ++p) {
      ASSERT_EQ(((256 * p + 1) * (257 * k)) >> 24, k * p / 255) << k << " " << p;
    }
  }
  ASSERT_LT(256u * 255 + 1, 65536u);  // both factors fit 16-bit lanes
  ASSERT_LT(257u * 255, 65536u);
}

TEST(DivisionBy255, MultiplyShiftFormIsExactForEvery16BitValue) {
  for (uint32_t x = 0; x < 65536; ++x) ASSERT_EQ((x * 0x8081u) >> 23, x / 255) << x;
}

// The opacity's form: the source alpha already in the high byte of a lane, the opacity + 1/257.
TEST(DivisionBy255, ProductFormWithFactorPlusOneIsExactBelow255) {
  for (uint32_t k = 0; k < 255; ++k) {
    for (uint32_t p = 0; p < 256; ++p) {
      ASSERT_EQ(((256 * p) * (257 * k + 1)) >> 24, k * p / 255) << k << " " << p;
    }
  }
  ASSERT_LT(257u * 254 + 1, 65536u);
}

// The AVX forms of mix(k, p, q) shift once: the high product with its low byte cleared, plus the
// low product, shifted, is T(k, p) + T(255 - k, q), and the sum never leaves 16 bits.
TEST(DivisionBy255, MixWithOneShiftIsExactForEveryTriple) {
  for (uint32_t k = 0; k < 256; ++k) {
    const uint32_t k257 = 257 * k, rest257 = 0xFFFF ^ k257;
    for (uint32_t p = 0; p < 256; ++p) {
      const uint32_t high = (((256 * p + 1) * k257) >> 16) & 0xFF00;
      for (uint32_t q = 0; q < 256; ++q) {
        const uint32_t sum = high + (((256 * q + 1) * rest257) >> 16);
        ASSERT_LT(sum, 65536u) << k << " " << p << " " << q;
        ASSERT_EQ(sum >> 8, rule::Mix(k, p, q)) << k << " " << p << " " << q;
      }
    }
  }
}

// The SSE2 form of mix(k, p, q): the factor as 256 k + 1 (its complement flips the high byte),
// the bytes as 257 p and 257 q; the same one-shift sum.
TEST(DivisionBy255, MixOfUnpackedBytesIsExactForEveryTriple) {
  for (uint32_t k = 0; k < 256; ++k) {
    const uint32_t k256 = 256 * k + 1, rest256 = k256 ^ 0xFF00;
    ASSERT_EQ(rest256, 256 * (255 - k) + 1);
    for (uint32_t p = 0; p < 256; ++p) {
      const uint32_t high = ((257 * p * k256) >> 16) & 0xFF00;
      for (uint32_t q = 0; q < 256; ++q) {
        const uint32_t sum = high + ((257 * q * rest256) >> 16);
        ASSERT_LT(sum, 65536u) << k << " " << p << " " << q;
        ASSERT_EQ(sum >> 8, rule::Mix(k, p, q)) << k << " " << p << " " << q;
      }
    }
  }
}

// Single-precision division truncated gives the integer quotient the Over rule asks for.
TEST(DivisionBy255, FloatQuotientOfOverIsExact) {
  for (uint32_t sa = 0; sa < 256; ++sa) {
    for (uint32_t da = 0; da < 256; ++da) {
      const uint32_t oa = std::max<uint32_t>(da + rule::T(sa, 255 - da), 1);
      const auto quotient = static_cast<uint32_t>(static_cast<float>(255 * sa) / static_cast<float>(oa));
      ASSERT_EQ(quotient, 255 * sa / oa) << sa << " " << da;
    }
  }
}

class RowForms : public ::testing::TestWithParam<Form> {
 protected:
  void SetUp() override {
    if (!blit::IsaAvailable(GetParam().isa)) GTEST_SKIP() << GetParam().name << " not available";
  }
  const blit::RowWorkers& Workers() { return blit::WorkersFor(GetParam().isa); }
};

// Every source alpha with every pair of colour bytes (the red bytes run through all pairs).
TEST_P(RowForms, AlphaBlendFollowsTheRuleForAllAlphasAndBytes) {
  std::vector<uint32_t> src(65536), dst(65536), expected(65536);
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t i = 0; i < 65536; ++i) {
      const uint32_t p = i >> 8, q = i & 0xFF;
      src[i] = rule::Pixel(a, p, q, p ^ q);
      dst[i] = rule::Pixel(q ^ 0x5A, q, p, 255 - p);
      expected[i] = rule::AlphaBlend(dst[i], src[i]);
    }
    Workers().alphaBlend(dst.data(), src.data(), 65536);
    for (uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(dst[i], expected[i]) << "alpha " << a << " pixel " << i;
  }
}

// Every opacity the worker gets with every source alpha, colours varied.
TEST_P(RowForms, AlphaBlendOpacityFollowsTheRuleForAllOpacitiesAndAlphas) {
  std::mt19937 random(7);
  std::vector<uint32_t> src(65536), dst(65536), expected(65536);
  for (uint32_t o = 1; o < 255; ++o) {
    for (uint32_t i = 0; i < 65536; ++i) {
      src[i] = (i >> 8) << 24 | (random() & 0x00FFFFFFu);
      dst[i] = random();
      expected[i] = rule::AlphaBlendOpacity(dst[i], src[i], o);
    }
    Workers().alphaBlendOpacity(dst.data(), src.data(), 65536, o);
    for (uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(dst[i], expected[i]) << "opacity " << o << " pixel " << i;
  }
}

// Every level the worker gets, every byte mixed with every other in the alpha lane, colours
// varied, and runs of clear pixels on one side, the other or both (lengths that leave the vector
// forms partial blocks).
TEST_P(RowForms, CrossFadeFollowsTheRuleForAllLevelsAndBytes) {
  std::mt19937 random(5);
  std::vector<uint32_t> src(65536), from(65536), dst(65536), expected(65536);
  for (uint32_t k = 1; k < 255; ++k) {
    for (uint32_t i = 0; i < 65536; ++i) {
      const uint32_t run = (i / 13) % 4;  // 0 both drawn, 1 src clear, 2 from clear, 3 both clear
      src[i] = run == 1 || run == 3 ? 0 : (i >> 8) << 24 | (random() & 0x00FFFFFFu);
      from[i] = run == 2 || run == 3 ? 0 : (i & 0xFF) << 24 | (random() & 0x00FFFFFFu);
      dst[i] = random();
      expected[i] = rule::MixPixel(k, src[i], from[i], rule::Mix(k, src[i] >> 24, from[i] >> 24));
    }
    Workers().crossFade(dst.data(), src.data(), from.data(), 65536, k);
    for (uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(dst[i], expected[i]) << "level " << k << " pixel " << i;
    Workers().crossFade(dst.data() + 3, src.data() + 3, from.data() + 3, 21, k);  // a block and a tail
    for (uint32_t i = 3; i < 24; ++i) ASSERT_EQ(dst[i], expected[i]) << "level " << k << " pixel " << i;
  }
}

// Every pair of source and destination alpha, several colours each.
TEST_P(RowForms, OverFollowsTheRuleForAllAlphaPairs) {
  std::mt19937 random(11);
  std::vector<uint32_t> src(65536), dst(65536), expected(65536);
  for (int round = 0; round < 8; ++round) {
    for (uint32_t i = 0; i < 65536; ++i) {
      src[i] = (i >> 8) << 24 | (random() & 0x00FFFFFFu);
      dst[i] = (i & 0xFF) << 24 | (random() & 0x00FFFFFFu);
      expected[i] = rule::Over(dst[i], src[i]);
    }
    Workers().over(dst.data(), src.data(), 65536);
    for (uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(dst[i], expected[i]) << "round " << round << " pixel " << i;
  }
}

// Rows of every short length and start, with blocks that are all clear, all opaque or mixed.
TEST_P(RowForms, RandomRowsOfAnyLengthAndStart) {
  std::mt19937 random(3);
  for (int trial = 0; trial < 3000; ++trial) {
    const int32_t n = static_cast<int32_t>(random() % 40);
    const int32_t start = static_cast<int32_t>(random() % 8);
    const std::vector<uint32_t> src = RandomRun(random, static_cast<size_t>(n + start));
    const std::vector<uint32_t> dst = RandomRun(random, static_cast<size_t>(n + start));
    const uint32_t o = 1 + random() % 254;
    std::vector<uint32_t> blended = dst, faded = dst, over = dst;
    Workers().alphaBlend(blended.data() + start, src.data() + start, n);
    Workers().alphaBlendOpacity(faded.data() + start, src.data() + start, n, o);
    Workers().over(over.data() + start, src.data() + start, n);
    for (int32_t i = 0; i < n + start; ++i) {
      const bool inside = i >= start;
      ASSERT_EQ(blended[i], inside ? rule::AlphaBlend(dst[i], src[i]) : dst[i]) << trial << " " << i;
      ASSERT_EQ(faded[i], inside ? rule::AlphaBlendOpacity(dst[i], src[i], o) : dst[i]) << trial << " " << i;
      ASSERT_EQ(over[i], inside ? rule::Over(dst[i], src[i]) : dst[i]) << trial << " " << i;
    }
  }
}

// Runs of 16 pixels where the source and the destination each have one kind of alpha (clear,
// opaque, partial, or any), every pairing of kinds, so that every whole-block shortcut of the
// vector forms is taken and left.
TEST_P(RowForms, BlocksOfEveryPairingOfAlphaKinds) {
  std::mt19937 random(13);
  const auto pixelOfKind = [&](int kind) {
    const uint32_t colour = random() & 0x00FFFFFFu;
    const uint32_t partial = 1 + random() % 254;
    const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? partial : random() & 0xFF;
    return alpha << 24 | colour;
  };
  for (int32_t start = 0; start < 16; start += 5) {
    std::vector<uint32_t> src, dst;
    for (int srcKind = 0; srcKind < 4; ++srcKind) {
      for (int dstKind = 0; dstKind < 4; ++dstKind) {
        for (int i = 0; i < 16; ++i) {
          src.push_back(pixelOfKind(srcKind));
          dst.push_back(pixelOfKind(dstKind));
        }
      }
    }
    const auto n = static_cast<int32_t>(src.size()) - start;
    std::vector<uint32_t> blended = dst, faded = dst, over = dst;
    Workers().alphaBlend(blended.data() + start, src.data() + start, n);
    Workers().alphaBlendOpacity(faded.data() + start, src.data() + start, n, 200);
    Workers().over(over.data() + start, src.data() + start, n);
    for (int32_t i = start; i < start + n; ++i) {
      ASSERT_EQ(blended[i], rule::AlphaBlend(dst[i], src[i])) << start << " " << i;
      ASSERT_EQ(faded[i], rule::AlphaBlendOpacity(dst[i], src[i], 200)) << start << " " << i;
      ASSERT_EQ(over[i], rule::Over(dst[i], src[i])) << start << " " << i;
    }
  }
}

// The vector forms skip a run of clear source pixels and copy a run of opaque ones several
// blocks at a time: one pixel of another alpha anywhere in such a run, on either side of the
// run's middle, must still be drawn by the rule and keep its neighbours' shortcut correct.
TEST_P(RowForms, OnePixelOfAnotherAlphaInAClearOrOpaqueRun) {
  struct Case {
    uint32_t runAlpha, oddAlpha;
  };
  const Case cases[] = {{0, 1}, {0, 128}, {0, 255}, {255, 0}, {255, 254}, {255, 77}};
  constexpr int32_t kRun = 40;
  std::mt19937 random(17);
  for (const Case& c : cases) {
    for (int32_t at = 0; at < kRun; ++at) {
      std::vector<uint32_t> src(kRun), dst(kRun);
      for (int32_t i = 0; i < kRun; ++i) {
        src[i] = (i == at ? c.oddAlpha : c.runAlpha) << 24 | (random() & 0x00FFFFFFu);
        dst[i] = (1 + random() % 254) << 24 | (random() & 0x00FFFFFFu);
      }
      std::vector<uint32_t> blended = dst, faded = dst, over = dst;
      Workers().alphaBlend(blended.data(), src.data(), kRun);
      Workers().alphaBlendOpacity(faded.data(), src.data(), kRun, 200);
      Workers().over(over.data(), src.data(), kRun);
      for (int32_t i = 0; i < kRun; ++i) {
        ASSERT_EQ(blended[i], rule::AlphaBlend(dst[i], src[i]))
            << c.runAlpha << " " << c.oddAlpha << " " << at << " " << i;
        ASSERT_EQ(faded[i], rule::AlphaBlendOpacity(dst[i], src[i], 200))
            << c.runAlpha << " " << c.oddAlpha << " " << at << " " << i;
        ASSERT_EQ(over[i], rule::Over(dst[i], src[i])) << c.runAlpha << " " << c.oddAlpha << " " << at << " " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, RowForms, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form>& info) { return std::string(info.param.name); });

}  // namespace
