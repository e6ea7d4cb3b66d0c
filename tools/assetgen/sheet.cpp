#include "sheet.h"

#include <stb_rect_pack.h>

#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <tuple>

namespace assetgen {

bool renderFrame(const FrameArt& art, int scale, Bitmap& out, std::string& error) {
    const int w = art.width * scale, h = art.height * scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    art.draw(cr);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (status != CAIRO_STATUS_SUCCESS || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = art.name + ": drawing failed: " + cairo_status_to_string(status);
        cairo_surface_destroy(surface);
        return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y)
        std::memcpy(&out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)], data + y * stride,
                    static_cast<std::size_t>(w) * 4);
    cairo_surface_destroy(surface);
    return true;
}

namespace {

// One attempt at a texture size with the frames in `turned` a quarter turned.
// Whatever does not fit then goes in turned the other way into the space that
// is left (long thin strips go into the leftover column at the side). On
// failure `turned` holds the frames that did not fit in the first round.
bool tryPack(const std::vector<std::pair<int, int>>& sizes, int width, int height, int heuristic,
             std::vector<bool>& turned, std::vector<Placement>& places) {
    std::vector<stbrp_node> nodes(static_cast<std::size_t>(width));
    stbrp_context ctx;
    stbrp_init_target(&ctx, width, height, nodes.data(), width);
    stbrp_setup_heuristic(&ctx, heuristic);
    const int n = static_cast<int>(sizes.size());
    std::vector<stbrp_rect> rects(sizes.size());
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        auto [w, h] = sizes[k];
        stbrp_rect& r = rects[k];
        r.id = i;
        r.w = (turned[k] ? h : w) + kGutter;
        r.h = (turned[k] ? w : h) + kGutter;
    }
    if (!stbrp_pack_rects(&ctx, rects.data(), n)) {
        std::vector<stbrp_rect> rest;
        for (const stbrp_rect& r : rects)
            if (!r.was_packed) {
                stbrp_rect t = r;
                std::swap(t.w, t.h);
                rest.push_back(t);
            }
        const bool fits = stbrp_pack_rects(&ctx, rest.data(), static_cast<int>(rest.size()));
        if (!fits) {
            std::vector<bool> failed(sizes.size(), false);
            for (const stbrp_rect& t : rest) failed[static_cast<std::size_t>(t.id)] = true;
            turned = failed;
            return false;
        }
        for (const stbrp_rect& t : rest) {
            rects[static_cast<std::size_t>(t.id)] = t;
            turned[static_cast<std::size_t>(t.id)] = !turned[static_cast<std::size_t>(t.id)];
        }
    }
    places.assign(sizes.size(), {});
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        places[k] = {rects[k].x + kGutter / 2, rects[k].y + kGutter / 2, static_cast<bool>(turned[k])};
    }
    return true;
}

}  // namespace

bool packFrames(const std::vector<std::pair<int, int>>& sizes, int maxSide, Packing& out) {
    long long need = 0;
    for (auto [w, h] : sizes) need += static_cast<long long>(w + kGutter) * (h + kGutter);
    // Smallest area first; among equals the squarer, then the wider (the
    // frames are mostly wide, so they then go in upright).
    std::vector<std::tuple<long long, int, int>> candidates;  // area, longer side, minus the width
    for (int w = 64; w <= maxSide; w += 64)
        for (int h = 64; h <= maxSide; h += 64)
            if (static_cast<long long>(w) * h >= need)
                candidates.emplace_back(static_cast<long long>(w) * h, std::max(w, h), -w);
    std::sort(candidates.begin(), candidates.end());
    for (auto [area, side, minusW] : candidates) {
        const int w = -minusW;
        const int h = static_cast<int>(area / w);
        for (int heuristic : {STBRP_HEURISTIC_Skyline_BL_sortHeight, STBRP_HEURISTIC_Skyline_BF_sortHeight}) {
            // All upright first; then again from the start with the frames that
            // did not fit turned, so that the packer places them all together.
            std::vector<bool> turned(sizes.size(), false);
            for (std::size_t i = 0; i < sizes.size(); ++i)  // wider than the texture: only turned
                turned[i] = sizes[i].first + kGutter > w && sizes[i].second + kGutter <= w;
            const std::vector<bool> start = turned;
            if (tryPack(sizes, w, h, heuristic, turned, out.places)) {
                out.width = w;
                out.height = h;
                return true;
            }
            for (std::size_t i = 0; i < sizes.size(); ++i) turned[i] = turned[i] != start[i];
            if (tryPack(sizes, w, h, heuristic, turned, out.places)) {
                out.width = w;
                out.height = h;
                return true;
            }
        }
    }
    return false;
}

namespace {

/// libpng reports its errors by a long jump back into this function, which
/// keeps no state that changes after the jump is set.
bool encodePng(std::FILE* file, int width, int height, const std::vector<unsigned char>& rgba) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) png_write_row(png, &rgba[static_cast<std::size_t>(y) * stride]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(const std::string& path, const Bitmap& bitmap, std::string& error) {
    // Straight (not premultiplied) RGBA rows, unpremultiplied with cairo's own
    // rounding, so that the pixels are the ones cairo's writer would store.
    const auto w = static_cast<std::size_t>(bitmap.width);
    std::vector<unsigned char> rgba(w * static_cast<std::size_t>(bitmap.height) * 4);
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
        const std::uint32_t p = bitmap.pixels[i];
        const unsigned a = p >> 24;
        unsigned char* out = &rgba[i * 4];
        out[3] = static_cast<unsigned char>(a);
        for (int c = 0; c < 3; ++c) {
            const unsigned v = (p >> (16 - 8 * c)) & 255;
            out[c] = a == 0 ? 0 : static_cast<unsigned char>((v * 255 + a / 2) / a);
        }
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": cannot write the picture: " + std::strerror(errno);
        return false;
    }
    const bool ok = encodePng(file, bitmap.width, bitmap.height, rgba);
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) {
        error = path + ": cannot write the picture (libpng or the disk failed)";
        return false;
    }
    return true;
}

namespace {

std::uint32_t crc32(const unsigned char* data, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t bigEndian(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

/// pngquant may give an opaque area a palette entry of alpha 253 or 254, which
/// lets the sky through the earth a little: entries that close to opaque are
/// made opaque in the palette's alpha chunk (its checksum written again).
bool keepOpaqueOpaque(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::size_t at = 8;  // past the signature
    while (at + 12 <= png.size()) {
        const std::uint32_t length = bigEndian(&png[at]);
        if (at + 12 + length > png.size()) return false;
        if (std::memcmp(&png[at + 4], "tRNS", 4) == 0) {
            for (std::uint32_t i = 0; i < length; ++i)
                if (png[at + 8 + i] >= 250) png[at + 8 + i] = 255;
            const std::uint32_t crc = crc32(&png[at + 4], length + 4);
            for (int k = 0; k < 4; ++k) png[at + 8 + length + k] = static_cast<unsigned char>(crc >> (24 - 8 * k));
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            return static_cast<bool>(out);
        }
        at += 12 + length;
    }
    return true;  // no alpha chunk: every entry is opaque already
}

}  // namespace

bool quantisePng(const std::string& path, std::string& error) {
    const std::string out = path + ".palette";
    // Speed 1 is pngquant's most careful search; the same input always gives the same bytes.
    std::vector<std::string> args = {"pngquant", "--speed", "1", "--quality", "90-100", "--strip",
                                     "--force",  "--output", out, "256",  "--",  path};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (const int failed = posix_spawnp(&pid, "pngquant", nullptr, nullptr, argv.data(), environ)) {
        error = path + ": cannot run pngquant (scripts/bootstrap installs it): " + std::strerror(failed);
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        error = path + ": pngquant did not finish";
        return false;
    }
    const int code = WEXITSTATUS(status);
    if (code == 98 || code == 99) {  // the palette would not keep the look, or save nothing
        std::remove(out.c_str());
        return true;
    }
    if (code == 127) {
        error = path + ": cannot run pngquant (scripts/bootstrap installs it)";
        return false;
    }
    if (code != 0 || !keepOpaqueOpaque(out) || std::rename(out.c_str(), path.c_str()) != 0) {
        std::remove(out.c_str());
        error = path + ": pngquant failed (exit " + std::to_string(code) + ")";
        return false;
    }
    return true;
}

namespace {

void blit(Bitmap& tex, const Bitmap& frame, const Placement& at) {
    const auto T = [&](int x, int y) -> std::uint32_t& {
        return tex.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(tex.width) + static_cast<std::size_t>(x)];
    };
    const auto F = [&](int x, int y) {
        return frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) + static_cast<std::size_t>(x)];
    };
    const int fw = frame.width, fh = frame.height;
    // Stored a quarter turn clockwise: upright (u, v) goes to (fh - 1 - v, u).
    for (int v = 0; v < fh; ++v)
        for (int u = 0; u < fw; ++u) {
            if (at.rotated)
                T(at.x + fh - 1 - v, at.y + u) = F(u, v);
            else
                T(at.x + u, at.y + v) = F(u, v);
        }
    // Repeat the outermost pixels one pixel out into the gutter, so that
    // filtering at the frame's edge never picks up a neighbour or a seam.
    const int bw = at.rotated ? fh : fw, bh = at.rotated ? fw : fh;
    const int x0 = at.x, y0 = at.y, x1 = at.x + bw - 1, y1 = at.y + bh - 1;
    for (int x = x0; x <= x1; ++x) {
        if (y0 > 0) T(x, y0 - 1) = T(x, y0);
        if (y1 + 1 < tex.height) T(x, y1 + 1) = T(x, y1);
    }
    for (int y = std::max(0, y0 - 1); y <= std::min(tex.height - 1, y1 + 1); ++y) {
        if (x0 > 0) T(x0 - 1, y) = T(x0, y);
        if (x1 + 1 < tex.width) T(x1 + 1, y) = T(x1, y);
    }
}

// Built up piece by piece: GCC 12 at -O3 sees a false overlap in `"{" + std::to_string(a)`.
std::string pair(int a, int b) {
    std::string s = "{";
    s += std::to_string(a);
    s += ',';
    s += std::to_string(b);
    s += '}';
    return s;
}

}  // namespace

bool writeSheet(const std::string& dir, const std::string& sheetName, const std::vector<SheetFrame>& frames,
                Packing& packing, std::string& error, int maxSide, PngKind kind) {
    std::vector<std::pair<int, int>> sizes;
    for (const SheetFrame& f : frames) sizes.emplace_back(f.bitmap.width, f.bitmap.height);
    if (!packFrames(sizes, maxSide, packing)) {
        long long pixels = 0;
        for (auto [w, h] : sizes) pixels += static_cast<long long>(w + kGutter) * (h + kGutter);
        error = dir + "/" + sheetName + ": its " + std::to_string(frames.size()) + " frames (" + std::to_string(pixels) +
                " pixels with gutters) do not fit one " + std::to_string(maxSide) + " x " +
                std::to_string(maxSide) + " texture";
        return false;
    }
    const std::string base = sheetName.substr(0, sheetName.rfind('.'));
    const std::string textureName = base + ".png";

    Bitmap texture;
    texture.width = packing.width;
    texture.height = packing.height;
    texture.pixels.assign(static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height), 0);
    for (std::size_t i = 0; i < frames.size(); ++i) blit(texture, frames[i].bitmap, packing.places[i]);
    if (!writePng(dir + "/" + textureName, texture, error)) return false;
    if (kind == PngKind::Palette && !quantisePng(dir + "/" + textureName, error)) return false;

    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Bitmap& b = frames[i].bitmap;
        const Placement& p = packing.places[i];
        xml << "\t\t<key>" << frames[i].name << "</key>\n\t\t<dict>\n"
            << "\t\t\t<key>frame</key>\n\t\t\t<string>{" << pair(p.x, p.y) << "," << pair(b.width, b.height)
            << "}</string>\n"
            << "\t\t\t<key>offset</key>\n\t\t\t<string>{0,0}</string>\n"
            << "\t\t\t<key>rotated</key>\n\t\t\t" << (p.rotated ? "<true/>" : "<false/>") << "\n"
            << "\t\t\t<key>sourceColorRect</key>\n\t\t\t<string>{{0,0}," << pair(b.width, b.height) << "}</string>\n"
            << "\t\t\t<key>sourceSize</key>\n\t\t\t<string>" << pair(b.width, b.height) << "</string>\n"
            << "\t\t</dict>\n";
    }
    xml << "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n"
        << "\t\t<key>format</key>\n\t\t<integer>2</integer>\n"
        << "\t\t<key>size</key>\n\t\t<string>" << pair(texture.width, texture.height) << "</string>\n"
        << "\t\t<key>textureFileName</key>\n\t\t<string>" << textureName << "</string>\n"
        << "\t</dict>\n</dict>\n</plist>\n";
    std::ofstream file(dir + "/" + sheetName, std::ios::binary | std::ios::trunc);
    file << xml.str();
    if (!file.good()) {
        error = dir + "/" + sheetName + ": cannot write the sheet";
        return false;
    }
    return true;
}

}  // namespace assetgen
