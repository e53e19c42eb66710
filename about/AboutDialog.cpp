/*
 * Builds the about dialog from a bundle of folders and callbacks that the caller hands in, so the
 * code itself knows neither where the tool keeps its files nor how the desktop opens them. The
 * constructor makes the widgets and fills in the values that stay the same, then retranslate()
 * puts in the words that depend on the language and runs again at each language change. A click on
 * a row's button ends in onOpen(), which shows or hides the note. That note is kept as a function
 * beside its label, so its text can be made again in another language.
 */
#include "about/AboutDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include <array>

namespace {

struct PlaceName {
    AboutDialog::Place place;
    const char* name;
};
// The names are only marked for translation here and looked up in placeName(), because a constant
// table exists before a translator can be installed. A new Place needs a row and a larger array
// size, or its label stays empty.
constexpr std::array<PlaceName, 4> kPlaceNames = {{
    {AboutDialog::Place::Settings, QT_TRANSLATE_NOOP("AboutDialog", "设置")},
    {AboutDialog::Place::Records, QT_TRANSLATE_NOOP("AboutDialog", "记录")},
    {AboutDialog::Place::Logs, QT_TRANSLATE_NOOP("AboutDialog", "日志")},
    {AboutDialog::Place::Databases, QT_TRANSLATE_NOOP("AboutDialog", "数据库")},
}};

QString placeName(AboutDialog::Place place)
{
    for (const PlaceName& row : kPlaceNames)
        if (row.place == place)
            return QCoreApplication::translate("AboutDialog", row.name);
    return {};
}

// Clang is tested first because it defines __GNUC__ too and would otherwise be reported as GCC.
QString compiler()
{
#if defined(__clang__)
    return QStringLiteral("Clang " __clang_version__);
#elif defined(__GNUC__)
    return QStringLiteral("GCC %1.%2.%3").arg(__GNUC__).arg(__GNUC_MINOR__).arg(__GNUC_PATCHLEVEL__);
#else
    return QStringLiteral("C++ %1").arg(__cplusplus);
#endif
}

QLabel* selectableLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

AboutDialog::AboutDialog(Services services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("AboutDialog"));
    auto* outer = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("aboutTitle"));
    QFont heading = m_title->font();
    heading.setBold(true);
    m_title->setFont(heading);
    outer->addWidget(m_title);

    auto* grid = new QGridLayout;
    m_versionName = new QLabel(this);
    m_versionValue = selectableLabel(this);
    m_versionValue->setObjectName(QStringLiteral("aboutVersion"));
    m_versionValue->setText(version());
    m_buildName = new QLabel(this);
    m_buildValue = selectableLabel(this);
    m_buildValue->setObjectName(QStringLiteral("aboutBuild"));
    m_buildValue->setText(build());
    grid->addWidget(m_versionName, 0, 0);
    grid->addWidget(m_versionValue, 0, 1, 1, 2);
    grid->addWidget(m_buildName, 1, 0);
    grid->addWidget(m_buildValue, 1, 1, 1, 2);
    for (const Folder& folder : m_services.folders) {
        const int line = grid->rowCount();
        Row row{folder, new QLabel(this), selectableLabel(this), new QPushButton(this)};
        row.shown->setText(QDir::toNativeSeparators(folder.shown));
        // The object names carry the enum's number, Place::Logs giving aboutPath2 and aboutOpen2,
        // so reordering Place renames them.
        row.shown->setObjectName(QStringLiteral("aboutPath%1").arg(int(folder.place)));
        row.open->setObjectName(QStringLiteral("aboutOpen%1").arg(int(folder.place)));
        grid->addWidget(row.name, line, 0);
        grid->addWidget(row.shown, line, 1);
        grid->addWidget(row.open, line, 2);
        // The lambda keeps its own copy of the folder. onOpen() reads nothing else of a Row, so
        // the widget pointers can stay null here.
        connect(row.open, &QPushButton::clicked, this, [this, folder] { onOpen(Row{folder, {}, {}, {}}); });
        m_rows.append(row);
    }
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);

    m_note = selectableLabel(this);
    m_note->setObjectName(QStringLiteral("aboutNote"));
    m_note->setWordWrap(true);
    m_note->hide();
    outer->addWidget(m_note);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("aboutClose"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(m_close);
    outer->addLayout(buttons);
    // Comes last because it writes to m_close and to the widgets in m_rows, which must exist by
    // then.
    retranslate();
}

QString AboutDialog::version()
{
    return QStringLiteral(KT70_VERSION);
}

QString AboutDialog::build()
{
    // The three values go into one arg() call, which substitutes in a single pass, so a percent
    // sign in the compiler's text is not taken for a placeholder.
    QString text = QStringLiteral("%1, Qt %2, %3")
                       .arg(compiler(), QStringLiteral(QT_VERSION_STR), QSysInfo::buildCpuArchitecture());
    // QT_VERSION_STR is fixed at compile time while qVersion() asks the library in use, so the
    // second number appears only when the two differ.
    if (QLatin1String(qVersion()) != QLatin1String(QT_VERSION_STR))
        text += QStringLiteral(" (Qt %1)").arg(QLatin1String(qVersion()));
    return text;
}

// Gives the button of the first row for this place, or null when the services listed no such
// folder.
QPushButton* AboutDialog::openButton(Place place) const
{
    for (const Row& row : m_rows)
        if (row.folder.place == place)
            return row.open;
    return nullptr;
}

QLabel* AboutDialog::pathLabel(Place place) const
{
    for (const Row& row : m_rows)
        if (row.folder.place == place)
            return row.shown;
    return nullptr;
}

void AboutDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void AboutDialog::retranslate()
{
    setWindowTitle(tr("关于"));
    m_title->setText(m_services.title ? m_services.title() : QString());
    m_versionName->setText(tr("版本"));
    m_buildName->setText(tr("构建"));
    for (const Row& row : std::as_const(m_rows)) {
        row.name->setText(placeName(row.folder.place));
        row.open->setText(tr("打开"));
    }
    m_close->setText(tr("关闭"));
    // Empty until an open fails, and again after one succeeds, so a hidden note is left alone.
    if (m_noteText)
        m_note->setText(m_noteText());
    // The other language's words are another width: the rows take it now, not at the next event.
    layout()->activate();
}

// A folder not made yet (no record written so far) is made, so that there is something to open.
void AboutDialog::onOpen(const Row& row)
{
    const QString folder = row.folder.folder;
    QDir().mkpath(folder);
    // An openUrl that was not supplied counts as a failure, so the user still gets the path.
    const bool opened = m_services.openUrl && m_services.openUrl(QUrl::fromLocalFile(folder));
    if (opened) {
        m_noteText = nullptr;
        m_note->hide();
        return;
    }
    const QString shown = QDir::toNativeSeparators(folder);
    // The path is captured by value because retranslate() calls this function again after onOpen()
    // has returned.
    m_noteText = [shown] { return tr("没有能打开文件夹的程序, 路径是: %1").arg(shown); };
    m_note->setText(m_noteText());
    m_note->show();
}
