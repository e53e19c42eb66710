// kt70ctl-certificate.so: what of kt70ctl needs Qt Gui (see ctl/CertificateModule.h).
#include "ctl/CertificateModule.h"

#include "calibrate/CalibrationCertificate.h"

#include <QGuiApplication>

extern "C" {

Q_DECL_EXPORT QCoreApplication* kt70ctl_certificate_make_application(int* argc, char** argv)
{
    return new QGuiApplication(*argc, argv);
}

Q_DECL_EXPORT bool kt70ctl_certificate_write(const CalibrationRecord* record, const QString* path,
                                             QString* error)
{
    // The painter's fonts come from the GUI application; a core one (the module found too late) cannot draw.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (error)
            *error = QStringLiteral("drawing needs the GUI application");
        return false;
    }
    return CalibrationCertificate::write(*record, *path, error);
}

} // extern "C"

// Both entry points must keep the module's signatures.
static_assert(
    std::is_same_v<decltype(&kt70ctl_certificate_make_application), CertificateModule::MakeApplication>);
static_assert(std::is_same_v<decltype(&kt70ctl_certificate_write), CertificateModule::Write>);
