#pragma once

// The about window: title, version, description, credit, contact and home-page lines, and the
// button that starts the system information tool.

#include <QDialog>
#include <string>

#include "platform/registry.h"

class QLabel;
class QPushButton;

namespace platform {
struct Services;
}

namespace ui {

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  AboutDialog(platform::Services& services, QWidget* parent);

  // Starts the system information tool that the registry names; when none is named or it cannot
  // be started, says "지금은 시스템 정보를 사용할 수 없습니다.".
  void StartSysInfo();

  // Reads a registry value: false and an empty `value` when the key or value is missing; else true
  // and the text of a text value, a 32-bit number in decimal, or the empty text for other types.
  bool GetKeyValue(platform::RegistryRoot root, const std::string& key_path,
                   const std::string& value_name, std::string& value);

 private:
  void Form_Load();
  void cmdOK_Click();
  void cmdSysInfo_Click();
  // Starts `program` in a window of its own, with no shell; false when the start failed.
  bool StartProgram(const std::string& program);

  platform::Services& services_;

  QLabel* picIcon = nullptr;
  QLabel* lblTitle = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblDescription = nullptr;
  QLabel* lblCredit = nullptr;
  QLabel* lblContact = nullptr;
  QLabel* lblHomePage = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdSysInfo = nullptr;
};

}  // namespace ui
