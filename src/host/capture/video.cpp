#include "host/capture/video.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#include "host/shared/colour.h"
#include "host/shared/stop_request.h"

extern char** environ;

namespace host {
namespace {

// After a stop: how long ffmpeg has to end once its input is closed, and once asked with SIGTERM
// to write what it has.
constexpr std::chrono::milliseconds kInputEndGrace{300};
constexpr std::chrono::milliseconds kTermGrace{5'000};
// Room on a disk below which ffmpeg failing to write is the disk being full: less than a few
// frames of a video.
constexpr uint64_t kFullDisk = 1 << 20;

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

// ffmpeg's arguments for a recording of raw frames of the scale's size at rate into path.
std::vector<std::string> ffmpegArguments(const std::string& path, const VideoSettings& settings,
                                         const CaptureScale& scale, const FrameRate& rate) {
  std::vector<std::string> args = {
      "ffmpeg",      "-hide_banner",
      "-nostats",    "-loglevel",
      "error",       "-y",
      "-f",          "rawvideo",
      "-pix_fmt",    "bgr0",
      "-video_size", std::to_string(scale.width()) + "x" + std::to_string(scale.height()),
      "-framerate",  rate.fraction(),
      "-i",          "pipe:0"};
  const VideoFormat format = settings.format;
  if (settings.lossless && format == VideoFormat::Mkv) {
    // FFV1, the archives' lossless codec, keeps the RGB as it is; every frame a key frame, so
    // that any frame decodes on its own.
    args.insert(args.end(), {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "4", "-slicecrc",
                             "1", "-pix_fmt", "bgr0"});
  } else if (settings.lossless) {
    // The one lossless codec MP4 players know: H.264 in RGB (High 4:4:4) at quantiser 0, with no
    // conversion to YUV to round the colours.
    args.insert(args.end(),
                {"-c:v", "libx264rgb", "-qp", "0", "-preset", "veryfast", "-pix_fmt", "rgb24"});
  } else if (format == VideoFormat::Webm) {
    args.insert(args.end(), {"-c:v", "libvpx-vp9", "-crf", "30", "-b:v", "0", "-row-mt", "1",
                             "-deadline", "good", "-cpu-used", "4"});
  } else {
    args.insert(args.end(), {"-c:v", "libx264", "-crf", "18", "-tune", "animation"});
  }
  if (format != VideoFormat::Webm && !(settings.lossless && format == VideoFormat::Mkv)) {
    // H.264's encoder by default keeps frames for one and a half threads a core and a 40-frame
    // look-ahead: 400 MB on a 15-core machine, from the first second on. Four threads and 20
    // frames keep it to half that at the same speed, whatever the machine.
    args.insert(args.end(), {"-threads", "4", "-rc-lookahead", "20"});
  }
  if (!settings.lossless) {
    // Every player takes 4:2:0.
    args.insert(args.end(), {"-pix_fmt", "yuv420p"});
  }
  if (format == VideoFormat::Mp4) {
    // A timescale of the rate's numerator makes every frame's time exact (MP4's default would
    // round); Matroska and WebM always count milliseconds, which ffmpeg rounds to the nearest.
    args.insert(args.end(), {"-movflags", "+faststart", "-video_track_timescale",
                             std::to_string(rate.numerator)});
  }
  // The file: prefix keeps ffmpeg from reading the name as an option or a protocol.
  args.push_back("file:" + path);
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
    // Written only when poll says there is room, so a write never blocks past a stop.
    ::fcntl(input_.get(), F_SETFL, ::fcntl(input_.get(), F_GETFL) | O_NONBLOCK);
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

  enum class Written { All, Closed, Stopped };

  // Writes all of bytes, unless ffmpeg closes its input or a stop comes first; an ffmpeg that
  // stops reading holds the show only until a stop.
  [[nodiscard]] Written write(std::span<const std::byte> bytes) {
    const SigpipeIgnored quiet;
    while (!bytes.empty()) {
      if (waitUntilReady(input_.get(), POLLOUT) == Readiness::Stopped) return Written::Stopped;
      const ssize_t n = ::write(input_.get(), bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        if (errno == EPIPE) return Written::Closed;
        fail("cannot hand a frame to ffmpeg", errno);
      }
      bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return Written::All;
  }

  // Closes ffmpeg's input and waits for it to end; returns an empty string, or how it failed
  // with its last message. After a stop it waits only a moment for ffmpeg to finish the file,
  // then ends it, so that an ffmpeg which no longer reads can't hold the show.
  [[nodiscard]] std::string finish() {
    input_.reset();
    if (pid_ < 0) return outcome_;
    const int status = waitForExit();
    pid_ = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return outcome_;
    outcome_ = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                 : "ended by signal " + std::to_string(WTERMSIG(status));
    const std::string message = lastMessage();
    if (!message.empty()) outcome_ += ": " + message;
    return outcome_;
  }

 private:
  // Waits for ffmpeg to end and gives its status. After a stop it waits a moment for ffmpeg to
  // end on the end of its input; then sends SIGTERM, on which ffmpeg writes what it has and ends
  // (an ffmpeg that no longer reads gets no further); then SIGKILL.
  int waitForExit() {
    int status = 0;
    while (!stopRequested()) {
      if (::waitpid(pid_, &status, 0) == pid_ || errno != EINTR) return status;
    }
    struct Step {
      int signal;  // 0: none
      std::chrono::milliseconds grace;
    };
    constexpr Step kSteps[] = {{0, kInputEndGrace}, {SIGTERM, kTermGrace}, {SIGKILL, {}}};
    for (const Step& step : kSteps) {
      if (step.signal != 0) ::kill(-pid_, step.signal);  // its whole process group
      const auto deadline = std::chrono::steady_clock::now() + step.grace;
      do {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      } while (std::chrono::steady_clock::now() < deadline);
    }
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }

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

VideoCapture::VideoCapture(const std::string& path, CaptureScale scale,
                           const VideoSettings& settings)
    : path_(path),
      stretch_(settings.stretch),
      scaler_(scale.colourScaler()),
      pixels_(size_t{scale.width()} * scale.height()) {
  if (settings.look == Look::Crt) crt_ = std::make_unique<CrtFrame>(scale);
  const std::optional<std::string> ffmpeg = findProgram("ffmpeg");
  if (!ffmpeg) {
    throw std::runtime_error("cannot record the video " + path +
                             ": ffmpeg is not installed (not found on PATH); install ffmpeg, or "
                             "capture to a .gif or a folder of PNGs");
  }
  // Fail now, not after the show, when the file can't be made; ffmpeg writes over the hidden
  // name, which keeps the extension it reads the format from.
  staged_ = std::make_unique<StagedOutput>(path, StagedOutput::Kind::File, "the video");
  if (const int fd = staged_->releaseFd(); fd >= 0) ::close(fd);
  const FrameRate rate = settings.rate.value_or(refreshRate());
  ffmpeg_ = std::make_unique<FfmpegProcess>(
      *ffmpeg, ffmpegArguments(staged_->path(), settings, scale, rate));
  if (settings.rate) {
    paced_ = std::make_unique<PacedDisplay>(
        rate, settings.sampling,
        [this](uint64_t frame, pc::Picoseconds, const Sample& sample,
               const DisplaySampler& sampler) { write(frame, sample, sampler); },
        stretch_.from, stretch_.to);
    // A blend's refreshes go into the running sum as they end, so that a slow rate holds
    // only the sum however many refreshes a frame mixes.
    paced_->setFold([this](uint64_t frame, const HeldRefresh& refresh, pc::Picoseconds time,
                           pc::Picoseconds interval) {
      auto [mix, started] = mixes_.try_emplace(frame);
      if (started) {
        mix->second = std::move(spareMix_);
        mix->second.start(pixels_.size());
      }
      write(refresh.frame(), false);
      mix->second.add(pixels_, Sample::weightIn(time, interval, PixelMix::kWhole));
    });
  }
}

VideoCapture::~VideoCapture() = default;

void VideoCapture::refresh(const pc::Frame& drawn) {
  // A beam frame whose rows have DACs of their own goes through one DAC, as the sampler keeps it.
  const pc::Frame frame = withSingleDac(drawn, single_);
  if (paced_) {
    paced_->refresh(frame);
  } else if (stretch_.holds(frame.time)) {
    write(frame);
  }
  noteProgress(pc::refreshStart(frame.number + 1));
}

void VideoCapture::write(const pc::Frame& frame, bool sent) {
  if (crt_) {
    crt_->draw(frame, pixels_);
  } else {
    scaler_.draw(frame.pixels, colourTableOf(frame.dac, kXrgb8888), pixels_.data(),
                 static_cast<size_t>(scaler_.rect().w));
  }
  if (sent) send();
}

void VideoCapture::write(uint64_t frame, const Sample& sample, const DisplaySampler& sampler) {
  PixelMix mix = std::move(spareMix_);
  if (const auto folded = mixes_.find(frame); folded != mixes_.end()) {
    mix = std::move(folded->second);
    mixes_.erase(folded);
  }
  if (sample.shares.size() <= 1) {
    write(sampler.refresh(sample.refresh).frame());
    return;
  }
  // Each refresh in RGB through the colour seam, weighed in PixelMix's 65,536ths of the interval;
  // those folded already are in the sum.
  const std::vector<uint32_t> weights = sample.weightsIn(PixelMix::kWhole);
  if (sample.folded == 0) mix.start(pixels_.size());
  for (size_t i = sample.folded; i < sample.shares.size(); ++i) {
    write(sampler.refresh(sample.shares[i].refresh).frame(), false);
    mix.add(pixels_, weights[i]);
  }
  mix.finish(pixels_);
  spareMix_ = std::move(mix);
  send();
}

std::string VideoCapture::failure(const std::string& why, const std::string& otherwise) const {
  // ffmpeg names the hidden file it writes: the user knows the recording by its own name.
  std::string told = why;
  for (size_t at = told.find(staged_->path()); at != std::string::npos;
       at = told.find(staged_->path(), at + path_.size())) {
    told.replace(at, staged_->path().size(), path_);
  }
  // A disk that is full or failing is said as the system says it, not in ffmpeg's words; a
  // disk full before the file's header (which ffmpeg tells only as its output failing to
  // start) by the room left on it.
  for (const int error : {ENOSPC, EDQUOT, EFBIG, EIO, EROFS}) {
    if (told.find(std::strerror(error)) != std::string::npos) {
      return "cannot write the video " + path_ + ": " + std::strerror(error);
    }
  }
  struct statvfs disk {};
  if (::statvfs(staged_->path().c_str(), &disk) == 0 &&
      uint64_t{disk.f_bavail} * disk.f_frsize < kFullDisk) {
    return "cannot write the video " + path_ + ": " + std::strerror(ENOSPC);
  }
  return otherwise + " " + path_ + " (" + told + ")";
}

void VideoCapture::send() {
  const FfmpegProcess::Written written = ffmpeg_->write(std::as_bytes(std::span(pixels_)));
  if (written == FfmpegProcess::Written::Stopped) return;  // the show ends at this refresh
  if (written == FfmpegProcess::Written::Closed) {
    const std::string why = ffmpeg_->finish();
    throw std::runtime_error(
        failure(why.empty() ? "it closed its input" : why, "ffmpeg stopped taking frames for"));
  }
  countFrame();
}

void VideoCapture::finish() {
  endProgress();
  const std::string why = ffmpeg_->finish();
  if (framesRecorded() == 0) {
    staged_->discard();  // nothing of the show to keep: no file is left
    return;
  }
  if (!why.empty()) throw std::runtime_error(failure(why, "ffmpeg could not record"));
  staged_->commit();
}

}  // namespace host
