#pragma once
// A synthetic test scene recorded by a simulated sensor: colour bars, a grey and a colour gradient
// and a sharp-edged pattern, so that a developed picture shows colour, edges and gradients. Used by
// the example host, the tests and the benchmarks.
//
// The sensor records as the camera does, so that the library's default development gives the
// scene back: linear scene light (the camera's wide gamut) is taken into the camera's own colour
// space through the inverse of the camera matrix, divided per photosite by the white-balance gains
// of the frame's colour temperature and tint (grey thus records with red and blue below green),
// compressed into 12-bit codes by the exact inverse of the 12-to-16-bit expansion that the graph
// applies first, and mosaicked G R / B G (the sensor's pattern).
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <korvane/KorvaneDecoderSettings.h>

namespace KorvaneTools {

// How the simulated camera records: camera RGB to the camera's wide gamut (row-major, as the
// development applies it) and the gains that the development multiplies the photosites with.
struct SensorModel {
    double cameraMatrix[9];
    double gains[3];  // red, green, blue
};

// The model of the settings' camera at a colour temperature and tint, from the library's public
// colour science, so that the scene follows it. Throws std::runtime_error when the colour science
// refuses the temperature or tint. (Inline: it resolves against whichever build of the library
// the program links, the shared one or the static parts of the tests.)
inline SensorModel sensorModel(const Korvane::KorvaneDecoderSettings& settings, double cct, double tint) {
    SensorModel model;
    Korvane::ColorMatrix matrix;
    Korvane::ErrorValue err = settings.calcCevraMatrixV3(matrix, cct);
    if (!err.isError()) err = settings.calcWhiteBalanceGainFactors(model.gains[0], model.gains[1], model.gains[2], cct, tint);
    if (err.isError()) throw std::runtime_error(std::string("simulated sensor: ") + err.getMsg());
    for (int i = 0; i < 9; ++i) model.cameraMatrix[i] = matrix.m[i];
    return model;
}
// The library's default settings (its default camera and processing).
inline SensorModel sensorModel(double cct = 5600.0, double tint = 0.0) {
    return sensorModel(Korvane::KorvaneDecoderSettings(), cct, tint);
}

// Linear 16-bit value of the black level of the recorded data (the data offset of the frames the
// camera writes), and the value a scene light of 1 reaches above it in the green channel.
constexpr double kSceneBlack = 256.0;
constexpr double kSceneWhite = 10752.0;

// The 12-bit code whose expansion by the default 12-to-16-bit curve lies nearest to a linear
// 16-bit value (values beyond the curve's ends give its end codes), and that expansion.
std::uint16_t compressTo12Bit(double linear);
std::uint16_t expand12Bit(std::uint16_t code);

// Linear scene light (0..1 per channel, the camera's wide gamut) at a position of a width x height
// picture.
typedef std::function<void(std::uint32_t x, std::uint32_t y, double rgb[3])> SceneLight;

// The mosaic the simulated sensor records of the light: width * height 12-bit codes, row after row.
std::vector<std::uint16_t> recordScene(std::uint32_t width, std::uint32_t height, const SensorModel& sensor,
                                       const SceneLight& light);

// The test scene's light.
void sceneColour(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, double rgb[3]);

// The test scene recorded at a colour temperature and tint (those of the frame's header; the
// defaults are the library's default settings).
inline std::vector<std::uint16_t> makeScene(std::uint32_t width, std::uint32_t height, double cct = 5600.0,
                                            double tint = 0.0) {
    return recordScene(width, height, sensorModel(cct, tint),
                       [width, height](std::uint32_t x, std::uint32_t y, double rgb[3]) {
                           sceneColour(x, y, width, height, rgb);
                       });
}

}  // namespace KorvaneTools
