// Links every WebAssembly runtime library together and uses each of them
// once, under node, before scripts/web-libs lets a fresh build into its
// cache: a library that is missing, mis-ordered on the link line or built
// without the decoder the game needs fails here instead of in the browser.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>
#include <tinyxml2.h>

#include <cstdio>
#include <string>

namespace {

// Gives each library one small job and counts the checks that did not hold. main starts SDL, goes
// through the picture, font, physics and XML checks in turn, and turns the shared count into the
// exit status, 0 when nothing failed. Every check reports through expect, which records a failure
// and carries on, so one run can list several broken libraries. A check returns early where its
// next step would need an object that was not made.
int failures = 0;

void expect(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) {
        // The SDL text follows a failed check of any library. For Box2D and tinyxml2 it is just
        // the last error SDL recorded, not the cause.
        std::printf("     SDL says: %s\n", SDL_GetError());
        ++failures;
    }
}

// 2 x 1 RGBA: opaque red, then half-transparent blue.
const unsigned char png[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00, 0x0e, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x42, 0x0d, 0x00, 0x0f, 0x7a, 0x03, 0x7e, 0x77,
    0xe9, 0x7f, 0x97, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60,
    0x82};

// The same picture as a lossless WebP (what the page's sheets are).
const unsigned char webp[] = {
    0x52, 0x49, 0x46, 0x46, 0x20, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50,
    0x38, 0x4c, 0x13, 0x00, 0x00, 0x00, 0x2f, 0x01, 0x00, 0x00, 0x10, 0x0f, 0x10, 0xfb,
    0x3f, 0xff, 0x0f, 0xfc, 0x8f, 0x0a, 0x15, 0x88, 0xe8, 0x7f, 0x00, 0x00};

SDL_Color pixel(SDL_Surface* surface, int x) {
    // Indexes whole 32-bit values in the first row, so the surface must have four bytes a pixel
    // and x must lie within its width. check_picture converts to such a format first.
    Uint32 value = static_cast<const Uint32*>(surface->pixels)[x];
    SDL_Color c;
    SDL_GetRGBA(value, surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

void check_picture(const unsigned char* data, int size, const char* kind) {
    const std::string what = std::string("SDL2_image decodes a ") + kind;
    // The final 1 makes IMG_Load_RW close the stream, on failure too, so there is nothing to
    // release here.
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(data, size), 1);
    expect(loaded != nullptr, what.c_str());
    if (!loaded) return;
    // A decoder may return another pixel layout. Converting gives both pictures the 32-bit one
    // that pixel() reads.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    expect(rgba && rgba->w == 2 && rgba->h == 1, (std::string("the ") + kind + " has its size").c_str());
    if (!rgba) return;
    SDL_Color red = pixel(rgba, 0), blue = pixel(rgba, 1);
    // Both encodings are lossless, so the values are compared exactly, without a tolerance.
    expect(red.r == 255 && red.g == 0 && red.b == 0 && red.a == 255 && blue.b == 255 &&
               blue.a == 128,
           (std::string("the ") + kind + " keeps its colours and alpha").c_str());
    SDL_FreeSurface(rgba);
}

void check_sdl_image() {
    check_picture(png, sizeof png, "PNG");
    check_picture(webp, sizeof webp, "lossless WebP");
}

void check_sdl_ttf(const char* font_path) {
    expect(TTF_Init() == 0, "SDL2_ttf starts FreeType");
    TTF_Font* font = TTF_OpenFont(font_path, 32);
    expect(font != nullptr, "SDL2_ttf opens a TrueType font");
    if (!font) return;
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, "Tap!", SDL_Color{255, 255, 255, 255});
    expect(text != nullptr && text->w > 20 && text->h > 20, "a line of text renders");
    if (text) {
        SDL_LockSurface(text);
        int inked = 0;
        for (int y = 0; y < text->h; ++y) {
            const auto* row = static_cast<const Uint8*>(text->pixels) + y * text->pitch;
            for (int x = 0; x < text->w; ++x) {
                Uint32 value;
                // Rows are found by pitch, which may exceed four bytes times the width. The copy
                // avoids reading a Uint32 through a byte pointer.
                SDL_memcpy(&value, row + x * 4, 4);
                Uint8 r, g, b, a;
                SDL_GetRGBA(value, text->format, &r, &g, &b, &a);
                // The text colour is white throughout; the shape of the glyphs is in the alpha, so
                // that is what gets counted.
                if (a > 128) ++inked;
            }
        }
        SDL_UnlockSurface(text);
        expect(inked > 50, "the glyphs leave ink");
        SDL_FreeSurface(text);
    }
    TTF_CloseFont(font);
    TTF_Quit();
}

void check_box2d() {
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(0.0f, 10.0f);
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    body->CreateFixture(&circle, 1.0f);
    // Sixty steps of 1/60 s make one simulated second, with 8 velocity and 3 position iterations
    // each.
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 60.0f, 8, 3);
    float y = body->GetPosition().y;
    // Exact free fall gives 10 - 10/2 = 5. Box2D updates the speed before the position, so the
    // steps add up to about 5.08 and the body ends near 4.92, well inside the range.
    expect(y < 6.0f && y > 4.0f, "Box2D lets a body fall for a second");
}

void check_tinyxml2() {
    tinyxml2::XMLDocument doc;
    doc.Parse("<sheet><frame name=\"tom\" w=\"48\"/></sheet>");
    // FirstChildElement returns null when nothing matches, so the outer element is tested before
    // it is followed.
    const tinyxml2::XMLElement* frame =
        doc.FirstChildElement("sheet") ? doc.FirstChildElement("sheet")->FirstChildElement("frame")
                                       : nullptr;
    expect(!doc.Error() && frame && frame->IntAttribute("w") == 48, "tinyxml2 reads a sheet");
}

}  // namespace

int main(int argc, char** argv) {
    // Timers and events need no window, so this works under node.
    expect(SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) == 0, "SDL2 starts");
    check_sdl_image();
    check_sdl_ttf(argc > 1 ? argv[1] : "/font.ttf");
    check_box2d();
    check_tinyxml2();
    SDL_Quit();
    std::printf("%s\n", failures == 0 ? "all libraries work" : "some libraries fail");
    return failures == 0 ? 0 : 1;
}
