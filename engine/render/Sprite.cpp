/*
 * Turns named art, SVG or bitmap, into textures of the sizes the drawing code asks for. FromBytes
 * keeps the file's bytes and learns the picture's size; textures are made on demand and held in
 * two lists per sprite, plain and nine-piece, with the latest used in front. On a miss the picture
 * is drawn at once or, when RasterQueue is paced, asked of the queue, whose result comes back
 * through Finish into the same Keep and KeepSliced. DrawRaster then puts a raster on screen,
 * leaving out its clear blocks. A renderer's textures have to be given up through ReleaseTextures
 * before that renderer goes.
 */
#include "engine/render/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "engine/render/RenderDevice.h"
#include "engine/render/SvgHeader.h"
#include "engine/runtime/Log.h"

namespace engine {
namespace {

// Steady sprites keep one exact raster each; animated ones a few stepped sizes.
constexpr size_t kRastersPerSprite = 8;
// Sliced pictures (panels, buttons) are shown at many sizes at once.
constexpr size_t kSlicedPerSprite = 24;
// Stepped sizes are 1/8 octave apart: at most ~9% above the drawn size, drawn scaled down.
constexpr double kStep = 1.0905077326652577;  // 2^(1/8)
// Raster cuts each side to this limit; SlicedRaster turns down a target beyond it.
constexpr int kMaxSide = 4096;

// Holds a reference of its own, so a loaded sprite lives at least until ClearCache.
std::map<std::string, std::shared_ptr<Sprite>>& Cache() {
    static std::map<std::string, std::shared_ptr<Sprite>> cache;
    return cache;
}

// Rounds a size up to the next power of kStep, then to a whole pixel: 100 lies between steps 53
// and 54, and step 54 is 107.6, so 108. The small subtractions keep rounding errors from pushing
// an exact step further up: 128 is step 56 and stays 128.
int StepUp(float v) {
    if (v <= 1) return 1;
    double k = std::ceil(std::log(v) / std::log(kStep) - 1e-9);
    return static_cast<int>(std::ceil(std::pow(kStep, k) - 1e-6));
}

// Never destroyed: cached sprites may outlive other statics at exit.
std::set<Sprite*>& LiveSprites() {
    static auto* live = new std::set<Sprite*>();
    return *live;
}

bool LooksLikeSvg(const std::string& bytes) {
    // The signature test is needed because a PNG's data may happen to hold the same four letters.
    return bytes.find("<svg") != std::string::npos && bytes.compare(0, 4, "\x89PNG") != 0;
}

// The value of one attribute of a tag's text, if present.
std::optional<std::string> Attribute(const std::string& tag, const char* name) {
    std::string key = std::string(name) + "=";
    for (size_t at = tag.find(key); at != std::string::npos; at = tag.find(key, at + 1)) {
        // The name must follow white space: in stroke-width="2" width="40" the first hit for width
        // comes after a dash and is passed over, so the answer is 40.
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        size_t q = at + key.size();
        if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) return std::nullopt;
        size_t end = tag.find(tag[q], q + 1);
        if (end == std::string::npos) return std::nullopt;
        return tag.substr(q + 1, end - q - 1);
    }
    return std::nullopt;
}

// Sorts a large picture's blocks into clear, opaque and mixed.
void SortBlocks(SDL_Surface* s, SpriteRaster& r) {
    constexpr int k = SpriteRaster::kBlock;
    // Below the area of four blocks the list stays empty, which DrawRaster takes as a raster to
    // draw whole.
    if (s->w * s->h < 4 * k * k) return;
    // Rounded up, so the last column and row of blocks may be narrower than the rest.
    r.blocksAcross = (s->w + k - 1) / k;
    int down = (s->h + k - 1) / k;
    r.blocks.assign(static_cast<size_t>(r.blocksAcross * down), SpriteRaster::kMixed);
    for (int by = 0; by < down; ++by)
        for (int bx = 0; bx < r.blocksAcross; ++bx) {
            bool clear = true, opaque = true;
            // Stops reading rows once the block is known to be mixed. Rows are found by pitch, in
            // bytes, since a surface may pad them; the pixels must be 32-bit with alpha in the top
            // byte.
            for (int y = by * k; y < std::min(s->h, (by + 1) * k) && (clear || opaque); ++y) {
                const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
                for (int x = bx * k; x < std::min(s->w, (bx + 1) * k); ++x) {
                    Uint32 a = row[x] >> 24;
                    clear = clear && a == 0;
                    opaque = opaque && a == 0xFF;
                }
            }
            r.blocks[static_cast<size_t>(by * r.blocksAcross + bx)] =
                clear ? SpriteRaster::kClear : opaque ? SpriteRaster::kOpaque : SpriteRaster::kMixed;
        }
}

// Finds, for each band of kBand rows, one range of columns that is opaque in every row of it.
// Taking only the longest run of each row may give less than the widest possible range, but never
// a pixel that is not opaque.
void FindOpaqueBands(SDL_Surface* s, SpriteRaster& r) {
    constexpr int k = SpriteRaster::kBand;
    r.opaqueBands.clear();
    for (int top = 0; top < s->h; top += k) {
        int x0 = 0, x1 = s->w;
        for (int y = top; y < std::min(s->h, top + k) && x0 < x1; ++y) {
            const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            // The row's longest opaque run, cut to what the rows above left.
            int best0 = 0, best1 = 0;
            for (int x = 0; x < s->w;) {
                if ((row[x] >> 24) != 0xFF) { ++x; continue; }
                int end = x;
                while (end < s->w && (row[end] >> 24) == 0xFF) ++end;
                if (end - x > best1 - best0) best0 = x, best1 = end;
                x = end;
            }
            // Runs of 10 to 90 and 20 to 100 leave 20 to 90; runs that do not meet leave x0 >= x1,
            // an empty band.
            x0 = std::max(x0, best0);
            x1 = std::min(x1, best1);
        }
        // Empty bands are stored too, because DrawRaster works out a band's top row from its
        // index.
        r.opaqueBands.emplace_back(x0, x1);
    }
}

// Mirrors and checks an ARGB picture in place; true when every pixel is opaque.
bool Prepare(SDL_Surface* s, bool flipX, bool flipY) {
    // Expects 32-bit pixels with alpha in the top byte. Mirroring comes before the check, which
    // returns at the first pixel that is not opaque.
    auto row = [s](int y) { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch); };
    if (flipX)
        for (int y = 0; y < s->h; ++y) std::reverse(row(y), row(y) + s->w);
    if (flipY)
        for (int y = 0; y < s->h / 2; ++y) std::swap_ranges(row(y), row(y) + s->w, row(s->h - 1 - y));
    for (int y = 0; y < s->h; ++y)
        for (const Uint32* p = row(y); p != row(y) + s->w; ++p)
            if ((*p >> 24) != 0xFF) return false;
    return true;
}

// The stream reads the caller's bytes in place, and the 0 tells the loader to leave closing it to
// this function. The caller owns the surface, which is null on failure.
SDL_Surface* LoadPicture(const std::string& bytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    return surface;
}

// Where the root element starts: the first "<svg" outside a comment.
size_t SvgRoot(const std::string& text) {
    size_t at = 0;
    for (;;) {
        const size_t svg = text.find("<svg", at), comment = text.find("<!--", at);
        if (svg == std::string::npos || comment == std::string::npos || svg < comment) return svg;
        // The search starts past the four characters that open the comment, so that their dashes
        // cannot be taken for its end. A comment that is not closed means there is no root.
        const size_t end = text.find("-->", comment + 4);
        if (end == std::string::npos) return std::string::npos;
        at = end + 3;
    }
}

}  // namespace

// Gives a size only when the tag states one plainly; with no answer FromBytes draws the picture
// once to measure it. A width of 31.2 and a height of 20 give 32 by 20.
std::optional<Vec2> Sprite::SvgHeaderSize(const std::string& text) {
    size_t open = text.find("<svg");
    if (open == std::string::npos) return std::nullopt;
    size_t close = text.find('>', open);
    if (close == std::string::npos) return std::nullopt;
    std::string tag = text.substr(open, close - open);
    auto width = Attribute(tag, "width"), height = Attribute(tag, "height");
    if (width && height) {
        auto w = svg::PlainLength(*width), h = svg::PlainLength(*height);
        if (!w || !h) return std::nullopt;
        // Drawn at its own size the picture has whole pixels, rounded up.
        return Vec2{std::ceil(*w), std::ceil(*h)};
    }
    // One side alone does not settle the size, so it is left to the measuring draw.
    if (width || height) return std::nullopt;
    auto box = Attribute(tag, "viewBox");
    if (!box) return std::nullopt;
    float v[4];
    if (!svg::ReadViewBox(*box, v)) return std::nullopt;
    // Written as a negation so that a NaN is turned down along with zero and negative sizes.
    if (!(v[2] > 0) || !(v[3] > 0)) return std::nullopt;
    return Vec2{std::ceil(v[2]), std::ceil(v[3])};
}

// A size of 0 by 0 draws the picture at its own size, which FromBytes uses to measure it. The
// caller owns the surface.
SDL_Surface* Sprite::RasteriseSvg(const std::string& text, int w, int h) {
    const size_t root = SvgRoot(text);
    if (root == std::string::npos || text.find('>', root) == std::string::npos) {
        // Sets the error text that the callers log through IMG_GetError when they get null.
        SDL_SetError("no <svg> root element");
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    return surface;
}

std::shared_ptr<Sprite> Sprite::FromBytes(const std::string& name, std::string bytes) {
    std::shared_ptr<Sprite> s(new Sprite());
    // Registered before anything can fail: when this function returns null, the destructor takes
    // the entry out again.
    LiveSprites().insert(s.get());
    s->name_ = name;
    s->vector_ = LooksLikeSvg(bytes);
    // Most art says its size in its header: no need to draw it to learn it.
    auto header = s->vector_ ? SvgHeaderSize(bytes) : std::nullopt;
    if (header) {
        s->size_ = *header;
    } else {
        SDL_Surface* probe = nullptr;
        if (s->vector_) {
            probe = RasteriseSvg(bytes, 0, 0);
        } else {
            probe = LoadPicture(bytes);
        }
        if (!probe) {
            Log::Error("art/{}: cannot read the picture: {}", name, IMG_GetError());
            return nullptr;
        }
        s->size_ = {static_cast<float>(probe->w), static_cast<float>(probe->h)};
        SDL_FreeSurface(probe);
    }
    // Moved only now, since the header and the measuring draw read the bytes; later rasters are
    // drawn from this copy.
    s->bytes_ = std::move(bytes);
    return s;
}

// Only successes are cached, so a name that failed is read again at the next call.
std::shared_ptr<Sprite> Sprite::Load(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto bytes = AssetIndex::Current().ReadText(AssetKind::Sprite, name);
    if (!bytes) return nullptr;
    auto s = FromBytes(name, std::move(*bytes));
    if (s) cache[name] = s;
    return s;
}

// Drops the cache's references only: a sprite still held elsewhere lives on, and loading its name
// again makes a second one.
void Sprite::ClearCache() { Cache().clear(); }

Sprite::~Sprite() {
    LiveSprites().erase(this);
    // Requests given to the queue carry a raw pointer to this sprite, so they are withdrawn before
    // it dangles.
    RasterQueue::Forget(this);
    for (SpriteRaster& r : rasters_) RenderDevice::DestroyTexture(r.texture);
    for (auto& [key, r] : sliced_) RenderDevice::DestroyTexture(r.texture);
}

// Goes through all live sprites rather than the cache, because a sprite dropped from the cache may
// still hold textures of this renderer.
void Sprite::ReleaseTextures(SDL_Renderer* renderer) {
    RasterQueue::Forget(renderer);
    for (Sprite* s : LiveSprites()) {
        for (auto it = s->rasters_.begin(); it != s->rasters_.end();) {
            if (it->renderer == renderer) {
                RenderDevice::DestroyTexture(it->texture);
                it = s->rasters_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = s->sliced_.begin(); it != s->sliced_.end();) {
            if (it->second.renderer == renderer) {
                RenderDevice::DestroyTexture(it->second.texture);
                it = s->sliced_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

// Steps the size of vector art so that a growing or shrinking sprite reuses rasters: widths 100
// and 105 both take the one of 108. A bitmap has a single size, its own. The texture stays the
// sprite's, and null means there is none to show.
SDL_Texture* Sprite::TextureFor(SDL_Renderer* renderer, float w, float h) {
    int tw = vector_ ? StepUp(w) : static_cast<int>(size_.x);
    int th = vector_ ? StepUp(h) : static_cast<int>(size_.y);
    const SpriteRaster* r = Raster(renderer, tw, th, false, false);
    return r ? r->texture : nullptr;
}

// Takes the size unstepped, for drawing pixel for pixel, and raises a zero or negative side to 1.
// A bitmap ignores the size asked for.
const SpriteRaster* Sprite::ExactRaster(SDL_Renderer* renderer, int w, int h, bool flipX, bool flipY) {
    if (!vector_) {
        w = static_cast<int>(size_.x);
        h = static_cast<int>(size_.y);
    }
    return Raster(renderer, std::max(1, w), std::max(1, h), flipX, flipY);
}

const SpriteRaster* Sprite::Raster(SDL_Renderer* renderer, int tw, int th, bool flipX, bool flipY) {
    // Cut before the lookup, so an oversized request finds the raster made for it last time.
    tw = std::min(tw, kMaxSide);
    th = std::min(th, kMaxSide);
    for (auto it = rasters_.begin(); it != rasters_.end(); ++it) {
        if (it->w == tw && it->h == th && it->renderer == renderer && it->flipX == flipX && it->flipY == flipY) {
            // Moving the node to the front keeps pointers to it valid and leaves the least
            // recently used raster at the back, where Keep drops it.
            rasters_.splice(rasters_.begin(), rasters_, it);
            return &rasters_.front();
        }
    }
    // A picture that could not be drawn once is not waited for again.
    if (RasterQueue::Paced() && vector_ && !undrawable_) {
        // Made between frames: meanwhile another size stands in, stretched to this one.
        const SpriteRaster* standIn = StandIn(renderer, tw, th, flipX, flipY);
        if (standIn || RasterQueue::StartHidden()) {
            // With nothing to show yet, the first size asked for is made first (a caller's
            // fallback to a stretched size waits for it too).
            if (standIn || !RasterQueue::WaitingFor(this)) RasterQueue::Ask({this, renderer, tw, th, flipX, flipY, std::nullopt});
            // Null here means not yet rather than failed, and the queue is told that something
            // went without its picture.
            if (!standIn) RasterQueue::NoteMissed();
            return standIn;
        }
    }
    return Keep(renderer, tw, th, flipX, flipY, Draw(tw, th));
}

// Picks the kept raster nearest in area among those with the same renderer and mirroring, and
// dresses it up as the size asked for.
const SpriteRaster* Sprite::StandIn(SDL_Renderer* renderer, int w, int h, bool flipX, bool flipY) {
    const SpriteRaster* best = nullptr;
    double bestScore = 0;
    const double wanted = static_cast<double>(w) * h;
    for (const SpriteRaster& r : rasters_) {
        if (r.renderer != renderer || r.flipX != flipX || r.flipY != flipY) continue;
        // Closest in size, a larger one before a smaller (scaled down it stays sharp).
        double ratio = static_cast<double>(r.pixelsW) * r.pixelsH / wanted;
        // Growing costs twice as much as shrinking: a raster of four times the wanted area scores
        // ln 4 / 2 = 0.69, as much as one of half the area.
        double score = ratio >= 1 ? std::log(ratio) / 2 : -std::log(ratio);
        if (!best || score < bestScore) best = &r, bestScore = score;
    }
    if (!best) return nullptr;
    standIn_ = SpriteRaster{};
    standIn_.w = w;
    standIn_.h = h;
    standIn_.flipX = flipX;
    standIn_.flipY = flipY;
    standIn_.opaque = best->opaque;
    standIn_.texture = best->texture;
    standIn_.renderer = renderer;
    standIn_.pixelsW = best->pixelsW;
    standIn_.pixelsH = best->pixelsH;
    standIn_.standIn = true;
    return &standIn_;
}

// Takes over the surface and frees it on every path; a null one gives null, so a failed Draw can
// be passed straight in.
const SpriteRaster* Sprite::Keep(SDL_Renderer* renderer, int tw, int th, bool flipX, bool flipY, SDL_Surface* argb) {
    if (!argb) return nullptr;
    // Has to come before the texture is made, since mirroring changes the pixels that are
    // uploaded.
    bool opaque = Prepare(argb, flipX, flipY);
    // The library keeps the picture's aspect: asked for another, the raster has its own.
    int actualW = argb->w, actualH = argb->h;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, argb);
    if (!texture) {
        SDL_FreeSurface(argb);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    ++rasterCount_;
    opaque_ = opaque;
    SpriteRaster made;
    // The asked size is what Raster looks up. Were the actual size stored here, a picture of
    // another aspect would miss each time and be drawn again.
    made.w = tw;
    made.h = th;
    made.flipX = flipX;
    made.flipY = flipY;
    made.opaque = opaque;
    made.texture = texture;
    made.renderer = renderer;
    made.pixelsW = actualW;
    made.pixelsH = actualH;
    rasters_.push_front(std::move(made));
    if (!opaque) SortBlocks(argb, rasters_.front());
    // Only rasters sorted into blocks get bands; a fully opaque one needs neither, being drawn as
    // opaque in one piece.
    if (!opaque && !rasters_.front().blocks.empty()) FindOpaqueBands(argb, rasters_.front());
    SDL_FreeSurface(argb);
    if (rasters_.size() > kRastersPerSprite) {
        // Freed through the device, because the frame being recorded may still draw with this
        // texture.
        RenderDevice::DestroyTexture(rasters_.back().texture);
        rasters_.pop_back();
    }
    return &rasters_.front();
}

// Receives what the queue drew for a request and passes the surface on to be kept. A null marks
// the sprite undrawable, after which its requests no longer go to the queue.
void Sprite::Finish(const RasterQueue::Want& want, SDL_Surface* argb) {
    if (!argb) {
        Log::Error("art/{}: cannot draw the picture at {}x{}: {}", name_, want.w, want.h, IMG_GetError());
        undrawable_ = true;
        return;
    }
    if (!want.slicedKey) {
        Keep(want.renderer, want.w, want.h, want.flipX, want.flipY, argb);
        return;
    }
    std::array<int, 8> source, target;
    // Unpacks the sixteen cuts in the order SlicedRaster packed them: eight of the source, then
    // eight of the target.
    std::copy_n(want.slicedKey->begin(), 8, source.begin());
    std::copy_n(want.slicedKey->begin() + 8, 8, target.begin());
    KeepSliced(want.renderer, want.w, want.h, source, target, argb);
}

// Draws afresh from the kept bytes, giving a surface the caller owns. A bitmap comes in its own
// size whatever is asked.
SDL_Surface* Sprite::Draw(int tw, int th) {
    SDL_Surface* surface = vector_ ? RasteriseSvg(bytes_, tw, th) : LoadPicture(bytes_);
    if (!surface) {
        Log::Error("art/{}: cannot draw the picture at {}x{}: {}", name_, tw, th, IMG_GetError());
        return nullptr;
    }
    // Made in the format the renderer draws in, so no blit converts colours.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, RenderDevice::kTextureFormat, 0);
    SDL_FreeSurface(surface);
    return argb;
}

// Draws the picture at rw by rh, then cuts it into nine pieces and lays them out in one texture.
// Each array holds four column cuts, then four row cuts, so a target of 0, 10, 90, 100 and 0, 10,
// 40, 50 is 100 by 50 with corners of 10 pixels.
const SpriteRaster* Sprite::SlicedRaster(SDL_Renderer* renderer, int rw, int rh, const std::array<int, 8>& source,
                                         const std::array<int, 8>& target) {
    Sliced key{rw, rh, source, target};
    for (auto it = sliced_.begin(); it != sliced_.end(); ++it) {
        if (it->first == key && it->second.renderer == renderer) {
            sliced_.splice(sliced_.begin(), sliced_, it);
            return &sliced_.front().second;
        }
    }
    int w = target[3], h = target[7];
    // Turned down rather than cut to the limit: the cuts are absolute positions, and a smaller
    // surface would lose the far pieces.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return nullptr;
    if (RasterQueue::Paced() && vector_ && !undrawable_) {
        // Made between frames; meanwhile the caller draws the nine pieces one by one.
        std::array<int, 16> cuts;
        std::copy(source.begin(), source.end(), cuts.begin());
        std::copy(target.begin(), target.end(), cuts.begin() + 8);
        RasterQueue::Ask({this, renderer, rw, rh, false, false, cuts});
        return nullptr;
    }
    return KeepSliced(renderer, rw, rh, source, target, Draw(rw, rh));
}

// Takes over the picture and frees it on every path.
const SpriteRaster* Sprite::KeepSliced(SDL_Renderer* renderer, int rw, int rh, const std::array<int, 8>& source,
                                       const std::array<int, 8>& target, SDL_Surface* picture) {
    if (!picture) return nullptr;
    int w = target[3], h = target[7];
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, RenderDevice::kTextureFormat);
    if (!out) {
        SDL_FreeSurface(picture);
        return nullptr;
    }
    // Pieces are copied, not blended: each lands on clear pixels of its own.
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            SDL_Rect from{source[col], source[4 + row], source[col + 1] - source[col], source[5 + row] - source[4 + row]};
            SDL_Rect to{target[col], target[4 + row], target[col + 1] - target[col], target[5 + row] - target[4 + row]};
            // A piece with no width or height, as with a border of zero, is left out.
            if (from.w <= 0 || from.h <= 0 || to.w <= 0 || to.h <= 0) continue;
            // Columns cut at 0, 10, 30, 40 and laid at 0, 10, 90, 100 keep their 10 pixel ends,
            // while the middle grows from 20 to 80. Pieces of unchanged size are copied exactly,
            // which keeps corners sharp.
            if (from.w == to.w && from.h == to.h) SDL_BlitSurface(picture, &from, out, &to);
            else SDL_SoftStretchLinear(picture, &from, out, &to);
        }
    SDL_FreeSurface(picture);
    // Called without mirroring, only to learn whether the result is opaque.
    bool opaque = Prepare(out, false, false);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, out);
    if (!texture) {
        SDL_FreeSurface(out);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    ++rasterCount_;
    SpriteRaster made;
    made.w = made.pixelsW = w;
    made.h = made.pixelsH = h;
    made.opaque = opaque;
    made.texture = texture;
    made.renderer = renderer;
    // Sorted like any large raster: a panel's opaque middle hides what lies under it.
    if (!opaque) SortBlocks(out, made);
    if (!opaque && !made.blocks.empty()) FindOpaqueBands(out, made);
    SDL_FreeSurface(out);
    sliced_.emplace_front(Sliced{rw, rh, source, target}, std::move(made));
    if (sliced_.size() > kSlicedPerSprite) {
        RenderDevice::DestroyTexture(sliced_.back().second.texture);
        sliced_.pop_back();
    }
    return &sliced_.front().second;
}

// Tells whether the whole picture is one colour, alpha included, and which. The work is done once.
std::optional<Color> Sprite::PlainColour() {
    if (plainChecked_) return plain_;
    // Set before drawing, so a failure is remembered as no plain colour and not tried again.
    plainChecked_ = true;
    // Vector art is drawn at no more than 64 by 64 for this test; a bitmap is loaded in full.
    int w = std::clamp(static_cast<int>(size_.x), 1, 64), h = std::clamp(static_cast<int>(size_.y), 1, 64);
    SDL_Surface* surface = vector_ ? RasteriseSvg(bytes_, w, h) : LoadPicture(bytes_);
    SDL_Surface* argb = surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (surface) SDL_FreeSurface(surface);
    if (!argb) return plain_;
    const Uint32 first = *static_cast<const Uint32*>(argb->pixels);
    bool same = true;
    for (int y = 0; y < argb->h && same; ++y) {
        const Uint32* p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        same = std::all_of(p, p + argb->w, [first](Uint32 v) { return v == first; });
    }
    SDL_FreeSurface(argb);
    // A pixel of 0xFF336699 gives red 0.2, green 0.4, blue 0.6 and alpha 1.
    if (same)
        plain_ = Color{((first >> 16) & 255) / 255.0f, ((first >> 8) & 255) / 255.0f, (first & 255) / 255.0f,
                       (first >> 24) / 255.0f};
    return plain_;
}

// Draws a raster at its own w and h; of the rect, the size only helps to place the top edge.
void DrawRaster(RenderDevice& device, const SpriteRaster& r, const ScreenRect& rect, const DrawParams& params) {
    DrawParams p = params;
    p.opaque = r.opaque;
    // Screen rows run from the top: the top-left pixel is the one the rect's corner is in.
    float height = static_cast<float>(device.Height());
    // On a screen 600 high, a rect at y 100.5 with height 50 has its top at 449.5, so row 449; a
    // raster 50 high then has its bottom at 600 - 449 - 50 = 101.
    float top = std::floor(height - rect.y - rect.h);
    ScreenRect whole{std::floor(rect.x), height - top - r.h, static_cast<float>(r.w), static_cast<float>(r.h)};
    // Block by block works only unturned, since each piece would otherwise turn about its own
    // pivot.
    if (r.blocks.empty() || !r.Exact() || p.rotation != 0 || !device.MayShow(whole)) {
        device.DrawTexture(r.texture, whole, p);
        return;
    }
    // Its opaque middle hides what was drawn before (marked ahead of its own pixels).
    if (p.color.a >= 1)
        for (size_t i = 0; i < r.opaqueBands.size(); ++i) {
            auto [x0, x1] = r.opaqueBands[i];
            // Bands count down from the top while y runs up, hence the subtraction from the top
            // edge below; the last band may be shorter.
            int top = static_cast<int>(i) * SpriteRaster::kBand, height = std::min(SpriteRaster::kBand, r.h - top);
            if (x0 < x1)
                device.AddOccluder({whole.x + x0, whole.y + whole.h - top - height, static_cast<float>(x1 - x0),
                                    static_cast<float>(height)});
        }
    // Runs of blocks of one kind along each row of blocks, the clear ones left out.
    constexpr int k = SpriteRaster::kBlock;
    int down = static_cast<int>(r.blocks.size()) / r.blocksAcross;
    for (int by = 0; by < down; ++by) {
        int top = by * k, height = std::min(k, r.h - top);
        // Kinds clear, opaque, opaque, mixed make two draws: one two blocks wide and one of a
        // single block.
        for (int bx = 0; bx < r.blocksAcross;) {
            unsigned char kind = r.blocks[static_cast<size_t>(by * r.blocksAcross + bx)];
            int end = bx + 1;
            while (end < r.blocksAcross && r.blocks[static_cast<size_t>(by * r.blocksAcross + end)] == kind) ++end;
            if (kind != SpriteRaster::kClear) {
                int left = bx * k, width = std::min(end * k, r.w) - left;
                const int src[4] = {left, top, width, height};
                // Set for each run, so opaque stretches of a partly clear picture are copied and
                // only mixed ones blended.
                p.opaque = kind == SpriteRaster::kOpaque;
                device.DrawTexture(r.texture, {whole.x + left, whole.y + whole.h - top - height, static_cast<float>(width),
                                               static_cast<float>(height)}, p, src);
            }
            bx = end;
        }
    }
}

}  // namespace engine
