#include <memory>

#include <fontconfig/fontconfig.h>

#include "engine/log.h"
#include "native.h"

namespace engine::platform::native {

namespace {
bool g_ready = false;
}

std::string fontFamiliesHint(const std::vector<std::string>& families) {
    std::string names;
    for (std::size_t i = 0; i < families.size(); ++i)
        names += (i == 0 ? "" : i + 1 == families.size() ? " or " : ", ") + families[i];
    return names.empty() ? std::string("install a sans-serif font")
                         : "install a font of the family " + names + " (or any sans-serif font)";
}

std::vector<sdl::FontFile> fontconfigFiles(const std::vector<std::string>& families) {
    std::vector<sdl::FontFile> files;
    if (!g_ready) {
        if (!FcInit()) {
            logError("text", "fontconfig cannot start: labels show no text");
            return files;
        }
        g_ready = true;
    }

    // Every usable font in the order fontconfig prefers them for the
    // families and style, made once: fontconfig ranks coverage of the text
    // above the family, so the face for a text is the first of these that
    // has all its characters. Sorting all fonts for every new text (a score
    // that changed, a message) took milliseconds, more with many fonts installed.
    FcPattern* pattern = FcPatternCreate();
    for (const std::string& family : families)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_SEMICONDENSED);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    if (FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            FcChar8* file = nullptr;
            FcChar8* format = nullptr;
            FcChar8* family = nullptr;
            FcCharSet* charset = nullptr;
            int index = 0;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
            if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch) {
                const std::string f(reinterpret_cast<const char*>(format));
                if (f != "TrueType" && f != "CFF") continue;  // what SDL_ttf opens well
            }
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            FcPatternGetString(font, FC_FAMILY, 0, &family);
            sdl::FontFile f;
            f.file = reinterpret_cast<const char*>(file);
            f.index = index;
            f.family = family ? reinterpret_cast<const char*>(family) : "";
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch) {
                std::shared_ptr<FcCharSet> chars(FcCharSetCopy(charset), FcCharSetDestroy);
                f.hasChar = [chars](std::uint32_t c) { return FcCharSetHasChar(chars.get(), c) != 0; };
            } else {
                f.hasChar = [](std::uint32_t) { return false; };
            }
            files.push_back(std::move(f));
        }
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
    return files;
}

void releaseFontconfig() {
    if (!g_ready) return;
    FcFini();
    g_ready = false;
}

}  // namespace engine::platform::native
