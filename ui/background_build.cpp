#include "ui/background_build.h"

#include <QMetaObject>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "pipeline/build_database.h"
#include "pipeline/build_messages.h"
#include "window_model/install_command_failures.h"

namespace ui {

namespace {

// "<table>을(를) 설치 프로그램에 넘깁니다..": the status while the install command of `table`
// starts.
std::string HandingOver(const std::string& table) {
  return table + "을(를) 설치 프로그램에 넘깁니다..";
}

}  // namespace

// The services and the list view that the worker sees: each hands its call to the window's
// thread, or to the caller's service with the stop request in mind.
class BackgroundBuild::Forwarder final : public platform::Messages,
                                         public platform::StatusLine,
                                         public platform::Clock,
                                         public platform::ProgramLauncher,
                                         public pipeline::DocumentListView {
 public:
  explicit Forwarder(BackgroundBuild& build) : build_(build) {}

  void Show(const std::string& text, const std::string& title,
            platform::MessageIcon icon) override {
    build_.Ask([&] { build_.window_.messages.Show(text, title, icon); });
  }
  std::string InputBox(const std::string& prompt, const std::string& title,
                       const std::string& proposed) override {
    std::string answer;
    build_.Ask([&] { answer = build_.window_.messages.InputBox(prompt, title, proposed); });
    return answer;
  }

  void ShowStatus(const std::string& text) override {
    // A text the status line shows already is not posted again: the build says "압축합니다.."
    // for every piece, and each post wakes the window's thread.
    if (text == last_status_) return;
    last_status_ = text;
    build_.Post([this, text] { build_.window_.status.ShowStatus(text); });
  }

  platform::LocalTime Now() override { return build_.base_.clock.Now(); }
  void Sleep(std::chrono::milliseconds duration) override {
    // A stopped build does not wait between two starts of the install command.
    if (!build_.control_.cancelled()) build_.base_.clock.Sleep(duration);
  }

  base::Status Start(const std::string& program, const std::vector<std::string>& arguments,
                     const platform::EnvironmentVariables& environment) override {
    if (build_.control_.cancelled()) {
      return base::Status::Failed("the build was stopped before " + program + " was started");
    }
    if (arguments.empty()) return build_.base_.launcher.Start(program, arguments, environment);
    // The last argument names the table, by a path of this system or a Windows one (under Wine).
    const std::string table = window_model::TableName(arguments.back());
    // The hand-off's pauses come between these starts: say which table goes now.
    ShowStatus(HandingOver(table));
    if (!build_.window_.watch) return build_.base_.launcher.Start(program, arguments, environment);
    return build_.base_.launcher.StartWatched(
        program, arguments, environment,
        build_.window_.watch(table, window_model::StartedProgram(program, arguments)));
  }

  void ResetRegisteredSizes() override {
    build_.Post([this] { build_.window_.view.ResetRegisteredSizes(); });
  }
  void ShowRegisteredSize(std::size_t index, std::int32_t size) override {
    build_.Post([this, index, size] { build_.window_.view.ShowRegisteredSize(index, size); });
  }
  void ShowProgress(std::uint64_t done, std::uint64_t total) override {
    // Only the latest figures matter: one post at a time carries whatever is latest when it runs.
    bool post = false;
    {
      const std::lock_guard lock(build_.mutex_);
      build_.progress_done_ = done;
      build_.progress_total_ = total;
      post = !build_.progress_posted_;
      build_.progress_posted_ = true;
    }
    if (!post) return;
    build_.Post([this] {
      std::uint64_t latest_done = 0;
      std::uint64_t latest_total = 0;
      {
        const std::lock_guard lock(build_.mutex_);
        latest_done = build_.progress_done_;
        latest_total = build_.progress_total_;
        build_.progress_posted_ = false;
      }
      build_.window_.view.ShowProgress(latest_done, latest_total);
    });
  }

 private:
  BackgroundBuild& build_;
  std::string last_status_;  // of the worker's thread
};

BackgroundBuild::BackgroundBuild(pipeline::DocumentBatch batch, pipeline::AppState state,
                                 tables::PartsIdCounter& parts_ids, platform::Services& services,
                                 Window window, QObject* parent)
    : QObject(parent),
      batch_(std::move(batch)),
      state_(std::move(state)),
      parts_ids_(parts_ids),
      base_(services),
      window_(std::move(window)),
      forwarder_(std::make_unique<Forwarder>(*this)) {
  state_.list_view = forwarder_.get();
  services_.emplace(platform::ReplaceServices(services, {.messages = forwarder_.get(),
                                                         .status = forwarder_.get(),
                                                         .clock = forwarder_.get(),
                                                         .launcher = forwarder_.get()}));
}

BackgroundBuild::~BackgroundBuild() {
  Cancel();
  if (worker_.joinable()) worker_.join();
}

base::Status BackgroundBuild::Start() {
  running_ = true;
  try {
    worker_ = std::thread([this] { Run(); });
  } catch (const std::system_error& e) {
    running_ = false;
    return base::Status::ToolFailed("변환을 시작할 수 없습니다 (" + e.code().message() + ")");
  }
  return base::Status::Ok();
}

void BackgroundBuild::Cancel() {
  {
    const std::lock_guard lock(mutex_);
    control_.Cancel();
  }
  answered_.notify_all();
}

void BackgroundBuild::Run() {
  // An exception that left this thread would end the process: it is a failed build, shown as one.
  // Its tables are gone with the stack that held them.
  try {
    result_ = pipeline::BuildDatabase(batch_, state_, parts_ids_, *services_, &control_);
  } catch (const std::exception& e) {
    result_ = ExceptionEnded(e.what());
  } catch (...) {
    result_ = ExceptionEnded("알 수 없는 예외");
  }
  // Queued behind everything the build showed.
  Post([this] {
    if (worker_.joinable()) worker_.join();
    running_ = false;
    emit Finished();
  });
}

base::Status BackgroundBuild::ExceptionEnded(const std::string& reason) {
  try {
    forwarder_->ShowStatus(std::string(pipeline::build_messages::kFailed));
    forwarder_->Show(pipeline::build_messages::BuildAborted(reason), platform::kErrorTitle,
                     platform::MessageIcon::kStop);
  } catch (...) {
    return base::Status::Failed("the build ended: " + reason + " (not shown)");
  }
  return base::Status::Failed("the build ended: " + reason);
}

void BackgroundBuild::Post(std::function<void()> call) {
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

bool BackgroundBuild::Ask(const std::function<void()>& call) {
  struct Request {
    bool started = false;
    bool done = false;
    bool abandoned = false;
  };
  auto request = std::make_shared<Request>();
  {
    const std::lock_guard lock(mutex_);
    if (control_.cancelled()) return false;
  }
  Post([this, request, &call] {
    {
      const std::lock_guard lock(mutex_);
      // Not shown once the build is stopping: the worker drops it.
      if (request->abandoned || control_.cancelled()) return;
      request->started = true;
    }
    call();
    {
      const std::lock_guard lock(mutex_);
      request->done = true;
    }
    answered_.notify_all();
  });
  std::unique_lock lock(mutex_);
  // A box that is up is answered first; one still waiting is dropped when the build stops.
  answered_.wait(lock,
                 [&] { return request->done || (!request->started && control_.cancelled()); });
  if (!request->done) request->abandoned = true;
  return request->done;
}

}  // namespace ui
