/*
 * Prints the SDK version, then allocates a planar image and exits with 1 if that fails.
 */
#include <korvane/Korvane.h>

#include <cstdio>

int main() {
    std::printf("Korvane %s\n", Korvane::asText(Korvane::getKorvaneSDKVersion()));
    Korvane::RgbImageData image;
    const Korvane::ErrorValue e = image.allocPlanarImage(2, 4, 0);
    std::printf("%s\n", e.isError() ? e.getMsg() : "image allocated");
    return e.isError() ? 1 : 0;
}
