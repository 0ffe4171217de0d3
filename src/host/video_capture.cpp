#include "host/video_capture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "host/png_writer.h"

extern char** environ;

namespace host {
namespace {

// The display's refresh rate as a fraction: 25.175 MHz over 800 x 449 dots.
constexpr std::string_view kFrameRate = "25175000/359200";

// Where name is found on PATH (as a shell would look; /usr/bin:/bin without a PATH), if anywhere.
std::optional<std::string> findProgram(std::string_view name) {
  const char* variable = std::getenv("PATH");
  const std::string_view path = variable != nullptr ? variable : "/usr/bin:/bin";
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find(':', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view folder = path.substr(start, end - start);
    std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/";
    candidate += name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

// ffmpeg's arguments for a recording of raw frames of the scale's size into path.
std::vector<std::string> ffmpegArguments(const std::string& path, VideoFormat format,
                                         const CaptureScale& scale) {
  std::vector<std::string> args = {
      "ffmpeg",      "-hide_banner",
      "-nostats",    "-loglevel",
      "error",       "-y",
      "-f",          "rawvideo",
      "-pix_fmt",    "rgb24",
      "-video_size", std::to_string(scale.width()) + "x" + std::to_string(scale.height()),
      "-framerate",  std::string(kFrameRate),
      "-i",          "pipe:0"};
  if (format == VideoFormat::Webm) {
    args.insert(args.end(), {"-c:v", "libvpx-vp9", "-crf", "30", "-b:v", "0", "-row-mt", "1",
                             "-deadline", "good", "-cpu-used", "4"});
  } else {
    args.insert(args.end(), {"-c:v", "libx264", "-crf", "18", "-tune", "animation"});
    if (format == VideoFormat::Mp4) {
      args.insert(args.end(), {"-movflags", "+faststart"});
    }
  }
  // Every player takes 4:2:0; the file: prefix keeps ffmpeg from reading the name as an option
  // or a protocol.
  args.insert(args.end(), {"-pix_fmt", "yuv420p", "file:" + path});
  return args;
}

// A file descriptor with one owner.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~UniqueFd() { reset(); }
  [[nodiscard]] int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// SIGPIPE ignored for its lifetime, so that a pipe whose reader is gone fails with EPIPE.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous_);
  }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;
  ~SigpipeIgnored() { ::sigaction(SIGPIPE, &previous_, nullptr); }

 private:
  struct sigaction previous_ {};
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

// An ffmpeg child reading frames from a pipe. Its messages go to a scratch file, shown only when
// it fails; it runs in a process group of its own, so that Ctrl-C at the terminal ends the show
// (which then closes the pipe and lets ffmpeg finish the file) and not ffmpeg under it.
class FfmpegProcess {
 public:
  FfmpegProcess(const std::string& program, const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) fail("cannot make a pipe for ffmpeg", errno);
    UniqueFd readEnd(fds[0]);
    input_.reset(fds[1]);
    errors_.reset(std::tmpfile());
    if (!errors_) fail("cannot make a scratch file for ffmpeg's messages", errno);

    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, readEnd.get(), STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ::fileno(errors_.get()), STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    const int result =
        ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
      pid_ = -1;
      fail("cannot start " + program, result);
    }
  }
  FfmpegProcess(const FfmpegProcess&) = delete;
  FfmpegProcess& operator=(const FfmpegProcess&) = delete;
  ~FfmpegProcess() { static_cast<void>(finish()); }

  // Writes all of bytes; false when ffmpeg no longer reads them.
  [[nodiscard]] bool write(std::span<const uint8_t> bytes) {
    const SigpipeIgnored quiet;
    while (!bytes.empty()) {
      const ssize_t n = ::write(input_.get(), bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EPIPE) return false;
        fail("cannot hand a frame to ffmpeg", errno);
      }
      bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return true;
  }

  // Closes ffmpeg's input and waits for it to end; returns an empty string, or how it failed
  // with its last message.
  [[nodiscard]] std::string finish() {
    input_.reset();
    if (pid_ < 0) return outcome_;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return outcome_;
    outcome_ = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                 : "ended by signal " + std::to_string(WTERMSIG(status));
    const std::string message = lastMessage();
    if (!message.empty()) outcome_ += ": " + message;
    return outcome_;
  }

 private:
  [[noreturn]] static void fail(const std::string& what, int error) {
    throw std::runtime_error(what + ": " + std::strerror(error));
  }

  // The last line ffmpeg wrote to its error output.
  std::string lastMessage() {
    std::string last;
    std::rewind(errors_.get());
    char line[512];
    while (std::fgets(line, sizeof line, errors_.get()) != nullptr) {
      std::string text(line);
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      if (!text.empty()) last = text;
    }
    return last;
  }

  UniqueFd input_;
  std::unique_ptr<std::FILE, FileCloser> errors_;
  pid_t pid_ = -1;
  std::string outcome_;
};

VideoCapture::VideoCapture(const std::string& path, VideoFormat format, CaptureScale scale)
    : path_(path), scale_(scale), rgb_(size_t{pc::kVideoBytes} * 3) {
  const std::optional<std::string> ffmpeg = findProgram("ffmpeg");
  if (!ffmpeg) {
    throw std::runtime_error("cannot record the video " + path +
                             ": ffmpeg is not installed (not found on PATH); install ffmpeg, or "
                             "capture to a .gif or a folder of PNGs");
  }
  // Fail now, not after the show, when the file can't be made; ffmpeg overwrites it.
  if (!std::unique_ptr<std::FILE, FileCloser>(std::fopen(path.c_str(), "wb"))) {
    throw std::runtime_error("cannot write the video " + path + ": " + std::strerror(errno));
  }
  ffmpeg_ = std::make_unique<FfmpegProcess>(*ffmpeg, ffmpegArguments(path, format, scale_));
}

VideoCapture::~VideoCapture() = default;

void VideoCapture::refresh(const pc::Frame& frame) {
  std::array<uint8_t, 768> rgb{};
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = dacTo8Bit(frame.dac[i]);
  uint8_t* to = rgb_.data();
  for (const uint8_t index : frame.pixels) {
    std::memcpy(to, rgb.data() + 3 * size_t{index}, 3);
    to += 3;
  }
  scale_.scale(rgb_, 3, kWholeRefresh, scaled_);
  if (!ffmpeg_->write(scaled_)) {
    const std::string why = ffmpeg_->finish();
    throw std::runtime_error("ffmpeg stopped taking frames for " + path_ + " (" +
                             (why.empty() ? "it closed its input" : why) + ")");
  }
}

void VideoCapture::finish() {
  const std::string why = ffmpeg_->finish();
  if (!why.empty()) throw std::runtime_error("ffmpeg could not record " + path_ + " (" + why + ")");
}

}  // namespace host
