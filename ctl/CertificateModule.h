#pragma once

#include <QString>

#include <memory>

class QCoreApplication;
struct CalibrationRecord;

// The calibration certificate is drawn with Qt's painter, which needs Qt Gui and a GUI application.
// Both live in a module of their own (kt70ctl-certificate.so), loaded by `kt70ctl calibrate` only, so
// that every other command starts without Qt Gui and the 29 libraries it maps (about 9 ms of each
// start). The module sits next to kt70ctl in the build tree and in ../lib/kt70tool/modules once
// installed.
namespace CertificateModule {

// The GUI application on the module's Qt Gui, or nullptr with the reason in *error.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv, QString* error);

// Writes the certificate as PDF (CalibrationCertificate::write); false with the reason when the module
// cannot be loaded or the file cannot be written.
bool write(const CalibrationRecord& record, const QString& path, QString* error);

// The module's entry points, resolved by name.
using MakeApplication = QCoreApplication* (*)(int* argc, char** argv);
using Write = bool (*)(const CalibrationRecord* record, const QString* path, QString* error);
inline constexpr char kMakeApplicationName[] = "kt70ctl_certificate_make_application";
inline constexpr char kWriteName[] = "kt70ctl_certificate_write";

} // namespace CertificateModule
