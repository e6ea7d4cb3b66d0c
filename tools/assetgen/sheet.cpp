#include "sheet.h"

#include <stb_rect_pack.h>

#include <algorithm>
#include <cstring>
#include <fstream>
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

bool writePng(const std::string& path, const Bitmap& bitmap, std::string& error) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < bitmap.height; ++y)
        std::memcpy(data + y * stride, &bitmap.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width)],
                    static_cast<std::size_t>(bitmap.width) * 4);
    cairo_surface_mark_dirty(surface);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = path + ": cannot write the picture: " + cairo_status_to_string(status);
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
                Packing& packing, std::string& error, int maxSide) {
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
