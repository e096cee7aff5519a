#include "app/start.h"

#include "app/command_line.h"
#include "app/command_line_run.h"
#include "app/list_file_run.h"
#include "app/options.h"
#include "base/escape_text.h"

namespace app {

using pipeline::RunMode;

int ExitStatus(const base::Status& status) {
  if (status.ok()) return kExitOk;
  if (status.code() == base::StatusCode::kInvalidInput) return kExitUsage;
  return kExitFailed;
}

std::string_view UsageText() {
  return "usage: marvok                                  open the window\n"
         "       marvok 'TITLE/PATH/DESCRIPTION[/TITLE/PATH/DESCRIPTION...]'\n"
         "       marvok -f LISTFILE\n"
         "Documents are given as '/'-separated triples of title, path and description (the\n"
         "description may be empty), or in a list file of three-line entries. The tables are\n"
         "written into the current directory.\n";
}

int StartProgram(const std::string& argument_text, pipeline::AppState& state,
                 platform::Services& services, const WindowsPathResolver& resolve,
                 const WindowRunner& run_window, std::ostream& err) {
  LoadOptions(state, services.settings);
  // The PC manager check runs before any work in every mode. The window's mode runs it inside
  // the window system, so that its input box and message are windows, not lines on a terminal.
  const RunMode mode = PickRunMode(argument_text);
  if (mode == RunMode::kInteractive) {
    state.mode = mode;
    return run_window(state, services, [&resolve, &state](platform::Services& window_services) {
      const base::Result<std::string> found = CheckPcManagerDirectory(window_services, resolve);
      if (found.ok()) state.pc_manager_dir = *found;
      return found.ok();
    });
  }
  const base::Result<std::string> found = CheckPcManagerDirectory(services, resolve);
  if (!found.ok()) return ExitStatus(found.status());
  state.pc_manager_dir = *found;

  state.mode = mode;
  base::Status done;
  switch (state.mode) {
    case RunMode::kInteractive:
      break;  // handled above
    case RunMode::kListFile:
      done = RunListFileBatch(ListFilePath(argument_text), state, services);
      break;
    case RunMode::kCommandLine:
      done = RunCommandLineBatch(argument_text, state, services);
      break;
  }
  if (done.code() == base::StatusCode::kInvalidInput) {
    err << base::MessageText(done.message()) << "\n" << UsageText();
  }
  return ExitStatus(done);
}

}  // namespace app
