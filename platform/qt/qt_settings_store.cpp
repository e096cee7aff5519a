#include "platform/qt/qt_settings_store.h"

#include <QMetaType>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <utility>

namespace platform::qt {
namespace {

QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "Section/Key": the group and the key as QSettings addresses them.
QString EntryName(const std::string& section, const std::string& key) {
  return Utf8(section) + QLatin1Char('/') + Utf8(key);
}

// A fresh QSettings for each call: nothing is cached between the program's reads and writes, and
// a read leaves nothing to be written back.
std::unique_ptr<QSettings> Open(const std::optional<std::string>& file_path) {
  if (file_path) return std::make_unique<QSettings>(Utf8(*file_path), QSettings::IniFormat);
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("Marvok"), QStringLiteral("Marvok"));
}

}  // namespace

std::string UserSettingsPath() {
  // The location QSettings takes for the user scope in INI format.
  return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
          QStringLiteral("/Marvok/Marvok.ini"))
      .toStdString();
}

QtSettingsStore::QtSettingsStore() = default;

QtSettingsStore::QtSettingsStore(DefaultsOnly) : defaults_only_(true) {}

QtSettingsStore::QtSettingsStore(std::string file_path) : file_path_(std::move(file_path)) {}

std::string QtSettingsStore::Read(const std::string& section, const std::string& key,
                                  const std::string& default_value) {
  if (defaults_only_) return default_value;
  const auto settings = Open(file_path_);
  const QVariant value = settings->value(EntryName(section, key));
  if (!value.isValid()) return default_value;
  // An unquoted text with commas, edited by hand, reads back as a list.
  if (value.typeId() == QMetaType::QStringList) {
    return value.toStringList().join(QLatin1Char(',')).toStdString();
  }
  return value.toString().toStdString();
}

base::Status QtSettingsStore::Write(const std::string& section, const std::string& key,
                                    const std::string& value) {
  if (defaults_only_) {
    return base::Status::IoError(base::IoStep::kWriteSetting, {}, base::IoProblem::kSettingsNotUsed)
        .Of("설정 " + section + "/" + key, {}, base::IoStep::kWriteSetting);
  }
  const auto settings = Open(file_path_);
  settings->setValue(EntryName(section, key), Utf8(value));
  settings->sync();
  if (settings->status() != QSettings::NoError) {
    const base::IoProblem problem = settings->status() == QSettings::AccessError
                                        ? base::IoProblem::kSettingsRefused
                                        : base::IoProblem::kSettingsMalformed;
    const std::string file = settings->fileName().toStdString();
    return base::Status::IoError(base::IoStep::kWriteSetting, file, problem)
        .Of("설정 " + section + "/" + key, file, base::IoStep::kWriteSetting);
  }
  return base::Status::Ok();
}

}  // namespace platform::qt
