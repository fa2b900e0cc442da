// korvane-decode: develops a raw frame through the SDK's public interface, prints its metadata and
// the time per frame, and writes the picture as a 16-bit binary PPM and an 8-bit JPEG preview.
// Without a file it writes a synthetic frame (colour bars, gradients, edges) with the frame writer
// into a fresh temporary folder and develops that.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <korvane/Korvane.h>

#include "imagelib/JpegFileWriter.h"
#include "tools/decode/SyntheticScene.h"
#include "tools/framewriter/FrameWriter.h"

namespace {

// Ends with a newline of its own, which the printing of usage errors in main relies on.
const char* const kUsage =
    "usage: korvane-decode [FILE] [options]\n"
    "  Develops the raw frame FILE (without FILE: a synthetic frame) and writes OUT.ppm (16-bit RGB)\n"
    "  and OUT.jpg (8-bit preview). Settings start from the frame's header (from the defaults when it\n"
    "  holds none); the options change them.\n"
    "options:\n"
    "  --debayer Camera|AMC-1             debayering mode\n"
    "  --colour-space ITU709|CameraNative|P3|ACES|Film|WideGamut\n"
    "  --encoding Cevra|Video             colour encoding\n"
    "  --iso N                            exposure index\n"
    "  --cct K  --tint T                  white balance by colour temperature and green/magenta tint\n"
    "  --white-balance R,G,B              white balance by gains (0,0,0: from temperature and tint)\n"
    "  --downscale F                      0 (off), 1, 1.25, 1.4, 1.5, 2, 3 or 3.75\n"
    "  --proxy 2|3                        proxy mode with that factor\n"
    "  --processing-version 1|3|4         processing-settings version\n"
    "  --threads N                        CPUs to use (default: all)\n"
    "  --repeat N                         develop the frame N times for the timing (default 5)\n"
    "  --size WxH                         size of the synthetic frame (default 2880x1620)\n"
    "  --out PATH                         output path without extension (default: korvane-decoded)\n";

// A temporary folder of our own (mkdtemp), removed with everything we put in it.
class TempFolder {
public:
    // mkdtemp creates the folder and replaces the six X in place, so it needs a writable buffer
    // with a closing zero; the buffer then holds the real path. An unset or empty TMPDIR falls
    // back to /tmp.
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/korvane-decode-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder from " + pattern + ": " + std::strerror(errno));
        mPath = buf.data();
    }
    // The files go first because rmdir removes just an empty folder. Errors are ignored, so a file
    // that was registered but not created does no harm here.
    ~TempFolder() {
        for (const std::string& f : mFiles) std::remove(f.c_str());
        rmdir(mPath.c_str());
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Gives the full path for a name and notes it for removal; it does not create the file. A file
    // put into the folder without this call would stay and keep the folder from being removed.
    std::string file(const std::string& name) {
        mFiles.push_back(mPath + "/" + name);
        return mFiles.back();
    }

private:
    std::string mPath;
    std::vector<std::string> mFiles;
};

struct Options {
    std::string file;
    std::string out = "korvane-decoded";
    // hardware_concurrency may return 0 when the number is unknown; max turns that into 1.
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int repeat = 5;
    int syntheticWidth = 2880;
    int syntheticHeight = 1620;
    // Kept as text because they can be applied only after the frame's header has been read. The
    // order matters, since a later option can replace what an earlier one set.
    std::vector<std::pair<std::string, std::string>> settings;  // option name, value, in order given
};

// Throws invalid_argument, which main tells apart from other failures and answers with exit code
// 2. Being noreturn, it lets callers go on without a return of their own.
[[noreturn]] void usageError(const std::string& text) {
    throw std::invalid_argument(text + "\n" + kUsage);
}

double number(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so 1.5x is refused. Empty text needs its own test, because
    // there strtod stops at the closing zero as it does after a good number. isfinite refuses inf,
    // nan and overflow such as 1e999.
    if (text.empty() || *end != '\0' || !std::isfinite(v)) usageError(option + ": not a number: " + text);
    return v;
}

int integer(const std::string& option, const std::string& text) {
    const double v = number(option, text);
    // The range is checked before the cast, since casting a double that does not fit an int is
    // undefined. 1e3 passes as 1000, 2.5 is refused.
    if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0) usageError(option + ": not an integer: " + text);
    return static_cast<int>(v);
}

// Sorts the arguments into the program's own options, checked here, and development options, whose
// values are checked when they are applied. A repeated option of the first kind keeps its last
// value.
Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An argument that does not start with two dashes is the file, so one with a single dash
        // counts as a file name too.
        if (a.rfind("--", 0) != 0) {
            if (!o.file.empty()) usageError("more than one file given");
            o.file = a;
            continue;
        }
        // Each option takes the next argument as its value, whatever it looks like.
        if (i + 1 >= argc) usageError(a + " needs a value");
        const std::string v = argv[++i];
        if (a == "--threads") {
            o.threads = integer(a, v);
            if (o.threads < 1) usageError("--threads must be 1 or more");
        } else if (a == "--repeat") {
            o.repeat = integer(a, v);
            if (o.repeat < 1) usageError("--repeat must be 1 or more");
        } else if (a == "--size") {
            // Splits at the first x: 2880x1620 gives 2880 and 1620. An empty side, as in 2880x, is
            // then refused by number.
            const size_t x = v.find('x');
            if (x == std::string::npos) usageError("--size: expected WxH");
            o.syntheticWidth = integer(a, v.substr(0, x));
            o.syntheticHeight = integer(a, v.substr(x + 1));
            if (o.syntheticWidth < 2 || o.syntheticHeight < 2 || o.syntheticWidth > 16384 || o.syntheticHeight > 16384)
                usageError("--size: width and height from 2 to 16384");
        } else if (a == "--out") {
            o.out = v;
        } else if (a == "--debayer" || a == "--colour-space" || a == "--encoding" || a == "--iso" || a == "--cct" ||
                   a == "--tint" || a == "--white-balance" || a == "--downscale" || a == "--proxy" ||
                   a == "--processing-version") {
            // A bad value here comes to light only in applyOptions, after the metadata has been
            // printed.
            o.settings.emplace_back(a, v);
        } else {
            usageError("unknown option " + a);
        }
    }
    return o;
}

// Turns the library's returned errors into exceptions. They are runtime errors, so a refused
// setting ends with exit code 1, while an unknown name or malformed number ends with 2.
void check(const Korvane::ErrorValue& err, const std::string& what) {
    if (err.isError()) throw std::runtime_error(what + ": " + err.getMsg());
}

template <class Enum>
Enum byName(const std::string& option, const std::string& value, const std::vector<std::pair<const char*, Enum>>& names) {
    // The comparison is exact, case included. After the loop usageError throws, so no value needs
    // to be returned.
    for (const auto& n : names)
        if (value == n.first) return n.second;
    usageError(option + ": unknown value " + value);
}

// Applies the options on top of the settings already in s, in the order of the command line. Each
// change is checked at once, so the first one refused ends the run.
void applyOptions(const Options& o, Korvane::KorvaneDecoderSettings& s) {
    for (const auto& kv : o.settings) {
        const std::string& a = kv.first;
        const std::string& v = kv.second;
        if (a == "--debayer") {
            check(s.setDeBayeringMode(byName<Korvane::DeBayeringMode>(a, v, {{"Camera", Korvane::Camera}, {"AMC-1", Korvane::AMC1}})), a);
        } else if (a == "--colour-space") {
            check(s.setColorSpace(byName<Korvane::ColorSpace>(
                      a, v, {{"ITU709", Korvane::ITU709}, {"CameraNative", Korvane::CameraNative}, {"P3", Korvane::P3},
                             {"ACES", Korvane::ACES}, {"Film", Korvane::Film}, {"WideGamut", Korvane::WideGamut}})),
                  a);
        } else if (a == "--encoding") {
            check(s.setColorEncoding(byName<Korvane::ColorEncoding>(a, v, {{"Cevra", Korvane::Cevra}, {"Video", Korvane::Video}})), a);
        } else if (a == "--iso") {
            check(s.setISO(integer(a, v)), a);
        } else if (a == "--cct") {
            // The tint already in the settings is handed back, so that this option changes the
            // temperature alone.
            check(s.setAdoptedWhite(Korvane::planck, number(a, v), s.getGreenMagentaTint(), false), a);
            // Gains of 0,0,0 mean that the balance comes from temperature and tint. Without this,
            // gains set before, by the header or by --white-balance, would remain in the settings.
            // A --white-balance given later sets gains again.
            check(s.setWhiteBalance(0.0, 0.0, 0.0, false), a);
        } else if (a == "--tint") {
            // Reads the current temperature back, so --cct 3200 --tint 2 keeps the 3200.
            check(s.setAdoptedWhite(Korvane::planck, s.getCorrelatedColorTemperature(), number(a, v), false), a);
            check(s.setWhiteBalance(0.0, 0.0, 0.0, false), a);
        } else if (a == "--white-balance") {
            double g[3];
            size_t start = 0;
            for (int k = 0; k < 3; ++k) {
                const size_t comma = v.find(',', start);
                // The first two values must be followed by a comma and the third must not, so both
                // 1,2 and 1,2,3,4 are refused.
                if ((k < 2) != (comma != std::string::npos)) usageError(a + ": expected R,G,B");
                // For 1.5,1,2.1 the commas are at 3 and 5, and the parts are 1.5, 1 and 2.1; the
                // last runs to the end of the text.
                g[k] = number(a, v.substr(start, k < 2 ? comma - start : std::string::npos));
                start = comma + 1;
            }
            check(s.setWhiteBalance(g[0], g[1], g[2], false), a);
        } else if (a == "--downscale") {
            double factor, aspect;
            int crispness;
            // The setter takes three values together, so the current aspect and crispness are
            // fetched first and passed back unchanged.
            s.getDownsamplingSetting(factor, aspect, crispness);
            check(s.setDownsamplingSetting(number(a, v), aspect, crispness), a);
        } else if (a == "--proxy") {
            // The factor comes first: if it is refused, check throws before proxy mode is switched
            // on.
            check(s.setProxyFactor(integer(a, v)), a);
            s.setProxyMode(true);
        } else if (a == "--processing-version") {
            check(s.setProcessingSettingsVersion(number(a, v)), a);
        }
    }
}

const char* dataTypeName(std::uint32_t type) {
    switch (type) {
        case 1: return "12-bit packed Bayer";
        case 2: return "16-bit Bayer";
        case 4: return "16-bit Bayer (not supported)";
        default: return "unknown";
    }
}

// Header version as stored in the file (bytes 12-15); the reader converts older headers into the
// version-3 layout, which then holds 0 there.
bool storedHeaderVersion(const std::string& path, std::uint32_t& version) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    unsigned char head[16];
    // A file shorter than 16 bytes gives false; the caller may use version only after true.
    const bool ok = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    version = static_cast<std::uint32_t>(head[12]) | (static_cast<std::uint32_t>(head[13]) << 8) |
              (static_cast<std::uint32_t>(head[14]) << 16) | (static_cast<std::uint32_t>(head[15]) << 24);
    return ok;
}

void printMetadata(const std::string& path, const Korvane::RawImageMetadata& meta) {
    const KorvaneMeta::VexaFileHeaderV3& h = meta.vexaFileHeader();
    const std::uint32_t tc = h.timeCode();
    std::printf("frame:              %s\n", path.c_str());
    std::uint32_t stored = 0;
    // A version-1 file is thus shown as 1 with the note on conversion. If the file cannot be read
    // again, the value from the converted header is printed instead.
    if (storedHeaderVersion(path, stored) && stored != 3)
        std::printf("header version:     %u (converted to the 4096-byte layout)\n", stored);
    else
        std::printf("header version:     %u\n", h.headerVersion());
    std::printf("size:               %u x %u\n", h.imageWidth(), h.imageHeight());
    std::printf("data type:          %u (%s)\n", h.imageDataType(), dataTypeName(h.imageDataType()));
    std::printf("header length:      %u bytes\n", h.headerLength());
    // The header holds thousandths of a frame per second: 23976 prints as 23.976.
    std::printf("frame rate:         %.3f fps\n", h.frameRate() / 1000.0);
    // The time code holds two decimal digits per byte, so printing the bytes as hexadecimal gives
    // the digits directly: 0x01020304 shows as 01:02:03:04.
    std::printf("time code:          %02X:%02X:%02X:%02X (frame %u)\n", (tc >> 24) & 0xFF, (tc >> 16) & 0xFF,
                (tc >> 8) & 0xFF, tc & 0xFF, h.timeCodeFrameCount());
    std::printf("camera:             %s\n", h.cameraFlag() == 1 ? "K31" : "ELVON");
    std::printf("exposure index:     %u\n", h.exposureIndex());
    std::printf("colour temperature: %u K, tint %.2f\n", h.colorTemperature(), h.tint());
}

// Writes the full 16-bit picture row by row; an existing file is replaced. A failure throws.
void writePpm(const std::string& path, const Korvane::RgbImageData& image) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    // The maximum value of 65535 tells readers that each sample takes two bytes.
    std::fprintf(f, "P6\n%d %d\n65535\n", image.width(), image.height());
    // Three channels of two bytes make 6 bytes per pixel. The image keeps its channels apart, and
    // this row interleaves them.
    std::vector<unsigned char> row(static_cast<size_t>(image.width()) * 6);
    bool ok = true;
    for (int r = 0; r < image.height() && ok; ++r) {
        for (int c = 0; c < image.width(); ++c)
            for (int k = 0; k < 3; ++k) {
                const unsigned short v = image.pix(k, r, c);  // PPM samples are big-endian
                // The high byte goes first: 0x1234 is written as 12 34.
                row[c * 6 + k * 2] = static_cast<unsigned char>(v >> 8);
                row[c * 6 + k * 2 + 1] = static_cast<unsigned char>(v & 0xFF);
            }
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    // fclose stands first so that it runs even after a failed write. Its result counts too,
    // because buffered data may reach the disk only then.
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

void writeJpeg(const std::string& path, const Korvane::RgbImageData& image) {
    // One list of row pointers per channel, pointing into the image itself, so the image must stay
    // unchanged until writeRgb has returned.
    std::vector<const uint16_t*> rows[3];
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < image.height(); ++r) rows[k].push_back(&image.pix(k, r, 0));
    JpegFileWriter writer;
    ::ErrorValue err = writer.open(path, "wb");
    if (!err.isError()) err = writer.setQuality(90);
    if (!err.isError()) err = writer.writeRgb(rows[0].data(), rows[1].data(), rows[2].data(), image.height(), image.width());
    // Closed even when an earlier step failed. An error on closing is reported only if none came
    // before it, so the first cause is the one shown.
    const ::ErrorValue closed = writer.close();
    if (!err.isError()) err = closed;
    if (err.isError()) throw std::runtime_error("cannot write " + path + ": " + err.getMsg());
}

// Runs the whole development of one file: header, settings, timed decoding, output. The order
// counts: the header's settings come first, the options change them, and setup receives the result
// before a frame is decoded.
int develop(const Options& o, const std::string& path) {
    Korvane::KorvaneImageReader reader;
    Korvane::RawImageMetadata meta;
    check(reader.read(meta, path.c_str()), "reading the header");
    printMetadata(path, meta);

    Korvane::KorvaneDecoderSettings settings;
    // A header without a processing version holds no development settings (the frame writer's, for
    // one): the defaults are the better start then.
    if (meta.vexaFileHeader().processingVersion() != 0) {
        check(settings.setFromFileHeader(meta), "taking the settings from the header");
    } else {
        std::printf("settings:           the header holds none; starting from the defaults\n");
    }
    applyOptions(o, settings);
    reader.setNumCpus(o.threads);
    check(reader.setup(settings), "settings");

    Korvane::RgbImageData image;
    std::vector<double> ms;
    // Each pass reads and decodes the file anew into the same image, and the last result is the
    // one written. parse keeps repeat at 1 or more, so there is at least one time to take the
    // median from.
    for (int i = 0; i < o.repeat; ++i) {
        const auto start = std::chrono::steady_clock::now();
        check(reader.read(image, path.c_str()), "decoding");
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // Sorting puts the median in the middle: of 5 times it is the third, of 4 the upper of the two
    // middle ones. A median of 20 ms prints as 50 fps.
    std::sort(ms.begin(), ms.end());
    std::printf("picture:            %d x %d, 16-bit RGB\n", image.width(), image.height());
    std::printf("time per frame:     %.1f ms median of %d on %d threads (%.1f fps), file read included\n",
                ms[ms.size() / 2], o.repeat, o.threads, 1000.0 / ms[ms.size() / 2]);
    // Both files are written after the timing, so their cost is not in the printed time.
    writePpm(o.out + ".ppm", image);
    writeJpeg(o.out + ".jpg", image);
    std::printf("wrote:              %s.ppm (16-bit) and %s.jpg (8-bit preview)\n", o.out.c_str(), o.out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is recognised just as the sole argument; parse does not know it.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    try {
        const Options o = parse(argc, argv);
        std::printf("Korvane SDK %s\n", Korvane::asText(Korvane::getKorvaneSDKVersion()));
        // A given file is developed directly, without a temporary folder.
        if (!o.file.empty()) return develop(o, o.file);
        // Lives inside the try block, so the folder is removed after develop has returned, and
        // also when something throws, before the message is printed.
        TempFolder folder;
        const std::string path = folder.file("synthetic-frame.raw");
        KorvaneTools::FrameSpec desc;
        desc.width = static_cast<std::uint32_t>(o.syntheticWidth);
        desc.height = static_cast<std::uint32_t>(o.syntheticHeight);
        desc.frameRate = 23.976;
        desc.timeCode = KorvaneTools::makeTimeCode(1, 2, 3, 4);
        // The scene is recorded under the light the header names, so that its white balance gives
        // the scene's greys back.
        const std::uint32_t cct = 5600;
        const float tint = 0.0f;
        // The values are captured by copy, so the hook does not depend on these local variables
        // when makeFrame calls it.
        desc.editHeader = [cct, tint](KorvaneMeta::VexaFileHeaderV3& h) {
            // Any value but 0 makes develop take its settings from this header instead of the
            // defaults, so the fields below take effect.
            h.setProcessingVersion(3);
            h.setColorMode(0);  // ITU709, video encoding
            h.setExposureIndex(400);
            h.setColorTemperature(cct);
            h.setTint(tint);
            h.setCrispness(100);
            h.setPixelAspectRatio(1.0f);
        };
        // The scene gets the same temperature and tint as the header. If the two differed, the
        // development would undo other gains than the recording applied, and greys would come out
        // tinted.
        KorvaneTools::writeFile(path, KorvaneTools::makeFrame(desc, KorvaneTools::makeScene(desc.width, desc.height, cct, tint)));
        std::printf("wrote a synthetic %u x %u frame with the frame writer\n", desc.width, desc.height);
        return develop(o, path);
    } catch (const std::invalid_argument& e) {
        // No newline is added because the text from usageError ends with one. This handler must
        // stay before the general one, which would otherwise catch these errors too.
        std::fprintf(stderr, "korvane-decode: %s", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane-decode: %s\n", e.what());
        return 1;
    }
}
