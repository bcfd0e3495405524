// The operations that combine a source layer into the destination, per pixel.
#include <algorithm>
#include <cstring>

#include "graphics/blit_frame.h"
#include "graphics/blit_rows.h"
#include "graphics/layer.h"

using blit::Area;
using blit::kAlpha;
using blit::kColour;
using blit::MixColour;
using blit::TableRow;

// With flag 1 all four bytes of each pixel are copied; any other flag takes only the source's
// colour and leaves the destination's alpha.
void ILayer::Copy(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy, int32_t flag) {
  Area a{x, y, w, h, sx, sy};
  if (!blit::Clip(this, src, a)) return;
  if (flag != 1) {
    blit::RunTwo(this, src, a, [](uint32_t* d, const uint32_t* s, int32_t n) {
      for (int32_t i = 0; i < n; ++i) d[i] = (d[i] & kAlpha) | (s[i] & kColour);
    });
    return;
  }
  // The whole-pixel copy moves memory directly instead of going through RunTwo, so it takes the
  // locks and reports the changed areas itself.
  blit::Locks locks;
  if (!locks.Add(this) || !locks.Add(src)) return;
  // The source is given an empty area first and the destination its rectangle second, so when both
  // are one layer the real rectangle is the last one passed.
  src->LimitChange(0, 0, 0, 0);
  LimitChange(a.x, a.y, a.w, a.h);
  const blit::Rows d = blit::RowsOf(this, a.x, a.y);
  const blit::Rows s = blit::RowsOf(src, a.sx, a.sy);
  if (!d.start || !s.start) return;
  // Widened before the multiplication, so the product is computed at pointer width and can be
  // compared with the signed pitch.
  const intptr_t rowBytes = intptr_t{a.w} * 4;
  // memmove: the source may be this same layer (rows still go top row first).
  if (d.pitch == s.pitch && (d.pitch == rowBytes || d.pitch == -rowBytes)) {
    // Rows follow each other without gaps in both layers, in the same order: one block.
    const intptr_t first = d.pitch > 0 ? 0 : d.pitch * (a.h - 1);
    // With a negative pitch the last row has the lowest address, and the block must start there.
    // For 3 rows of 100 pixels at pitch -400, first is -800 and 1200 bytes are moved upwards from
    // that point.
    std::memmove(d.start + first, s.start + first, static_cast<size_t>(rowBytes) * static_cast<size_t>(a.h));
    return;
  }
  // A rectangle narrower than the pitch, or layers of differing pitch, must go row by row, so that
  // the bytes between the rows stay as they are.
  for (int32_t row = 0; row < a.h; ++row) {
    std::memmove(blit::PixelRow(d, row), blit::PixelRow(s, row), static_cast<size_t>(rowBytes));
  }
}

// Mixes the colour by each source pixel's alpha and keeps the destination's alpha, whereas Over
// also updates that alpha.
void ILayer::AlphaBlend(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy) {
  blit::Blit(this, x, y, w, h, src, sx, sy, blit::Workers().alphaBlend);
}

// A test, not a mix: any source alpha other than 0, even 1, replaces the whole destination pixel,
// alpha included.
void ILayer::TransparentCopy(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy) {
  blit::Blit(this, x, y, w, h, src, sx, sy, [](uint32_t* d, const uint32_t* s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      if (s[i] & kAlpha) d[i] = s[i];
    }
  });
}

void ILayer::CopyAlpha(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy) {
  blit::Blit(this, x, y, w, h, src, sx, sy, [](uint32_t* d, const uint32_t* s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) d[i] = (d[i] & kColour) | (s[i] & kAlpha);
  });
}

void ILayer::BlendOpacity(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                          int32_t opacity, int32_t flag) {
  if (opacity <= 0) return;
  if (opacity >= 255) {
    // The qualified name calls this class's own Copy, even where a derived class has an override.
    ILayer::Copy(x, y, w, h, src, sx, sy, 1);
    return;
  }
  // One opacity serves the whole area, so both table rows are looked up once. Their weights add up
  // to 255; the source's own alpha does not scale its colour.
  const uint8_t* tk = TableRow(static_cast<uint32_t>(opacity));
  const uint8_t* tinv = TableRow(255 - static_cast<uint32_t>(opacity));
  blit::Blit(this, x, y, w, h, src, sx, sy, [=](uint32_t* d, const uint32_t* s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      // With flag 1 the alpha is mixed by the same weights: at opacity 51, source alpha 255 over
      // destination alpha 0 gives 51 + 0 = 51. The sum cannot exceed 255, so the shift loses no
      // bits.
      const uint32_t alpha = flag == 1 ? static_cast<uint32_t>(tk[s[i] >> 24] + tinv[d[i] >> 24]) << 24 : d[i] & kAlpha;
      d[i] = alpha | MixColour(tk, tinv, s[i], d[i]);
    }
  });
}

void ILayer::CrossFade(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy, int32_t level,
                       ILayer* srcB) {
  if (level <= 0) return;
  if (level >= 255) {
    ILayer::Copy(x, y, w, h, src, sx, sy, 1);
    return;
  }
  Area a{x, y, w, h, sx, sy};
  if (!blit::Clip(this, src, a) || !blit::ClipAt(srcB, a)) return;
  const auto worker = blit::Workers().crossFade;
  // The early returns leave 1 to 254, the range the worker requires.
  const uint32_t k = static_cast<uint32_t>(level);
  blit::RunThree(this, src, srcB, a,
                 [=](uint32_t* d, const uint32_t* s, const uint32_t* b, int32_t n) { worker(d, s, b, n, k); });
}

// The source alpha is scaled by the opacity before it becomes the mixing factor: alpha 100 at
// opacity 51 mixes with 51 × 100 / 255 = 20. The destination's alpha is kept.
void ILayer::AlphaBlendOpacity(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                               int32_t opacity) {
  if (opacity <= 0) return;
  if (opacity >= 255) {
    ILayer::AlphaBlend(x, y, w, h, src, sx, sy);
    return;
  }
  const auto worker = blit::Workers().alphaBlendOpacity;
  const uint32_t o = static_cast<uint32_t>(opacity);
  blit::Blit(this, x, y, w, h, src, sx, sy, [=](uint32_t* d, const uint32_t* s, int32_t n) { worker(d, s, n, o); });
}

void ILayer::ScaleAlpha(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy, float factor) {
  if (!(factor >= 0.0f)) return;  // negative, or not a number
  if (factor >= 1.0f) {
    ILayer::CopyAlpha(x, y, w, h, src, sx, sy);
    return;
  }
  blit::Blit(this, x, y, w, h, src, sx, sy, [=](uint32_t* d, const uint32_t* s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const float scaled = static_cast<float>(s[i] >> 24) * factor;
      // The fraction is cut off, not rounded: alpha 255 at factor 0.5 is 127.5 and is stored as
      // 127.
      d[i] = (d[i] & kColour) | static_cast<uint32_t>(static_cast<int32_t>(scaled)) << 24;
    }
  });
}

void ILayer::CopyAlphaOpacity(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                              int32_t opacity) {
  // Opacity 0 is not skipped here: it has to write alpha 0 over the area.
  if (opacity < 0) return;
  if (opacity >= 255) {
    ILayer::CopyAlpha(x, y, w, h, src, sx, sy);
    return;
  }
  const uint8_t* to = TableRow(static_cast<uint32_t>(opacity));
  blit::Blit(this, x, y, w, h, src, sx, sy, [=](uint32_t* d, const uint32_t* s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) d[i] = (d[i] & kColour) | static_cast<uint32_t>(to[s[i] >> 24]) << 24;
  });
}

void ILayer::AddAlpha(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy) {
  blit::Blit(this, x, y, w, h, src, sx, sy, [](uint32_t* d, const uint32_t* s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      // Clamped before the shift, since 200 + 100 = 300 would otherwise lose its top bit and leave
      // an alpha of 44.
      const uint32_t sum = std::min<uint32_t>((d[i] >> 24) + (s[i] >> 24), 255);
      d[i] = (d[i] & kColour) | sum << 24;
    }
  });
}

void ILayer::MultiplyAlpha(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy) {
  const uint8_t* table = MultiplyTable();
  blit::Blit(this, x, y, w, h, src, sx, sy, [=](uint32_t* d, const uint32_t* s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t da = d[i] >> 24;
      // An alpha of 0 stays 0 under any multiplication, so such pixels need no write.
      if (da != 0) d[i] = (d[i] & kColour) | static_cast<uint32_t>(table[da * 256 + (s[i] >> 24)]) << 24;
    }
  });
}

void ILayer::AddAlphaOpacity(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                             int32_t opacity) {
  if (opacity < 0) return;
  if (opacity >= 255) {
    ILayer::AddAlpha(x, y, w, h, src, sx, sy);
    return;
  }
  const uint8_t* to = TableRow(static_cast<uint32_t>(opacity));
  blit::Blit(this, x, y, w, h, src, sx, sy, [=](uint32_t* d, const uint32_t* s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      // The source alpha is scaled first and the sum clamped afterwards: 250 plus alpha 100 at
      // opacity 51 is 250 + 20, stored as 255.
      const uint32_t sum = std::min<uint32_t>((d[i] >> 24) + to[s[i] >> 24], 255);
      d[i] = (d[i] & kColour) | sum << 24;
    }
  });
}

void ILayer::ColorKeyCopy(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                          uint32_t key) {
  // The key's alpha byte is dropped, so only an exact match of the three colour bytes counts.
  const uint32_t k = key & kColour;
  blit::Blit(this, x, y, w, h, src, sx, sy, [=](uint32_t* d, const uint32_t* s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t colour = s[i] & kColour;
      if (colour != k) d[i] = (d[i] & kAlpha) | colour;
    }
  });
}

void ILayer::ColorKeyBlend(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                           uint32_t key) {
  const uint32_t k = key & kColour;
  const auto blend = blit::Workers().alphaBlend;
  blit::Blit(this, x, y, w, h, src, sx, sy, [=](uint32_t* d, const uint32_t* s, int32_t n) {
    // AlphaBlend over each run of pixels whose colour is not the key.
    for (int32_t i = 0; i < n;) {
      if ((s[i] & kColour) == k) {
        ++i;
        continue;
      }
      // Pixel i is already known to differ from the key, so a run holds at least one pixel. With
      // the key only at index 2 of 5, the worker gets pixels 0 to 1 and then 3 to 4.
      int32_t end = i + 1;
      while (end < n && (s[end] & kColour) != k) ++end;
      blend(d + i, s + i, end - i);
      i = end;
    }
  });
}

void ILayer::AlphaFromColorKey(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                               uint32_t key, uint32_t value) {
  const uint32_t k = key & kColour;
  blit::Blit(this, x, y, w, h, src, sx, sy, [=](uint32_t* d, const uint32_t* s, int32_t n) {
    // The destination's old pixel is discarded entirely: value is stored as a full pixel, alpha
    // and colour, and pixels of another colour become 0.
    for (int32_t i = 0; i < n; ++i) d[i] = (s[i] & kColour) == k ? value : 0;
  });
}

// The destination's alpha grows by the source's share of what it lacks: source 51 over 205 adds 51
// × 50 / 255 = 10, giving 215. The source colour then weighs 255 × 51 / 215, cut to 60.
void ILayer::Over(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy) {
  blit::Blit(this, x, y, w, h, src, sx, sy, blit::Workers().over);
}

void ILayer::OverOpacity(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                         int32_t opacity) {
  const uint32_t o = blit::ClampLevel(opacity);
  const uint8_t* table = MultiplyTable();
  blit::Blit(this, x, y, w, h, src, sx, sy, [=](uint32_t* d, const uint32_t* s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t sp = s[i];
      const uint32_t sa = sp >> 24;
      if (sa == 0) continue;
      const uint32_t dp = d[i];
      const uint32_t da = dp >> 24;
      if (sa == 255 || da == 0) {
        d[i] = sp;
      } else if (da == 255) {
        d[i] = kAlpha | MixColour(TableRow(sa), TableRow(255 - sa), sp, dp);
      } else {
        const uint32_t oa = da + table[sa * 256 + (255 - da)];
        // Here da is 1 to 254, so oa is never 0 and the division is defined. The bound on k
        // matters because o - k is unsigned and would wrap to a huge row number.
        const uint32_t k = o * sa / oa;  // oa >= sa, so k <= o
        d[i] = oa << 24 | MixColour(TableRow(k), TableRow(o - k), sp, dp);
      }
    }
  });
}

void ILayer::AlphaToGray(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy) {
  blit::Blit(this, x, y, w, h, src, sx, sy, [](uint32_t* d, const uint32_t* s, int32_t n) {
    // The multiplication repeats the alpha in the three colour bytes without a carry: alpha 0x80
    // becomes 0xFF808080, an opaque grey.
    for (int32_t i = 0; i < n; ++i) d[i] = kAlpha + (s[i] >> 24) * 0x010101u;
  });
}

void ILayer::CopyInverted(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy) {
  blit::Blit(this, x, y, w, h, src, sx, sy, [](uint32_t* d, const uint32_t* s, int32_t n) {
    // The complement also flips the source's alpha, so the mask removes it before the
    // destination's own is put back; colour 0x102030 becomes 0xEFDFCF.
    for (int32_t i = 0; i < n; ++i) d[i] = (d[i] & kAlpha) | (~s[i] & kColour);
  });
}
