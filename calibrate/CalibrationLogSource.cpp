/*
 * Lets the history import recognise and read two kinds of calibration file. For the CSV log,
 * accepts() checks the header line, and read() parses each row into a record, converts it through
 * CalibrationHistory::event and hands the event to the caller's take function. Using that shared
 * conversion gives imported rows the same key as events recorded directly. For the captured
 * points, the file is only loaded to see whether it can be read.
 */
#include "calibrate/CalibrationLogSource.h"

#include "calibrate/CalibrationHistory.h"
#include "calibrate/CalibrationLog.h"
#include "calibrate/CalibrationStore.h"
#include "record/PollCsv.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// Has to equal the number of names in CalibrationLog::headerRow(); a row with more or fewer cells
// is rejected.
constexpr int kColumns = 14;

// An empty cell fails the conversion and gives no value, which is how an unmeasured residual is
// read.
std::optional<double> number(const QString& cell)
{
    bool ok = false;
    const double v = cell.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Rounds instead of truncating, so a product just short of a whole number does not lose a tenth:
// -0.3 becomes -3.
qint16 tenths(double celsius)
{
    return qint16(std::lround(celsius * 10.0));
}

std::optional<CalibrationRecord> recordFrom(const QString& row)
{
    const QStringList c = row.split(QLatin1Char(','));
    if (c.size() != kColumns)
        return std::nullopt;
    const std::optional<QDateTime> time = PollCsv::parseTime(c[0]);
    const std::optional<quint16> id = parseModuleId(c[1]);
    std::optional<double> v[kColumns];
    // Cells 0 and 1, the time and the module, have their own parsers. Cells 2 to 11 are required;
    // 12 and 13, the check reference and the residual, may be empty.
    for (int i = 2; i < kColumns; ++i)
        v[i] = number(c[i]);
    for (int i = 2; i < 12; ++i) {
        if (!v[i])
            return std::nullopt;
    }
    if (!time || !id)
        return std::nullopt;
    // The log has no column for the module's own readings, so they stay unset and a certificate
    // drawn from an imported row shows dashes there.
    CalibrationRecord r;
    r.time = *time;
    r.moduleId = *id;
    r.channel = int(*v[2]);
    r.point1.referenceCelsius = *v[3];
    r.point1.ohms = *v[4];
    r.point2.referenceCelsius = *v[5];
    r.point2.ohms = *v[6];
    r.before = {quint16(*v[7]), tenths(*v[8])};
    r.after = {quint16(*v[9]), tenths(*v[10])};
    r.zeroAtCelsius = *v[11];
    r.checkReferenceCelsius = v[12];
    r.residualCelsius = v[13];
    return r;
}

} // namespace

bool CalibrationLogSource::accepts(const QString&, const QByteArray& head) const
{
    // The head must contain the whole first line with its newline; a header cut short is not
    // accepted. The file's name plays no part.
    const qsizetype end = head.indexOf('\n');
    return end > 0 && QString::fromUtf8(head.left(end)).trimmed() == CalibrationLog::headerRow();
}

bool CalibrationLogSource::read(const QString& path, const QString& digest, const Take& take,
                                QString* error) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    file.readLine(); // the header row
    QStringList bad;
    // Counting starts at 2 because the header was row 1, and blank lines are counted too, so the
    // numbers match those in a text editor.
    for (int number = 2; !file.atEnd(); ++number) {
        const QString row = QString::fromUtf8(file.readLine()).trimmed();
        if (row.isEmpty())
            continue;
        const std::optional<CalibrationRecord> record = recordFrom(row);
        if (!record) {
            // A bad row does not stop the import: the good ones around it are still taken, even
            // though read() returns false at the end.
            bad << QString::number(number);
            continue;
        }
        HistoryEvent e = CalibrationHistory::event(*record, path, QString());
        e.toolVersion.clear(); // the log does not say which release wrote it
        e.fileSha256 = digest;
        take(e);
    }
    // Bad rows 4 and 9 give "rows 4, 9 are not calibrations". The error pointer is written without
    // a test, so callers must pass one.
    if (!bad.isEmpty()) {
        *error = QStringLiteral("rows %1 are not calibrations").arg(bad.join(QStringLiteral(", ")));
        return false;
    }
    return true;
}

// Goes by the file name alone; the content is checked in read().
bool CalibrationStoreSource::accepts(const QString& path, const QByteArray&) const
{
    return QFileInfo(path).fileName() == QLatin1String(CalibrationStore::kFileName);
}

bool CalibrationStoreSource::read(const QString& path, const QString&, const Take&, QString* error) const
{
    // The store is given the folder, not the file. The take function is not called, so a
    // successful load adds nothing to the history.
    return CalibrationStore(QFileInfo(path).absolutePath()).load(error);
}
