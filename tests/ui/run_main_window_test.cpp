// The window's start on the offscreen platform: the start-up check decides whether the main window
// is shown at all, and the exit status says which way it went.

#include "ui/run_main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "pipeline/app_state.h"
#include "tests/support/fakes.h"

namespace {

// Records the object names of the windows that the application shows.
class ShownWindows : public QObject {
 public:
  std::vector<std::string> names;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget->isWindow()) {
        names.push_back(widget->objectName().toStdString());
      }
    }
    return false;
  }
};

class RunMainWindowTest : public ::testing::Test {
 protected:
  RunMainWindowTest() { state.show_splash = false; }

  // Runs the start with a check that answers `passes`. The check watches what is shown from then
  // on and closes whatever window is up once the event loop runs, so that the start returns.
  int Run(bool passes) {
    return ui::RunMainWindow(argc_, argv_, state, fake.services(),
                             [this, passes](platform::Services& services) {
                               ++checks;
                               check_got_the_fake_files = &services.files == &fake.services().files;
                               check_got_the_fake_messages = &services.messages == &fake.messages;
                               QApplication::instance()->installEventFilter(&shown);
                               QTimer::singleShot(0, [] {
                                 for (QWidget* window : QApplication::topLevelWidgets()) {
                                   if (window->isVisible()) window->close();
                                 }
                               });
                               return passes;
                             });
  }

  test_support::FakeServices fake;
  pipeline::AppState state;
  ShownWindows shown;
  int checks = 0;
  bool check_got_the_fake_files = false;
  bool check_got_the_fake_messages = true;

 private:
  int argc_ = 1;
  char program_[7] = "marvok";
  char* argv_[2] = {program_, nullptr};
};

TEST_F(RunMainWindowTest, FailedCheckEndsWithOneWithoutTheWindow) {
  EXPECT_EQ(Run(false), 1);
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(shown.names.empty());
  // No window was made, so none was unloaded and nothing of it was kept.
  EXPECT_TRUE(fake.settings.writes().empty());
  EXPECT_EQ(state.list_view, nullptr);
  EXPECT_EQ(QApplication::instance(), nullptr);
}

TEST_F(RunMainWindowTest, PassedCheckShowsTheWindowUntilItCloses) {
  EXPECT_EQ(Run(true), 0);
  EXPECT_EQ(checks, 1);
  // The check asks with the window's own message boxes, over the caller's other services.
  EXPECT_TRUE(check_got_the_fake_files);
  EXPECT_FALSE(check_got_the_fake_messages);
  EXPECT_EQ(shown.names, std::vector<std::string>{"MainWindow"});
  // Closing the window unloaded it: its placement was kept.
  EXPECT_TRUE(fake.settings.Get("frmMain", "Width").has_value());
  EXPECT_EQ(state.list_view, nullptr);
  EXPECT_EQ(QApplication::instance(), nullptr);
}

}  // namespace
