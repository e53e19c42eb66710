#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;

// What the tool is (version, build) and where it keeps things: one row per place, its path shown
// whole and a button that opens the folder. Where no file manager opens it, the dialog says so and
// names the path, so that it can be copied.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    enum class Place { Settings, Records, Logs, Databases };
    struct Folder {
        Place place;
        QString shown;  // the file or folder
        QString folder; // what the button opens
    };
    struct Services {
        std::function<QString()> title; // the tool's name in the current language
        QList<Folder> folders;
        // Opens a folder in the desktop's file manager; false when none could.
        std::function<bool(const QUrl&)> openUrl;
    };

    explicit AboutDialog(Services services, QWidget* parent = nullptr);

    // "1.2.0", as the package and every program's --version say it.
    static QString version();
    // The compiler and the Qt the program was built with, and the Qt it runs on.
    static QString build();

    QPushButton* openButton(Place place) const;
    QLabel* pathLabel(Place place) const;
    QLabel* noteLabel() const { return m_note; }

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        Folder folder;
        QLabel* name;
        QLabel* shown;
        QPushButton* open;
    };

    void retranslate();
    void onOpen(const Row& row);

    Services m_services;
    QLabel* m_title = nullptr;
    QLabel* m_versionName = nullptr;
    QLabel* m_versionValue = nullptr;
    QLabel* m_buildName = nullptr;
    QLabel* m_buildValue = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_close = nullptr;
    QList<Row> m_rows;
    std::function<QString()> m_noteText;
};
