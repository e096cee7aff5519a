#pragma once

// Window memory: the main window's placement and its list's column widths, kept from one run to the
// next in the settings store. Plain data in twips; the window converts to and from pixels.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/settings_store.h"
#include "settings/stored_names.h"

namespace settings {

// Outer bounds of a top-level window on the screen, in twips.
struct WindowPlacement {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// The decimal text of a value taken as single precision: "1665", "1234.5", "0.3333333".
std::string SingleText(double value);
// A number written by SingleText (or typed by a person); nothing when the text is not one.
std::optional<double> ParseNumber(const std::string& text);

// The section of a list view's column widths: "<window>.<list>" when qualified with the window
// that holds the list (the document list's section), "<list>" otherwise.
std::string ListViewSection(const std::string& window_name, const std::string& list_name,
                            bool qualify_with_parent);

// Writes Left, Top, Width and Height under the window's section; a minimised window writes
// nothing. Stops at the first failed write.
base::Status SaveWindowPlacement(platform::SettingsStore& store, const std::string& window_name,
                                 const WindowPlacement& placement, bool minimised);
// Replaces each bound that is stored and parses; every other bound keeps its value.
void RestoreWindowPlacement(platform::SettingsStore& store, const std::string& window_name,
                            WindowPlacement& placement);

// The maximised state and the normal bounds under it, kept beside the four bounds (which keep
// their meaning: the outer bounds as the window last had them, maximised or not) as "Maximized"
// ("True" or "False") and "NormalLeft", "NormalTop", "NormalWidth", "NormalHeight".
struct WindowState {
  bool maximised = false;
  WindowPlacement normal;
};
// Writes "Maximized", then the normal bounds; a minimised window writes nothing. Stops at the
// first failed write.
base::Status SaveWindowState(platform::SettingsStore& store, const std::string& window_name,
                             const WindowState& window_state, bool minimised);
// Sets `window_state.maximised` from a stored "Maximized" ("True" in any case; anything else is
// false) and replaces each normal bound that is stored and parses.
void RestoreWindowState(platform::SettingsStore& store, const std::string& window_name,
                        WindowState& window_state);

// Writes "ColumnWidth-1" onwards, one per column. Stops at the first failed write.
base::Status SaveColumnWidths(platform::SettingsStore& store, const std::string& section,
                              const std::vector<double>& widths);
// Replaces the width of each column whose key is stored and parses.
void RestoreColumnWidths(platform::SettingsStore& store, const std::string& section,
                         std::vector<double>& widths);

}  // namespace settings
