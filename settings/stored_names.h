#pragma once

// The names under which the program keeps its settings. Users' settings files hold them, so they
// never follow a class or control name of the code.

#include <string_view>

namespace settings {

// The options and the file dialog's memory.
inline constexpr std::string_view kOptionSection = "Option";
inline constexpr std::string_view kCompressKey = "Compress";
inline constexpr std::string_view kShowSplashKey = "ShowSplash";
inline constexpr std::string_view kOmitExtensionKey = "OmitExtension";
inline constexpr std::string_view kConvertUtf8Key = "ConvertUtf8";
inline constexpr std::string_view kInitDirKey = "InitDir";
inline constexpr std::string_view kFilterIndexKey = "FilterIndex";
// The folder of the last list file read or saved.
inline constexpr std::string_view kListDirKey = "ListDir";

// The main window's placement ("Left", "Top", "Width", "Height") is kept in the window's section,
// its document list's column widths ("ColumnWidth-1" to "ColumnWidth-5") in the list's section
// "frmMain.lvDocList" (ListViewSection).
inline constexpr std::string_view kMainWindowSection = "frmMain";
inline constexpr std::string_view kDocumentListName = "lvDocList";
inline constexpr std::string_view kColumnWidthKey = "ColumnWidth-";

}  // namespace settings
