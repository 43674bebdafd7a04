/*
 * Writes and reads PNG pictures through the stb libraries and measures how far two pictures
 * differ. Both directions use tightly packed rows of four bytes per pixel, the layout
 * MeanDifference relies on to find a pixel.
 */
#include "play/window/Png.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace FashionDuel::Play {

bool WritePng(const std::filesystem::path& file, const Picture& picture)
{
    if (picture.width <= 0 || picture.height <= 0) return false;
    // The last argument is the length of a row in bytes; rgba must hold width * height * 4 bytes.
    return stbi_write_png(file.c_str(), picture.width, picture.height, 4, picture.rgba.data(),
                          picture.width * 4) != 0;
}

std::optional<Picture> ReadPng(const std::filesystem::path& file)
{
    int w = 0, h = 0, channels = 0;
    // Asks for four channels whatever the file has, so an RGB file also fills rgba; channels
    // receives the file's own count.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) return std::nullopt;
    Picture p;
    p.width = w;
    p.height = h;
    // The pixels are copied because stb owns its buffer, which is freed right after.
    p.rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return p;
}

std::optional<double> Picture::MeanDifference(const Picture& a, const Picture& b, float x, float y, float w,
                                              float h)
{
    auto region = [&](const Picture& p) {
        // Rounds outwards, so partly covered pixels count: in a width of 101, x 0.25 and w 0.5
        // give columns 25 up to 76. The result is then cut to the picture.
        const int x0 = static_cast<int>(std::floor(x * static_cast<float>(p.width)));
        const int y0 = static_cast<int>(std::floor(y * static_cast<float>(p.height)));
        const int x1 = static_cast<int>(std::ceil((x + w) * static_cast<float>(p.width)));
        const int y1 = static_cast<int>(std::ceil((y + h) * static_cast<float>(p.height)));
        return std::array<int, 4>{std::max(0, x0), std::max(0, y0), std::min(p.width, x1),
                                  std::min(p.height, y1)};
    };
    // Pictures of different sizes give no result. With equal sizes the region of a holds for b
    // too.
    if (a.width != b.width || a.height != b.height) return std::nullopt;
    const auto r = region(a);
    if (r[2] <= r[0] || r[3] <= r[1]) return std::nullopt;
    double sum = 0;
    std::size_t count = 0;
    for (int py = r[1]; py < r[3]; ++py)
        for (int px = r[0]; px < r[2]; ++px) {
            const std::size_t i = (static_cast<std::size_t>(py) * static_cast<std::size_t>(a.width) +
                                   static_cast<std::size_t>(px)) *
                                  4;
            // Alpha is left out. The mean is over channels, so a pixel that differs by 30 in red
            // alone counts as 10.
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
            count += 3;
        }
    return sum / static_cast<double>(count);
}

} // namespace FashionDuel::Play
