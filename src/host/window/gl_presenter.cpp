/*
 * Draws the emulated picture in a window through OpenGL, a shader turning colour indices or a
 * blend into the look chosen. makeGlPresenter makes a context, loads the functions and builds the
 * program and textures, giving null when one of these fails. After that, prepare or prepareBlend
 * fills textures, and show or readBack draws from them, picking the look anew at each draw from
 * the drawable's size. Program, vertex array and unpack alignment are set once in build and left
 * bound, so the drawing methods count on this context staying current. glReach judges beforehand
 * how far GL is worth trying, and lookWithoutGl words the look where GL isn't used.
 */
#include "host/window/gl_presenter.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/shared/colour.h"
#include "host/shared/crt_look.h"
#include "host/window/layout.h"
#include "host/window/picture_shaders.h"

#if defined(UVRA_WINDOW_X11)
#include <X11/Xlib.h>
#endif

namespace host {
namespace {

// The GL functions the presenter calls, each looked up through SDL, so that the window links no
// GL library and loads one only when it makes a GL window.
#define UVRA_GL_FUNCTIONS(X)                         \
  X(decltype(&::glGetString), GetString)             \
  X(decltype(&::glViewport), Viewport)               \
  X(decltype(&::glClearColor), ClearColor)           \
  X(decltype(&::glClear), Clear)                     \
  X(decltype(&::glGenTextures), GenTextures)         \
  X(decltype(&::glDeleteTextures), DeleteTextures)   \
  X(decltype(&::glBindTexture), BindTexture)         \
  X(decltype(&::glTexImage2D), TexImage2D)           \
  X(decltype(&::glTexSubImage2D), TexSubImage2D)     \
  X(decltype(&::glTexParameteri), TexParameteri)     \
  X(decltype(&::glPixelStorei), PixelStorei)         \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)           \
  X(PFNGLCREATESHADERPROC, CreateShader)             \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)             \
  X(PFNGLCOMPILESHADERPROC, CompileShader)           \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)               \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)     \
  X(PFNGLDELETESHADERPROC, DeleteShader)             \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)           \
  X(PFNGLATTACHSHADERPROC, AttachShader)             \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)               \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)             \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)   \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)           \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                 \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation) \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                   \
  X(PFNGLUNIFORM2IPROC, Uniform2i)                   \
  X(PFNGLUNIFORM4IPROC, Uniform4i)                   \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                   \
  X(decltype(&::glReadPixels), ReadPixels)           \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)       \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)       \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays) \
  X(decltype(&::glDrawArrays), DrawArrays)

// One pointer for each entry of the list above, declared and loaded from the same list, so a
// function added there needs no other change. The pointers are usable only once load() has
// returned true, and are meant for the context that was current then.
struct Gl {
#define UVRA_GL_MEMBER(type, name) type name = nullptr;
  UVRA_GL_FUNCTIONS(UVRA_GL_MEMBER)
#undef UVRA_GL_MEMBER

  // Whether every function was found.
  bool load() {
    bool all = true;
// The name is glued to "gl", so GetString is looked up as "glGetString". The lookup runs through
// the whole list even after a miss; one miss is enough to make the result false.
#define UVRA_GL_LOAD(type, name)                                    \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
  all = all && name != nullptr;
    UVRA_GL_FUNCTIONS(UVRA_GL_LOAD)
#undef UVRA_GL_LOAD
    return all;
  }
};

constexpr int kWidth = pc::kVideoWidth;
constexpr int kHeight = pc::kVideoHeight;
constexpr int kColours = 256;

// Texture units of the shader's samplers.
constexpr int kIndicesUnit = 0;
constexpr int kPaletteUnit = 1;
constexpr int kLightUnit = 2;
constexpr int kColoursUnit = 3;
constexpr int kLightColoursUnit = 4;
// Sizes textures_, which is indexed by unit, so it must stay one more than the highest unit above.
constexpr int kUnits = 5;

// The context made current on window for as long as it lives.
class Context {
 public:
  Context(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context() {
    // Detached from the window first, so that the context isn't current when it is deleted.
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
  }
  [[nodiscard]] bool es() const { return es_; }
  void makeCurrent() const { SDL_GL_MakeCurrent(window_, context_); }
  void setEs(bool es) { es_ = es; }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
  // Decides the #version line the shaders are compiled with, so it has to be set before build()
  // runs.
  bool es_ = false;
};

// A GL 3.3 core context on window, else a GL ES 3.0 one; none when neither can be had.
std::unique_ptr<Context> makeContext(SDL_Window* window) {
  struct Version {
    int profile;
    int major;
    int minor;
  };
  for (const Version& v :
       {Version{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, Version{SDL_GL_CONTEXT_PROFILE_ES, 3, 0}}) {
    // SDL reads these attributes when the context is created, so they are set anew before each
    // try; the ES round overwrites what the core round left.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, v.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, v.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, v.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // SDL makes a new context current on the window as it creates it, which is why neither the
    // function loading nor build() calls makeCurrent().
    if (SDL_GLContext made = SDL_GL_CreateContext(window)) {
      auto context = std::make_unique<Context>(window, made);
      context->setEs(v.profile == SDL_GL_CONTEXT_PROFILE_ES);
      return context;
    }
  }
  return nullptr;
}

// Keeps the last picture in textures, so that it can be drawn again at another size without a new
// prepare. Five textures sit on five fixed units; source_ tells the shader which of them hold the
// current picture.
class GlPresenter final : public Presenter {
 public:
  GlPresenter(SDL_Window* window, std::unique_ptr<Context> context, const Gl& gl,
              std::string renderer, bool software, Look asked)
      : window_(window),
        context_(std::move(context)),
        gl_(gl),
        renderer_(std::move(renderer)),
        software_(software),
        asked_(asked) {}

  GlPresenter(const GlPresenter&) = delete;
  GlPresenter& operator=(const GlPresenter&) = delete;
  // The body runs before the members are destroyed, so context_ is still there for release() to
  // delete GL objects in.
  ~GlPresenter() override { release(); }

  // Compiles the shaders and makes the textures; false when the GL refuses either.
  bool build() {
    // GLSL wants #version ahead of everything else, so it is joined to the front of a body shared
    // by both kinds of GL.
    const std::string version = context_->es() ? "#version 300 es\n" : "#version 330 core\n";
    const GLuint vertex = compile(GL_VERTEX_SHADER, version, pictureVertexShader());
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, version, pictureFragmentShader());
    if (vertex == 0 || fragment == 0) return false;
    program_ = gl_.CreateProgram();
    gl_.AttachShader(program_, vertex);
    gl_.AttachShader(program_, fragment);
    gl_.LinkProgram(program_);
    // A shader attached to a program is only marked here and goes when the program does, so the
    // linked program keeps working.
    gl_.DeleteShader(vertex);
    gl_.DeleteShader(fragment);
    GLint linked = GL_FALSE;
    gl_.GetProgramiv(program_, GL_LINK_STATUS, &linked);
    // program_ is already set, so after a failed link the destructor's release() deletes it.
    if (linked != GL_TRUE) return false;
    // Uniform calls act on the program in use, so this must come before them. It stays in use from
    // here on, and draw() and chooseVariant() rely on that.
    gl_.UseProgram(program_);
    gl_.Uniform1i(gl_.GetUniformLocation(program_, "uIndices"), kIndicesUnit);
    gl_.Uniform1i(gl_.GetUniformLocation(program_, "uPalette"), kPaletteUnit);
    gl_.Uniform1i(gl_.GetUniformLocation(program_, "uLight"), kLightUnit);
    gl_.Uniform1i(gl_.GetUniformLocation(program_, "uColours"), kColoursUnit);
    gl_.Uniform1i(gl_.GetUniformLocation(program_, "uLightColours"), kLightColoursUnit);
    rectAt_ = gl_.GetUniformLocation(program_, "uRect");
    heightAt_ = gl_.GetUniformLocation(program_, "uDrawableHeight");
    prescaleAt_ = gl_.GetUniformLocation(program_, "uPrescale");
    lookAt_ = gl_.GetUniformLocation(program_, "uLook");
    sourceAt_ = gl_.GetUniformLocation(program_, "uSource");
    // A core context draws nothing without a vertex array bound, even though this one has no
    // attributes.
    gl_.GenVertexArrays(1, &vertexArray_);
    gl_.BindVertexArray(vertexArray_);
    // Rows of indices are one byte a pixel with no padding. At GL's default alignment of 4, a
    // width not divisible by 4 would be read with each row shifted.
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    makeTextures();
    return true;
  }

  void prepare(std::span<const uint8_t, pc::kVideoBytes> pixels,
               std::span<const uint8_t, 768> dac) override {
    // Only uploads; nothing is drawn until show() or readBack(). The texture takes raw indices, so
    // a changed palette alone recolours the picture.
    upload(kIndicesUnit, textures_[kIndicesUnit], kWidth, kHeight, GL_RED_INTEGER, GL_UNSIGNED_BYTE,
           pixels.data());
    uploadPalette(dac);
    source_ = 0;
  }

  [[nodiscard]] std::string look() const override {
    // variant_ is settled in draw(), so this names the look of the last draw, and sharp before the
    // first one.
    const std::string shown(nameOf(variant_));
    return asked_ == Look::Auto ? shown + " (auto)" : shown;
  }

  [[nodiscard]] std::vector<uint8_t> readBack() override {
    // Draws afresh rather than reading what was shown, since the back buffer's contents are
    // undefined after a swap. Nothing is swapped here, so the window keeps its picture.
    draw();
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows count from the bottom.
    const size_t row = static_cast<size_t>(width) * 4;
    // Swaps rows from both ends inward: with 4 rows, 0 with 3 and 1 with 2; with 5, the middle row
    // stays where it is.
    for (size_t top = 0, bottom = static_cast<size_t>(height) - 1; top < bottom; ++top, --bottom) {
      std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(top * row),
                       rgba.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                       rgba.begin() + static_cast<std::ptrdiff_t>(bottom * row));
    }
    return rgba;
  }

  void prepareBlend(std::span<const BlendPart> parts) override {
    // mixed_ goes to GL as four bytes a pixel in the order red, green, blue, alpha, so the
    // kRgbaBytes layout given here has to agree with the upload's.
    mixParts(parts, kRgbaBytes, mix_, mixed_);
    upload(kColoursUnit, textures_[kColoursUnit], kWidth, kHeight, GL_RGBA_INTEGER,
           GL_UNSIGNED_BYTE, mixed_.data());
    // Auto counts as a possible CRT look: the variant is chosen only in draw(), and by then the
    // light must be in its texture.
    if (asked_ != Look::Sharp) {
      // The CRT look mixes the parts' light at the tube's gamma, as the screen's light adds up.
      blendLight_.assign(pc::kVideoBytes * 3, 0.0f);
      for (const BlendPart& part : parts) {
        // light_ serves as scratch space, overwritten by each part; uploadPalette() refills it
        // before uploading it.
        linearPaletteOf(part.dac, light_);
        // A part weighing half of kWhole has share 0.5, so a pixel lit 1.0 in it and 0.0 in the
        // other half ends at 0.5. The shares add up to full light only if the weights add up to
        // kWhole.
        const float share = static_cast<float>(part.weight) / PixelMix::kWhole;
        for (size_t i = 0; i < pc::kVideoBytes; ++i) {
          // Three floats an entry: index 7 reads light_[21] to light_[23].
          const size_t entry = 3 * size_t{part.pixels[i]};
          for (size_t ch = 0; ch < 3; ++ch) blendLight_[3 * i + ch] += share * light_[entry + ch];
        }
      }
      upload(kLightColoursUnit, textures_[kLightColoursUnit], kWidth, kHeight, GL_RGB, GL_FLOAT,
             blendLight_.data());
    }
    source_ = 1;
  }

  void show() override {
    draw();
    SDL_GL_SwapWindow(window_);
  }

  // Draws what prepare() readied into the drawable's back buffer.
  void draw() {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    const PixelRect rect = pictureRect(width, height);
    const Prescale prescale = prescaleFor(rect, kMaxSide);
    // Comes before the uniforms below, as variant_ decides uLook; a resize can therefore change
    // the look without a new prepare.
    chooseVariant(width, height);
    gl_.Viewport(0, 0, width, height);
    // The bars are black whatever the palette's entry 0 is.
    gl_.ClearColor(0, 0, 0, 1);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    if (rect.w > 0 && rect.h > 0) {
      // Layout counts y from the top, GL from the bottom: in a drawable 1000 high, a picture at y
      // 100 and 700 high starts at 1000 - 100 - 700 = 200.
      gl_.Viewport(rect.x, height - rect.y - rect.h, rect.w, rect.h);
      gl_.Uniform4i(rectAt_, rect.x, rect.y, rect.w, rect.h);
      gl_.Uniform1i(heightAt_, height);
      gl_.Uniform2i(prescaleAt_, prescale.x, prescale.y);
      gl_.Uniform1i(lookAt_, variant_ == LookVariant::Sharp ? 0 : 1);
      gl_.Uniform1i(sourceAt_, source_);
      // One triangle with no vertex data behind it; the vertex shader has to make the corners by
      // itself.
      gl_.DrawArrays(GL_TRIANGLES, 0, 3);
    }
  }

  [[nodiscard]] bool waitsForVblank() const override {
    // A rasteriser on the processor swaps at once whatever it is asked.
    return !software_ && SDL_GL_GetSwapInterval() == 1;
  }

  [[nodiscard]] std::string name() const override { return "OpenGL (" + renderer_ + ")"; }

 private:
  static constexpr int kMaxSide = 16'384;

  // Returns 0 on failure, which GL never gives as a shader's name, after logging up to 1023
  // characters of the compiler's message.
  GLuint compile(GLenum kind, const std::string& version, std::span<const unsigned char> body) {
    const std::string source =
        version + std::string(reinterpret_cast<const char*>(body.data()), body.size());
    const GLchar* text = source.c_str();
    const GLuint shader = gl_.CreateShader(kind);
    // With null for the lengths, GL reads the text up to its terminating zero, which c_str()
    // supplies.
    gl_.ShaderSource(shader, 1, &text, nullptr);
    gl_.CompileShader(shader);
    GLint compiled = GL_FALSE;
    gl_.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;
    std::array<GLchar, 1024> log{};
    gl_.GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    SDL_LogWarn(SDL_LOG_CATEGORY_RENDER, "the picture's shader: %s", log.data());
    gl_.DeleteShader(shader);
    return 0;
  }

  void makeTextures() {
    gl_.GenTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    const auto make = [&](int unit, GLint format, int w, int h, GLenum layout, GLenum type) {
      gl_.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      gl_.BindTexture(GL_TEXTURE_2D, textures_[static_cast<size_t>(unit)]);
      // Integer textures can't be filtered, and the default minifying filter expects mipmaps that
      // are never made. Without nearest filtering the textures would be incomplete and sample as
      // nothing useful.
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      // Storage only, with null data; upload() later replaces the contents, so its sizes and
      // formats must match those given here.
      gl_.TexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, layout, type, nullptr);
    };
    make(kIndicesUnit, GL_R8UI, kWidth, kHeight, GL_RED_INTEGER, GL_UNSIGNED_BYTE);
    make(kPaletteUnit, GL_RGBA8UI, kColours, 1, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE);
    make(kLightUnit, GL_RGB32F, kColours, 1, GL_RGB, GL_FLOAT);
    make(kColoursUnit, GL_RGBA8UI, kWidth, kHeight, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE);
    make(kLightColoursUnit, GL_RGB32F, kWidth, kHeight, GL_RGB, GL_FLOAT);
  }

  void upload(int unit, GLuint texture, int w, int h, GLenum layout, GLenum type,
              const void* data) {
    gl_.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    gl_.BindTexture(GL_TEXTURE_2D, texture);
    gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, layout, type, data);
  }

  // The palette twice: its 8-bit colours, as the sharp look shows them, and their light.
  void uploadPalette(std::span<const uint8_t, 768> dac) {
    const RgbPalette rgb = rgbPaletteOf(dac);
    std::array<uint8_t, kColours * 4> bytes{};
    for (size_t k = 0; k < kColours; ++k) {
      // Widens three bytes to four: entry 2 is copied from bytes 6 to 8 into bytes 8 to 10, and
      // byte 11 becomes the opaque alpha.
      std::copy_n(rgb.begin() + static_cast<std::ptrdiff_t>(3 * k), 3, bytes.begin() + 4 * k);
      bytes[4 * k + 3] = 255;
    }
    upload(kPaletteUnit, textures_[kPaletteUnit], kColours, 1, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE,
           bytes.data());
    if (asked_ != Look::Sharp) {
      linearPaletteOf(dac, light_);
      upload(kLightUnit, textures_[kLightUnit], kColours, 1, GL_RGB, GL_FLOAT, light_.data());
    }
  }

  // The variant for a drawable of width x height, its constants handed to the shader when it
  // changes.
  void chooseVariant(int width, int height) {
    const LookVariant variant = chooseLook(width, height, asked_);
    // Uniforms keep their values in the program, so they are sent only on a change. variant_
    // starts as Sharp, which needs no constants, so returning early on a first sharp draw leaves
    // nothing unset.
    if (variant == variant_) return;
    variant_ = variant;
    if (variant == LookVariant::Sharp) return;
    const CrtParameters p = crtParameters(variant);
    const auto set = [&](const char* name, double value) {
      gl_.Uniform1f(gl_.GetUniformLocation(program_, name), static_cast<float>(value));
    };
    gl_.Uniform1i(gl_.GetUniformLocation(program_, "uScanlines"), p.scanlines);
    gl_.Uniform1i(gl_.GetUniformLocation(program_, "uMask"), static_cast<int>(p.mask));
    set("uBlurWidth", p.blurWidth);
    set("uSigmaDark", p.sigmaDark);
    set("uSigmaBright", p.sigmaBright);
    set("uMaskDark", p.maskDark);
    set("uSlotDark", p.slotDark);
    set("uBeamGain", p.beamGain);
    set("uMaskGain", p.maskGain);
  }

  void release() {
    // GL deletes objects from whichever context is current, so this one is made current first.
    // After a failed build() some names are still 0, which the texture and vertex array deletions
    // ignore.
    context_->makeCurrent();
    gl_.DeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    gl_.DeleteVertexArrays(1, &vertexArray_);
    if (program_ != 0) gl_.DeleteProgram(program_);
  }

  SDL_Window* window_;
  std::unique_ptr<Context> context_;
  Gl gl_;
  std::string renderer_;
  bool software_ = false;
  GLuint program_ = 0;
  GLuint vertexArray_ = 0;
  Look asked_;
  LookVariant variant_ = LookVariant::Sharp;
  // By unit: indices, palette, its light, a blend's colours and their light.
  std::array<GLuint, kUnits> textures_{};
  GLint rectAt_ = -1;
  GLint heightAt_ = -1;
  GLint prescaleAt_ = -1;
  GLint lookAt_ = -1;
  GLint sourceAt_ = -1;
  int source_ = 0;               // 0: the indices through the palette; 1: a blend's colours
  std::vector<uint32_t> mixed_;  // a blend's parts in colour, then the mix
  PixelMix mix_;
  LinearPalette light_{};
  std::vector<float> blendLight_;  // a blend's light, three floats a pixel
};

}  // namespace

// Looks for known rasterisers anywhere in the renderer's name, whatever the case: "llvmpipe (LLVM,
// 256 bits)" matches, a graphics card's name normally doesn't.
bool drawsOnProcessor(std::string_view renderer) {
  std::string lower(renderer);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const std::string_view software :
       {"llvmpipe", "softpipe", "software", "swr", "gdi generic"}) {
    if (lower.find(software) != std::string::npos) return true;
  }
  return false;
}

std::string lookWithoutGl(Look asked, int width, int height) {
  const LookVariant variant = chooseLook(width, height, asked);
  if (variant == LookVariant::Sharp) return asked == Look::Auto ? "sharp (auto)" : "sharp";
  const std::string wanted(nameOf(variant));
  if (asked == Look::Auto) {
    return "sharp (auto: " + wanted +
           " needs GL on a graphics card; on the processor it takes longer than a refresh; "
           "--look crt draws it there all the same)";
  }
  return "sharp (" + wanted + " needs GL 3.3 or GL ES 3.0, and no such context could be made)";
}

// Software lets GL be tried on the processor because the CRT look was asked for, Off spares
// loading it, and Card is the answer wherever nothing speaks against it. SDL's video must already
// be running, since the driver's name is null before that.
GlReach glReach(bool crtAsked) {
#if defined(UVRA_WINDOW_X11)
  // An X server with neither of the direct-rendering extensions (a virtual server, a remote
  // display) leaves GL to a rasteriser on the processor; that is known from the server before
  // any GL is loaded, which costs a hundred milliseconds of start and tens of megabytes.
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") {
    // A connection of its own, closed before the answer is given. If it can't be opened, nothing
    // is known against GL and the answer stays Card.
    Display* display = XOpenDisplay(nullptr);
    if (display != nullptr) {
      int opcode = 0;
      int event = 0;
      int error = 0;
      const bool direct = XQueryExtension(display, "DRI3", &opcode, &event, &error) != 0 ||
                          XQueryExtension(display, "DRI2", &opcode, &event, &error) != 0;
      XCloseDisplay(display);
      if (!direct) return crtAsked ? GlReach::Software : GlReach::Off;
    }
  }
#endif
  return GlReach::Card;
}

std::unique_ptr<Presenter> makeGlPresenter(SDL_Window* window, bool vsync, bool software,
                                           Look asked) {
  // SDL fixes at creation whether a window can carry GL, so a window made without the flag is
  // turned down here.
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0) return nullptr;
  std::unique_ptr<Context> context = makeContext(window);
  if (!context) return nullptr;
  Gl gl;
  // On this and the later early returns the context is deleted by its owner, leaving the window
  // free for another presenter.
  if (!gl.load()) return nullptr;
  const auto* named = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
  const std::string renderer = named != nullptr ? named : "unnamed";
  const bool onProcessor = drawsOnProcessor(renderer);
  // The renderer's name can only be asked of a live context, so a processor rasteriser that
  // glReach() didn't foresee is caught here, unless the caller accepts one.
  if (onProcessor && !software) return nullptr;
  // Applies to the current context, so it has to follow makeContext(). The result isn't checked
  // here; waitsForVblank() reads back what took hold.
  SDL_GL_SetSwapInterval(vsync ? 1 : 0);
  auto presenter =
      std::make_unique<GlPresenter>(window, std::move(context), gl, renderer, onProcessor, asked);
  if (!presenter->build()) return nullptr;
  return presenter;
}

}  // namespace host
