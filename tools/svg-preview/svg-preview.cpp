// svg-preview OUT.png [--size N] [--bg RRGGBB|none] FILE.svg...
// Draws each SVG into a cell of N×N pixels (aspect kept) on a contact sheet, so art can be
// checked exactly as the game's rasteriser draws it. With one file and --bg none it renders
// that file alone on transparency (the program's icons are made so).
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Returns 2 for unusable arguments and 1 when a drawing or the sheet failed. One bad file does not
// stop the others, and the sheet is still written.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: svg-preview OUT.png [--size N] [--bg RRGGBB|none] FILE.svg...\n");
        return 2;
    }
    std::string out = argv[1];
    int cell = 256;
    Uint32 bg = 0x9ad7eb;
    bool transparent = false;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--size" && i + 1 < argc) cell = std::atoi(argv[++i]);
        else if (a == "--bg" && i + 1 < argc && std::string(argv[i + 1]) == "none") transparent = (++i, true);
        else if (a == "--bg" && i + 1 < argc) bg = static_cast<Uint32>(std::strtoul(argv[++i], nullptr, 16));
        else files.push_back(a);
    }
    // atoi gives 0 for text that is not a number, so a bad --size ends here too.
    if (files.empty() || cell <= 0) return 2;
    // As near to square as the count allows: 5 files give 3 columns and 2 rows.
    int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(files.size()))));
    int rows = static_cast<int>((files.size() + cols - 1) / cols);
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, cols * cell, rows * cell, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, bg >> 16, (bg >> 8) & 255, bg & 255, transparent ? 0 : 255));
    int failures = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        SDL_RWops* rw = SDL_RWFromFile(files[i].c_str(), "rb");
        // Loaded only to learn the drawing's own size.
        SDL_Surface* probe = rw ? IMG_LoadSVG_RW(rw) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!probe) {
            std::fprintf(stderr, "%s: %s\n", files[i].c_str(), IMG_GetError());
            ++failures;
            continue;
        }
        // The tighter side decides: 200×100 in a 256 cell gives k = 1.28 and 256×128. The lower
        // limit of 1 keeps a very thin drawing from rounding to nothing.
        double k = std::min(static_cast<double>(cell) / probe->w, static_cast<double>(cell) / probe->h);
        int w = std::max(1, static_cast<int>(probe->w * k)), h = std::max(1, static_cast<int>(probe->h * k));
        SDL_FreeSurface(probe);
        // Opened afresh, as the first stream is closed, and drawn from the vectors at the final
        // size, so no pixels are scaled.
        rw = SDL_RWFromFile(files[i].c_str(), "rb");
        SDL_Surface* img = IMG_LoadSizedSVG_RW(rw, w, h);
        SDL_RWclose(rw);
        if (!img) { ++failures; continue; }
        // Fills row by row, centred: 256×128 sits 64 pixels down in its cell. A failed file leaves
        // its cell empty.
        SDL_Rect dst{static_cast<int>(i % cols) * cell + (cell - img->w) / 2,
                     static_cast<int>(i / cols) * cell + (cell - img->h) / 2, img->w, img->h};
        // The transparent sheet still carries the background colour under zero alpha. Blending
        // would tint soft edges with it, so there the pixels are copied with their own alpha.
        SDL_SetSurfaceBlendMode(img, transparent ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(img, nullptr, sheet, &dst);
        // The probe is gone by now, so its size is worked back from w and h and may be slightly
        // off through rounding.
        std::printf("%s: %dx%d drawn at %dx%d\n", files[i].c_str(), static_cast<int>(w / k), static_cast<int>(h / k), w, h);
        SDL_FreeSurface(img);
    }
    const bool saved = IMG_SavePNG(sheet, out.c_str()) == 0;
    SDL_FreeSurface(sheet);
    if (!saved) {
        std::fprintf(stderr, "cannot write %s: %s\n", out.c_str(), IMG_GetError());
        return 1;
    }
    return failures ? 1 : 0;
}
