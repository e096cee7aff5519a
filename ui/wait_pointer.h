#pragma once

// WaitPointer: shows the wait pointer over the application until it goes out of scope, however
// the command that made it ends.

#include <QApplication>

namespace ui {

class WaitPointer {
 public:
  WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitPointer() { QApplication::restoreOverrideCursor(); }
  WaitPointer(const WaitPointer&) = delete;
  WaitPointer& operator=(const WaitPointer&) = delete;
};

}  // namespace ui
