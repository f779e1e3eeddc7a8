// Draws the window's two 256 x 256 background tiles: brushed light metal for the body and the
// dialogs (tile 1) and a cooler, darker steel for the band behind the menu and tool bars
// (tile 2). Both wrap seamlessly in both directions and come out the same on every run (a fixed
// seed and our own generator). The results are committed under src/graphics/resources:
//   graphics-tiles OUT_DIR   writes OUT_DIR/tile1.png and OUT_DIR/tile2.png
#include <QDir>
#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

namespace {

constexpr int kSize = 256;

// xorshift32: tiny and identical everywhere, unlike the standard distributions.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
  // Uniform in -1..1.
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ & 0xFFFFFF) / double(0x7FFFFF) - 1.0;
  }

 private:
  std::uint32_t state_;
};

struct Look {
  int red, green, blue;  // the base colour
  double streaks;        // depth of the brushing, in levels
  double grain;          // per-pixel noise, in levels
  double sheen;          // a slow vertical swell of light, in levels
  std::uint32_t seed;
};

QImage DrawTile(const Look& look) {
  Noise noise(look.seed);
  // One brushing value per row, blurred round the tile's height so the rows wrap seamlessly.
  std::array<double, kSize> raw{}, rows{};
  for (double& v : raw) v = noise.Next();
  for (int y = 0; y < kSize; ++y) {
    double sum = 0;
    for (int d = -2; d <= 2; ++d) sum += raw[(y + d + kSize) % kSize];
    rows[y] = sum / 5.0;
  }
  // Each row's streak fades in and out along x with a whole number of periods per tile.
  std::array<double, kSize> phase{};
  for (double& p : phase) p = (noise.Next() + 1.0) * std::numbers::pi;
  QImage tile(kSize, kSize, QImage::Format_RGB32);
  for (int y = 0; y < kSize; ++y) {
    const double sheen = look.sheen * std::cos(2 * std::numbers::pi * y / kSize);
    for (int x = 0; x < kSize; ++x) {
      const double along = 0.6 + 0.4 * std::sin(2 * std::numbers::pi * 2 * x / kSize + phase[y]);
      const double level = sheen + look.streaks * rows[y] * along + look.grain * noise.Next();
      const auto channel = [level](int base) {
        return static_cast<int>(std::lround(std::clamp(base + level, 0.0, 255.0)));
      };
      tile.setPixel(x, y, qRgb(channel(look.red), channel(look.green), channel(look.blue)));
    }
  }
  return tile;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: graphics-tiles OUT_DIR\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  const Look body{206, 208, 212, 9.0, 2.5, 4.0, 0x5EED0001u};
  const Look band{168, 176, 188, 11.0, 3.0, 6.0, 0x5EED0002u};
  const bool ok = DrawTile(body).save(out.filePath("tile1.png")) &&
                  DrawTile(band).save(out.filePath("tile2.png"));
  return ok ? 0 : 1;
}
