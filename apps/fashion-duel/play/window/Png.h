#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace FashionDuel::Play {

/// An RGBA picture, row by row from the top.
struct Picture
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    /// The mean absolute difference of two pictures' RGB values inside a rectangle given
    /// as fractions of each picture (0..1), in 0..255; nothing when a region is empty.
    static std::optional<double> MeanDifference(const Picture& a, const Picture& b, float x, float y, float w,
                                                float h);
};

bool WritePng(const std::filesystem::path& file, const Picture& picture);
std::optional<Picture> ReadPng(const std::filesystem::path& file);

} // namespace FashionDuel::Play
