/*
 * Carries the show's calls across to the JavaScript object Module.uvra and brings its answers back
 * as C++ types. Each function in host::page wraps a JavaScript half that passes only numbers and
 * pointers into WebAssembly memory: strings and bytes are copied through buffers the C++ side
 * owns, while finished pictures are lent as views. The sleeping and waiting halves await a
 * promise, which suspends the C++ caller until the page resolves it; the others return at once. No
 * state is kept here, so keys, pause, stop and store live on the page's side.
 */
#include "host/web/page.h"

#include <emscripten.h>

#include <array>

namespace {

// The JavaScript halves, kept to calls of the page's side (Module.uvra, given to the module at
// its creation), where the page's behaviour is written.

EM_ASYNC_JS(void, js_sleep_until, (double dueMs), { await Module.uvra.sleepUntil(dueMs); });

EM_JS(int, js_hidden, (), { return document.hidden ? 1 : 0; });

EM_ASYNC_JS(void, js_wait_until_shown, (), { await Module.uvra.whenShown(); });

// A property the page has not set counts as false, so the answer is 0 until the page sets it.
EM_JS(int, js_stop_requested, (), { return Module.uvra.stopRequested ? 1 : 0; });

// Copies the oldest key's code and key into the two buffers; returns its modifiers (1 Shift,
// 2 Ctrl, 4 Alt), or -1 when no key waits.
EM_JS(int, js_take_key, (char* code, int codeSize, char* key, int keySize), {
  const k = Module.uvra.keys.shift();
  if (!k) return -1;
  stringToUTF8(k.code, code, codeSize);
  stringToUTF8(k.key, key, keySize);
  return (k.shift ? 1 : 0) | (k.ctrl ? 2 : 0) | (k.alt ? 4 : 0);
});

// The array is a view of WebAssembly memory, not a copy, and its length counts bytes, four to a
// pixel. It is built anew at each call because memory growth replaces the buffer and would leave a
// kept view detached.
EM_JS(void, js_present,
      (const uint32_t* rgba, int bytes, int unchanged, double number, double timeUs, double crc), {
        Module.uvra.present(new Uint8ClampedArray(HEAPU8.buffer, rgba, bytes), unchanged != 0,
                            {number, timeUs, crc});
      });

EM_JS(int, js_draws_indices, (), { return Module.uvra.drawsIndices ? 1 : 0; });

// The lengths are fixed here, 320 x 200 indices and 256 x 3 palette bytes, so both pointers must
// have that much behind them.
EM_JS(void, js_present_indices,
      (const uint8_t* indices, const uint8_t* palette, int unchanged, double number, double timeUs,
       double crc),
      {
        Module.uvra.presentIndices(new Uint8Array(HEAPU8.buffer, indices, 64000),
                                   new Uint8Array(HEAPU8.buffer, palette, 768), unchanged != 0,
                                   {number, timeUs, crc});
      });

EM_JS(int, js_paused, (), { return Module.uvra.paused ? 1 : 0; });

EM_ASYNC_JS(void, js_wait_while_paused, (), { await Module.uvra.whenGoingOn(); });

EM_JS(void, js_pause, (), { Module.uvra.pause(); });

// Copies the query string into the buffer (cut to its size); returns its whole length.
EM_JS(int, js_query, (char* text, int size), {
  stringToUTF8(Module.uvra.query, text, size);
  return lengthBytesUTF8(Module.uvra.query);
});

EM_JS(void, js_show_problem, (const char* line), { Module.uvra.problem(UTF8ToString(line)); });

EM_JS(void, js_show_seed, (const char* seed), { Module.uvra.seed = UTF8ToString(seed); });

// -1 stands for no store, which keeps it apart from a store of 0 bytes.
EM_JS(int, js_store_size, (), { return Module.uvra.store ? Module.uvra.store.length : -1; });

EM_JS(void, js_store_copy, (uint8_t * to), { HEAPU8.set(Module.uvra.store, to); });

EM_JS(void, js_show_refresh_period, (double us), { Module.uvra.refreshUs = us; });

EM_JS(void, js_show_keys, (const char* script), { Module.uvra.pressed = UTF8ToString(script); });

// The length goes along because op comes from a string_view, which need not end in a zero byte.
EM_JS(void, js_show_phase, (const char* op, int length, double timeUs, double value),
      { Module.uvra.phase(UTF8ToString(op, length), timeUs, value); });

EM_JS(void, js_trace_line, (const char* line, int length),
      { Module.uvra.trace.push(UTF8ToString(line, length)); });

EM_JS(void, js_show_flash_warning, (const char* line),
      { Module.uvra.flashWarning(UTF8ToString(line)); });

// The local time of day in hundredths of a second since midnight.
EM_JS(int, js_time_of_day, (), { return Module.uvra.timeOfDay(); });

EM_JS(void, js_show_exit, (int code, const char* text),
      { Module.uvra.exit(code, UTF8ToString(text)); });

}  // namespace

namespace host::page {

double nowMs() {
  return emscripten_get_now();
}

void sleepUntil(double dueMs) {
  js_sleep_until(dueMs);
}

bool hidden() {
  return js_hidden() != 0;
}

void waitUntilShown() {
  js_wait_until_shown();
}

bool stopRequested() {
  return js_stop_requested() != 0;
}

std::optional<PageKey> takeKey() {
  // DOM codes and key names are short ASCII words; a longer one is cut, which no mapping needs.
  std::array<char, 32> code{};
  std::array<char, 32> key{};
  const int modifiers = js_take_key(code.data(), static_cast<int>(code.size()), key.data(),
                                    static_cast<int>(key.size()));
  // Only a negative result means an empty queue: 0 is a key without modifiers, and 5 (1 + 4) is
  // one with Shift and Alt.
  if (modifiers < 0) return std::nullopt;
  return PageKey{code.data(), key.data(), (modifiers & 1) != 0, (modifiers & 2) != 0,
                 (modifiers & 4) != 0};
}

// The 64-bit figures cross as doubles, which JavaScript takes as plain numbers and which are exact
// up to 2^53.
void present(std::span<const uint32_t> rgba, bool unchanged, const RefreshInfo& info) {
  js_present(rgba.data(), static_cast<int>(rgba.size_bytes()), unchanged ? 1 : 0,
             static_cast<double>(info.number), static_cast<double>(info.timeUs),
             static_cast<double>(info.crc));
}

bool drawsIndices() {
  return js_draws_indices() != 0;
}

// The spans' sizes are not passed on: the caller must give at least 64,000 indices and 768 palette
// bytes.
void presentIndices(std::span<const uint8_t> indices, std::span<const uint8_t> palette,
                    bool unchanged, const RefreshInfo& info) {
  js_present_indices(indices.data(), palette.data(), unchanged ? 1 : 0,
                     static_cast<double>(info.number), static_cast<double>(info.timeUs),
                     static_cast<double>(info.crc));
}

bool paused() {
  return js_paused() != 0;
}

void waitWhilePaused() {
  js_wait_while_paused();
}

void pause() {
  js_pause();
}

std::string query() {
  std::string text(256, '\0');
  const int length = js_query(text.data(), static_cast<int>(text.size()));
  // The terminating zero needs a byte too, so 255 bytes fit the first buffer, while 256 are cut
  // and fetched again into 257.
  if (static_cast<size_t>(length) >= text.size()) {
    text.assign(static_cast<size_t>(length) + 1, '\0');
    js_query(text.data(), static_cast<int>(text.size()));
  }
  // Drops the terminating zero and the unused rest of the buffer.
  text.resize(static_cast<size_t>(length));
  return text;
}

void showProblem(const std::string& line) {
  js_show_problem(line.c_str());
}

void showSeed(const std::string& seed) {
  js_show_seed(seed.c_str());
}

std::optional<std::vector<uint8_t>> store() {
  const int size = js_store_size();
  if (size < 0) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // An empty store skips the copy and comes back as an empty vector, not as nullopt.
  if (size > 0) js_store_copy(bytes.data());
  return bytes;
}

void showRefreshPeriod(double microseconds) {
  js_show_refresh_period(microseconds);
}

void showKeys(const std::string& script) {
  js_show_keys(script.c_str());
}

void showPhase(std::string_view op, uint64_t timeUs, int64_t value) {
  js_show_phase(op.data(), static_cast<int>(op.size()), static_cast<double>(timeUs),
                static_cast<double>(value));
}

void showFlashWarning(const std::string& line) {
  js_show_flash_warning(line.c_str());
}

void traceLine(const std::string& line) {
  js_trace_line(line.data(), static_cast<int>(line.size()));
}

pc::TimeOfDay timeOfDay() {
  const int t = js_time_of_day();
  // For example, 4,530,625 hundredths give 12 hours, 755 % 60 = 35 minutes, 45,306 % 60 = 6
  // seconds and 25 hundredths.
  return {static_cast<uint8_t>(t / 360'000), static_cast<uint8_t>(t / 6'000 % 60),
          static_cast<uint8_t>(t / 100 % 60), static_cast<uint8_t>(t % 100)};
}

// The text crosses as a C string, so a zero byte within console would end it there.
void showExit(int code, const std::string& console) {
  js_show_exit(code, console.c_str());
}

}  // namespace host::page
