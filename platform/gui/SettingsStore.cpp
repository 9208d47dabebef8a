/*
 * Each call opens a per-user QSettings store in the native format, named by the application, and
 * keeps each value under the key "section/key".
 */
#include "platform/gui/SettingsStore.h"

#include <QSettings>

namespace korvelin {

namespace {
QString keyPath(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(key);
}
}  // namespace

std::string SettingsStore::read(const std::string& application, const std::string& section,
                                const std::string& key, const std::string& fallback) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(application));
    // Section "Korvelin" and key "Width" give "Korvelin/Width". Only an absent key yields the
    // fallback; a stored empty value returns "".
    const QVariant value = settings.value(keyPath(section, key));
    if (!value.isValid()) return fallback;
    return value.toString().toStdString();
}

Status SettingsStore::write(const std::string& application, const std::string& section,
                            const std::string& key, const std::string& value) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(application));
    settings.setValue(keyPath(section, key), QString::fromStdString(value));
    // sync() writes at once, so status() can report a failure here rather than later, when the
    // object is destroyed.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        return Error{"Cannot write the settings file: " + settings.fileName().toStdString()};
    }
    return {};
}

}  // namespace korvelin
